#include "error_code_decoder.h"
#include "error_report.h"

#include <QTest>

#include <string>

class TestErrorCodeDecoder : public QObject {
    Q_OBJECT

private slots:
    void decodes_data();
    void decodes();
    void rejects_data();
    void rejects();
};

void TestErrorCodeDecoder::decodes_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QList<int>>("setBits");
    QTest::addColumn<QByteArray>("code");

    QList<int> all;
    for (int bit = 0; bit < ERROR_FLAG_COUNT; ++bit)
        all << bit;

    QTest::newRow("all clear") << QByteArray("00000000") << QList<int>{} << QByteArray("00000000");
    QTest::newRow("bit 0 is the last digit's lowest")
        << QByteArray("00000001") << QList<int>{0} << QByteArray("00000001");
    QTest::newRow("bit 31, the top bit, like any other")
        << QByteArray("80000000") << QList<int>{31} << QByteArray("80000000");
    QTest::newRow("upper case all set") << QByteArray("FFFFFFFF") << all << QByteArray("FFFFFFFF");
    QTest::newRow("lower case all set") << QByteArray("ffffffff") << all << QByteArray("ffffffff");
    QTest::newRow("bits 21 and 23") << QByteArray("00A00000") << QList<int>{21, 23} << QByteArray("00A00000");
    QTest::newRow("blanks read as 0")
        << QByteArray("  A     ") << QList<int>{21, 23} << QByteArray("00A00000");
    QTest::newRow("only blanks") << QByteArray("        ") << QList<int>{} << QByteArray("00000000");
    QTest::newRow("mixed case") << QByteArray("0000aB0c") << QList<int>{2, 3, 8, 9, 11, 13, 15}
                                << QByteArray("0000aB0c");
    QTest::newRow("one digit, padded") << QByteArray("5") << QList<int>{0, 2} << QByteArray("00000005");
}

void TestErrorCodeDecoder::decodes()
{
    QFETCH(QByteArray, text);
    QFETCH(QList<int>, setBits);
    QFETCH(QByteArray, code);

    // As the window decodes its field: blanks as 0, then the digits.
    const ErrorReport report =
        makeErrorReport(std::string_view(text.constData(), std::size_t(text.size())), {});
    QVERIFY(!report.failure);
    QList<int> actual;
    for (int bit = 0; bit < ERROR_FLAG_COUNT; ++bit) {
        if ((report.value >> bit & 1U) != 0)
            actual << bit;
    }
    QCOMPARE(actual, setBits);
    QCOMPARE(QByteArray::fromStdString(report.code), code);
}

void TestErrorCodeDecoder::rejects_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("message");

    QTest::newRow("pasted G") << QByteArray("0000G000") << QByteArray("\"$0000G000\" is an invalid integer");
    QTest::newRow("G among blanks") << QByteArray(" g      ")
                                    << QByteArray("\"$0g000000\" is an invalid integer");
    QTest::newRow("empty") << QByteArray("") << QByteArray("\"$\" is an invalid integer");
    QTest::newRow("nine digits overflow")
        << QByteArray("100000000") << QByteArray("\"$100000000\" is an invalid integer");
    QTest::newRow("nine digits, value fits")
        << QByteArray("000000001") << QByteArray("\"$000000001\" is an invalid integer");
    QTest::newRow("0x prefix") << QByteArray("0x1") << QByteArray("\"$0x1\" is an invalid integer");
    QTest::newRow("plus sign") << QByteArray("+1") << QByteArray("\"$+1\" is an invalid integer");
    QTest::newRow("minus sign") << QByteArray("-1") << QByteArray("\"$-1\" is an invalid integer");
    QTest::newRow("dollar sign") << QByteArray("$1") << QByteArray("\"$$1\" is an invalid integer");
    QTest::newRow("tab") << QByteArray("0000\t000") << QByteArray("\"$0000\t000\" is an invalid integer");
    QTest::newRow("NUL byte") << QByteArray("00\0"
                                            "00000",
        8)
                              << QByteArray("\"$00\0"
                                            "00000\" is an invalid integer",
                                     33);
    QTest::newRow("non-ASCII") << QByteArray("0000\xc3\xa9"
                                             "00")
                               << QByteArray("\"$0000\xc3\xa9"
                                             "00\" is an invalid integer");
}

void TestErrorCodeDecoder::rejects()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, message);

    const ErrorReport report =
        makeErrorReport(std::string_view(text.constData(), std::size_t(text.size())), {});
    QVERIFY(report.failure);
    QCOMPARE(QByteArray::fromStdString(*report.failure), message);
    QVERIFY(report.code.empty() && report.active.empty());
}

QTEST_GUILESS_MAIN(TestErrorCodeDecoder)
#include "tst_error_code_decoder.moc"
