/*
 * Checks which codes LineCodeFinder reports in single log lines, both by its default rule and
 * through a compiled pattern. Each row gives a line, an optional pattern and the expected finds.
 * The test runs forEachCode with a callback that writes each find as column:text:digits@end, then
 * compares the joined list.
 */
#include "code_pattern.h"
#include "line_code_finder.h"

#include <QTest>

#include <memory>
#include <string>

// The codes one log line holds, as every front end finds them.
class TestLineCodeFinder : public QObject {
    Q_OBJECT

private slots:
    void findsCodes_data();
    void findsCodes();
};

void TestLineCodeFinder::findsCodes_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QByteArray>("pattern");
    // Column is the 1-based column of the first digit, and end is the 0-based index just past the
    // last digit. In "a 0000000A" the digits start at index 2, which gives column 3 and end 10.
    QTest::addColumn<QString>("found"); // column:text:digits@end, each

    QTest::newRow("default: bare and after 0x, either case") << QByteArray(
        "a 0000000A b=0X0000000b.") << QByteArray() << "3:0000000A:0000000A@10 16:0000000b:0000000b@23";
    QTest::newRow("default: word neighbours make none")
        << QByteArray("x00000001 00000001_ deadbeefcafe 0x000000001 00000001") << QByteArray()
        << "46:00000001:00000001@53";
    // The digits follow the 5 bytes of "\x1b[31m", so they start at column 6. The A after the lone
    // ESC also fails to block the second code.
    QTest::newRow("default: an escape sequence's bytes are no neighbours") << QByteArray(
        "\x1b[31m00000001\x1b[0m \x1b"
        "A00000002") << QByteArray()
                                                                           << "6:00000001:00000001@13 "
                                                                              "21:00000002:00000002@28";
    QTest::newRow("default: an OSC's text is read as text")
        << QByteArray("\x1b]0;t00000001\x07") << QByteArray() << "";
    QTest::newRow("pattern: the group, with or without 0x")
        << QByteArray("err=0x1F err=2 err=0x err=G") << QByteArray("err=(\\w+)")
        << "7:0x1F:1F@8 14:2:2@14 20:0x:0x@21 27:G:G@27";
}

void TestLineCodeFinder::findsCodes()
{
    QFETCH(QByteArray, line);
    QFETCH(QByteArray, pattern);
    QFETCH(QString, found);

    std::string error;
    const std::unique_ptr<CodePattern> compiled = pattern.isEmpty()
        ? nullptr
        : CodePattern::compile({pattern.constData(), std::size_t(pattern.size())}, error);
    QVERIFY(pattern.isEmpty() || compiled);
    LineCodeFinder finder(compiled.get());
    QStringList codes;
    // The returned string must be empty for every row.
    const std::string why =
        finder.forEachCode({line.constData(), std::size_t(line.size())}, [&](const FoundCode &code) {
            codes << QString("%1:%2:%3@%4")
                         .arg(code.column)
                         .arg(QString::fromLatin1(code.text.data(), qsizetype(code.text.size())))
                         .arg(QString::fromLatin1(code.digits.data(), qsizetype(code.digits.size())))
                         .arg(code.end);
        });
    QVERIFY(why.empty());
    QCOMPARE(codes.join(' '), found);
}

QTEST_GUILESS_MAIN(TestLineCodeFinder)
#include "tst_line_code_finder.moc"
