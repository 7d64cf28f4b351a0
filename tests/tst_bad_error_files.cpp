// Whatever lies at the error text file's path, the window starts: with
// labelled cells or with the loading report, never a crash or a hang.
#include "error_text_file.h"
#include "failure_report.h"
#include "window_fixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryFile>
#include <QTest>

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace {

using Prepare = std::function<bool(const QString &path)>;

// Gives a Prepare that writes the bytes at the path; it returns false if the file cannot be opened
// for writing or if fewer bytes than given are written.
Prepare writing(const QByteArray &bytes)
{
    return [bytes](const QString &path) {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    };
}

// False for root, and where permissions cannot take reading away.
bool readPermissionIsEnforced()
{
    QTemporaryFile probe;
    // Takes every permission but the owner's write away from a fresh temporary file. If that file
    // can still be opened for reading, permissions are not enforced for this user.
    if (!probe.open() || !probe.setPermissions(QFile::WriteOwner))
        return false;
    QFile reader(probe.fileName());
    return !reader.open(QIODevice::ReadOnly);
}

QByteArray allByteValues()
{
    QByteArray bytes;
    // Bytes 0 to 255 in ascending order, 256 in all.
    for (int i = 0; i < 256; ++i)
        bytes += char(i);
    return bytes;
}

} // namespace

// Lets the std::function that prepares the file travel through QTest's data table as a column
// value.
Q_DECLARE_METATYPE(Prepare)

class TestBadErrorFiles : public QObject {
    Q_OBJECT

private slots:
    void windowStarts_data();
    void windowStarts();
};

void TestBadErrorFiles::windowStarts_data()
{
    // An empty firstLabel expects an empty first caption. An empty reportKind expects no failure
    // report at all; otherwise exactly one report is expected, ending in the kind in brackets.
    QTest::addColumn<Prepare>("prepare");
    QTest::addColumn<QString>("firstLabel");
    QTest::addColumn<QString>("reportKind");

    QTest::newRow("0 bytes") << writing({}) << QString() << QString();
    QTest::newRow("only line ends") << writing("\r\n\n\r\r\n\n") << QString() << QString();
    // A 10 MiB line with no line end. The first caption is expected to hold exactly
    // MAX_ERROR_TEXT_BYTES of its characters, so only that much of the line is kept.
    QTest::newRow("10 MB line, no line end") << writing(QByteArray(qsizetype{10} * 1024 * 1024, 'x'))
                                             << QString(qsizetype(MAX_ERROR_TEXT_BYTES), u'x') << QString();
    // resize() grows the new, empty file to 200 MiB of zero bytes without writing them one by one.
    // The caption is expected as MAX_ERROR_TEXT_BYTES NUL characters.
    QTest::newRow("200 MB of NUL bytes") << Prepare([](const QString &path) {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.resize(200LL * 1024 * 1024);
    }) << QString(qsizetype(MAX_ERROR_TEXT_BYTES), QChar(0))
                                         << QString();
    // Byte 10 is a line end, so the first line is bytes 0 to 9, read as Latin-1 for the expected
    // caption.
    QTest::newRow("every byte value")
        << writing(allByteValues().repeated(4)) << QString::fromLatin1(allByteValues().left(10)) << QString();
    // The length 12 is given because the bytes hold NULs, at which a C string would end.
    QTest::newRow("saved as Unicode: UTF-16 behind a mark") << writing(QByteArray("\xff\xfe"
                                                                                  "o\0n\0\xe9\0\r\0\n\0",
        12)) << QStringLiteral("on\u00e9") << QString();
    QTest::newRow("a UTF-8 byte order mark") << writing("\xef\xbb\xbf"
                                                        "First\n")
                                             << QStringLiteral("First") << QString();
    // One byte short of the cap, then a two-byte character, so the cap falls between its bytes.
    // The caption is expected to drop that character whole rather than keep half of it.
    QTest::newRow("a long UTF-8 line cut at a whole character")
        << writing(QByteArray(qsizetype(MAX_ERROR_TEXT_BYTES) - 1, 'a') + "\xc3\xa9")
        << QString(qsizetype(MAX_ERROR_TEXT_BYTES) - 1, u'a') << QString();
    QTest::newRow("a directory") << Prepare([](const QString &path) { return QDir().mkdir(path); })
                                 << QString() << "EFOpenError";
#ifndef _WIN32
    // A pipe nobody writes to would block opening for ever.
    QTest::newRow("a named pipe") << Prepare([](const QString &path) {
        return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
    }) << QString() << "EFOpenError";
#endif
    QTest::newRow("a dangling symbolic link")
        << Prepare([](const QString &path) { return QFile::link(path + ".gone", path); }) << QString()
        << "EFOpenError";
    // The only row whose outcome depends on the user; windowStarts skips it by name where reading
    // cannot be taken away.
    QTest::newRow("no read permission") << Prepare([](const QString &path) {
        return writing("text\n")(path) && QFile::setPermissions(path, QFile::WriteOwner);
    }) << QString() << "EFOpenError";
}

void TestBadErrorFiles::windowStarts()
{
    QFETCH(Prepare, prepare);
    QFETCH(QString, firstLabel);
    QFETCH(QString, reportKind);
    // Matches the row's name exactly, so renaming that row also needs this string changed.
    if (QByteArray(QTest::currentDataTag()) == "no read permission" && !readPermissionIsEnforced())
        QSKIP("this user reads files without read permission (root)");

    QStringList reports;
    // The sink captures reports by reference, so it is set only while the fixture is built and
    // cleared before the list goes out of scope. Reports made after that are not collected.
    FailureReport::setSink([&reports](FailureReport::Kind, const QString &text) { reports << text; });
    const WindowFixture window(prepare);
    FailureReport::setSink({});
    QVERIFY(window.started());

    if (reportKind.isEmpty()) {
        QCOMPARE(reports, QStringList());
    } else {
        QCOMPARE(reports.size(), 1);
        QVERIFY2(reports.front().endsWith(" [" + reportKind + "]"), qPrintable(reports.front()));
    }
    // Whatever the file held, the field starts at zero and no bit is red; only the first caption
    // differs between rows.
    QCOMPARE(window.captionText(0), firstLabel);
    QCOMPARE(window.field().displayText(), QStringLiteral("00000000"));
    QCOMPARE(redBits(window.decoder()), QList<int>{});
}

QTEST_MAIN(TestBadErrorFiles)
#include "tst_bad_error_files.moc"
