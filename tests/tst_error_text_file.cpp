/*
 * Tests how the error texts file beside the executable is found and read. Each loadsLines row
 * writes bytes as that file in a temporary folder, then loads it through loadErrorTextsBeside with
 * an executable path in that folder. The same bytes are also fed one at a time through
 * LineSplitter, which must agree with splitLines. Other tests check how errorTextsFilePath derives
 * the file's path from an executable's path bytes. The rest check which LoadFailure kind comes
 * back for an executable with no folder, a missing file, a directory or a named pipe.
 */
#include "error_text_file.h"
#include "line_splitter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <string>
#ifndef _WIN32
#include <sys/stat.h>
#endif
#include <vector>

namespace {

// Each line is copied with its size, so embedded NUL bytes reach the comparison.
QList<QByteArray> toList(const std::vector<std::string> &lines)
{
    QList<QByteArray> list;
    for (const std::string &line : lines)
        list << QByteArray(line.data(), qsizetype(line.size()));
    return list;
}

// For example, count 2 with "\n" gives "Error 1\nError 2\n".
QByteArray numberedLines(int count, const char *lineEnd)
{
    QByteArray bytes;
    for (int k = 1; k <= count; ++k)
        bytes += "Error " + QByteArray::number(k) + lineEnd;
    return bytes;
}

// The lines that numberedLines(count, ...) yields once split, without their ends.
QList<QByteArray> numberedTexts(int count)
{
    QList<QByteArray> texts;
    for (int k = 1; k <= count; ++k)
        texts << "Error " + QByteArray::number(k);
    return texts;
}

std::string stdString(const QString &text)
{
    return text.toStdString();
}

} // namespace

class TestErrorTextFile : public QObject {
    Q_OBJECT

private slots:
    void loadsLines_data();
    void loadsLines();
    void filePath_data();
    void filePath();
    void unknownExecutableFolder_data();
    void unknownExecutableFolder();
    void loadsBesideExecutableInNestedFolder();
    void missingFile();
    void notARegularFile_data();
    void notARegularFile();
};

void TestErrorTextFile::loadsLines_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QList<QByteArray>>("lines");

    const QList<QByteArray> three{"one", "two", "three"};
    QTest::newRow("CR LF") << QByteArray("one\r\ntwo\r\nthree") << three;
    QTest::newRow("LF") << QByteArray("one\ntwo\nthree") << three;
    QTest::newRow("CR") << QByteArray("one\rtwo\rthree") << three;
    QTest::newRow("mixed line ends") << QByteArray("one\rtwo\r\nthree\n") << three;
    // A line end at the very end closes the last line but opens no empty one.
    QTest::newRow("final line end adds no line") << QByteArray("one\ntwo\nthree\r\n") << three;
    // Only CR followed by LF is one line end, so "\n\r" is two ends around an empty line.
    QTest::newRow("LF CR starts an empty line")
        << QByteArray("one\n\rtwo") << QList<QByteArray>{"one", "", "two"};
    // The first CR ends "one"; the CR LF after it ends an empty line.
    QTest::newRow("CR CR LF") << QByteArray("one\r\r\ntwo") << QList<QByteArray>{"one", "", "two"};
    QTest::newRow("empty third line keeps numbering")
        << QByteArray("a\nb\n\nd") << QList<QByteArray>{"a", "b", "", "d"};
    QTest::newRow("spaces kept") << QByteArray("  a  \n\tb ") << QList<QByteArray>{"  a  ", "\tb "};
    QTest::newRow("UTF-8 BOM skipped") << QByteArray("\xef\xbb\xbf"
                                                     "a\nb")
                                       << QList<QByteArray>{"a", "b"};
    QTest::newRow("UTF-8 BOM only at the start") << QByteArray("a\n\xef\xbb\xbf"
                                                               "b")
                                                 << QList<QByteArray>{"a",
                                                        "\xef\xbb\xbf"
                                                        "b"};
    // The explicit length is needed because the bytes hold NULs, where a plain C string would
    // stop.
    QTest::newRow("UTF-16 LE with BOM, as Windows saves Unicode") << QByteArray("\xff\xfe"
                                                                                "a\0\xe9\0\r\0\n\0"
                                                                                "=\xd8\x25\xdd"
                                                                                "\n\0"
                                                                                "b\0",
        18) << QList<QByteArray>{"a\xc3\xa9", "\xf0\x9f\x94\xa5", "b"};
    QTest::newRow("UTF-16 BE with BOM") << QByteArray("\xfe\xff\0a\0\r\0b", 8) << QList<QByteArray>{"a", "b"};
    // The lone surrogate and the unpaired last byte each come out as U+FFFD, encoded in UTF-8.
    QTest::newRow("UTF-16 lone surrogate and odd last byte") << QByteArray("\xff\xfe\x00\xd8"
                                                                           "a\0"
                                                                           "z",
        7)
                                                             << QList<QByteArray>{"\xef\xbf\xbd"
                                                                                  "a\xef\xbf\xbd"};
    // The two-byte character would cross the limit, so the line stops before it, not halfway
    // through it; the rest up to the newline is dropped.
    QTest::newRow("long UTF-8 line cut at a whole character")
        << QByteArray(qsizetype(MAX_ERROR_TEXT_BYTES) - 1, 'a') + "\xc3\xa9z\nnext"
        << QList<QByteArray>{QByteArray(qsizetype(MAX_ERROR_TEXT_BYTES) - 1, 'a'), "next"};
    // The cut counts input bytes: MAX_ERROR_TEXT_BYTES - 1 'a' plus one 0xE9 byte reach the limit,
    // and that byte's two-byte UTF-8 form makes the kept line one byte longer.
    QTest::newRow("long Windows-1252 line cut at the limit")
        << QByteArray(qsizetype(MAX_ERROR_TEXT_BYTES) - 1, 'a') + "\xe9\xe9z"
        << QList<QByteArray>{QByteArray(qsizetype(MAX_ERROR_TEXT_BYTES) - 1, 'a') + "\xc3\xa9"};
    // The line is not valid UTF-8 as a whole, so every byte of it is read as Windows-1252.
    QTest::newRow("a line that is not UTF-8 reads as Windows-1252")
        << QByteArray("\x80\xff\xfe\n") << QList<QByteArray>{"\xe2\x82\xac\xc3\xbf\xc3\xbe"};
    {
        // 31 long lines, so that the file's cap falls inside the last line's
        // first é.
        QByteArray file;
        QList<QByteArray> texts;
        // Each 2100-byte line is cut to MAX_ERROR_TEXT_BYTES, but all of its bytes still count
        // toward the file's cap.
        for (int k = 0; k < ERROR_FLAG_COUNT - 1; ++k) {
            file += QByteArray(2100, 'a') + '\n';
            texts << QByteArray(qsizetype(MAX_ERROR_TEXT_BYTES), 'a');
        }
        // beforeCap is what the cap leaves for the last line: beforeCap - 1 'x' put the cap after
        // the first byte of the first two-byte é.
        const qsizetype beforeCap = qsizetype(MAX_ERROR_TEXTS_FILE_BYTES) - file.size();
        const QByteArray lastLine = QByteArray(beforeCap - 1, 'x') + QString(200, QChar(0xe9)).toUtf8();
        texts << QByteArray(beforeCap - 1, 'x');
        QTest::newRow("the file's cap inside a character cuts before it") << file + lastLine << texts;
        // With one more 'x' in front, the x's fill the room exactly and the cap falls between
        // characters, so the expected last line gains that 'x'.
        texts.last() += 'x';
        QTest::newRow("the file's cap after a whole character") << file + "x" + lastLine << texts;
    }
    QTest::newRow("NUL kept") << QByteArray("a\0b\nc", 5) << QList<QByteArray>{QByteArray("a\0b", 3), "c"};
    QTest::newRow("empty file") << QByteArray() << QList<QByteArray>{};
    QTest::newRow("only a line end") << QByteArray("\r\n") << QList<QByteArray>{""};
    QTest::newRow("10 lines") << numberedLines(10, "\r\n") << numberedTexts(10);
    // Reading stops after ERROR_FLAG_COUNT lines; here 32 are expected.
    QTest::newRow("40 lines, first 32 used") << numberedLines(40, "\n") << numberedTexts(32);
    // After the cut, the rest of the overlong line is skipped up to its line end, and reading
    // resumes there.
    QTest::newRow("overlong line cut, next line kept") << QByteArray(5000, 'x')
            + "\nnext" << QList<QByteArray>{QByteArray(qsizetype(MAX_ERROR_TEXT_BYTES), 'x'), "next"};
}

void TestErrorTextFile::loadsLines()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QList<QByteArray>, lines);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // ERROR_TEXTS_FILE_NAME is passed as data and size, not as a NUL-terminated string.
    QFile file(dir.filePath(QString::fromUtf8(ERROR_TEXTS_FILE_NAME.data(), ERROR_TEXTS_FILE_NAME.size())));
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
    file.close();

    // No executable is created; only the folder of this path is used.
    const ErrorTextsResult result = loadErrorTextsBeside(stdString(dir.filePath("qort5-decoder")));
    const auto *loaded = std::get_if<std::vector<std::string>>(&result);
    QVERIFY(loaded);
    QCOMPARE(toList(*loaded), lines);

    // A line end split between two reads must not change the lines.
    std::vector<std::string> fedByByte;
    // Returning false asks for no more lines once ERROR_FLAG_COUNT are held, the same limit that
    // splitLines is given.
    const auto add = [&fedByByte](std::string_view line) {
        fedByByte.emplace_back(line);
        return fedByByte.size() < ERROR_FLAG_COUNT;
    };
    LineSplitter splitter(MAX_ERROR_TEXT_BYTES);
    // With one byte per feed, each CR LF pair is split across two calls.
    for (const char byte : bytes)
        splitter.feed(std::string_view(&byte, 1), add);
    // finish hands over a last line that has no line end.
    splitter.finish(add);
    QCOMPARE(fedByByte,
        splitLines(std::string_view(bytes.constData(), std::size_t(bytes.size())), ERROR_FLAG_COUNT,
            MAX_ERROR_TEXT_BYTES));
}

void TestErrorTextFile::filePath_data()
{
    // Bytes, as the file system has them.
    QTest::addColumn<QByteArray>("executable");
    QTest::addColumn<QByteArray>("expected");

    // Only the last path component is replaced; the folder's bytes are kept as they are.
    QTest::newRow("nested folder") << QByteArray("/opt/qort5/lib/qort5-decoder")
                                   << QByteArray("/opt/qort5/lib/Qort5_Error.dat");
    QTest::newRow("root folder") << QByteArray("/qort5-decoder") << QByteArray("/Qort5_Error.dat");
    QTest::newRow("folder with spaces")
        << QByteArray("/home/a b/x y") << QByteArray("/home/a b/Qort5_Error.dat");
    // 0xE9 alone is not UTF-8, so the path must pass through as raw bytes.
    QTest::newRow("folder not in UTF-8")
        << QByteArray("/media/caf\xe9/qort5-decoder") << QByteArray("/media/caf\xe9/Qort5_Error.dat");
#ifdef _WIN32
    QTest::newRow("backslashes") << QByteArray("C:\\Qort5\\decoder.exe")
                                 << QByteArray("C:\\Qort5\\Qort5_Error.dat");
#endif
}

void TestErrorTextFile::filePath()
{
    QFETCH(QByteArray, executable);
    QFETCH(QByteArray, expected);
    // QByteArray::toStdString keeps the bytes unconverted.
    const std::optional<std::string> path = errorTextsFilePath(executable.toStdString());
    QVERIFY(path);
    QCOMPARE(QByteArray(path->data(), qsizetype(path->size())), expected);
}

void TestErrorTextFile::unknownExecutableFolder_data()
{
    QTest::addColumn<QByteArray>("executable");
    QTest::newRow("empty") << QByteArray();
    // Without a separator, the path names no folder.
    QTest::newRow("a bare name") << QByteArray("qort5-decoder");
}

void TestErrorTextFile::unknownExecutableFolder()
{
    // Never the root folder, nor the working folder.
    QFETCH(QByteArray, executable);
    const ErrorTextsResult result = loadErrorTextsBeside(executable.toStdString());
    const auto *failure = std::get_if<LoadFailure>(&result);
    QVERIFY(failure);
    QCOMPARE(failure->kind, LoadFailure::Kind::FolderUnknown);
    // No file of any folder is named as if it had been tried.
    QVERIFY(!errorTextsFilePath(executable.toStdString()));
}

void TestErrorTextFile::loadsBesideExecutableInNestedFolder()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(QDir(dir.path()).mkpath("a/b"));
    // A file in the folder above must not be taken instead.
    QFile decoy(dir.filePath("a/Qort5_Error.dat"));
    QVERIFY(decoy.open(QIODevice::WriteOnly));
    decoy.write("wrong\n");
    decoy.close();
    QFile file(dir.filePath("a/b/Qort5_Error.dat"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("right\n");
    file.close();

    const ErrorTextsResult result = loadErrorTextsBeside(stdString(dir.filePath("a/b/qort5-decoder")));
    // std::get throws if a LoadFailure came back, so a failure cannot pass this check.
    QCOMPARE(toList(std::get<std::vector<std::string>>(result)), QList<QByteArray>{"right"});
}

void TestErrorTextFile::missingFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const ErrorTextsResult result = loadErrorTextsBeside(stdString(dir.filePath("qort5-decoder")));
    // What happened, and the system's words for it; each front end says the rest.
    QCOMPARE(std::get<LoadFailure>(result),
        (LoadFailure{LoadFailure::Kind::CannotOpen, "No such file or directory"}));
}

void TestErrorTextFile::notARegularFile_data()
{
    QTest::addColumn<QString>("kind");
    // A folder under the texts file's name.
    QTest::newRow("directory") << "directory";
#ifndef _WIN32
    QTest::newRow("named pipe") << "fifo";
    QTest::newRow("link to a named pipe") << "link to fifo";
#endif
}

void TestErrorTextFile::notARegularFile()
{
    QFETCH(QString, kind);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("Qort5_Error.dat");
    if (kind == "directory") {
        QVERIFY(QDir(dir.path()).mkdir("Qort5_Error.dat"));
    } else {
#ifndef _WIN32
        // Opening a pipe that nobody writes to must not wait for a writer.
        const QString fifo = kind == "fifo" ? path : dir.filePath("pipe");
        // With 0600, only the owner may read or write the pipe.
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        // The link, not the pipe, carries the texts file's name, so NotRegular here shows that a
        // link is judged by what it points to.
        if (fifo != path)
            QVERIFY(QFile::link(fifo, path));
#endif
    }

    const ErrorTextsResult result = loadErrorTextsBeside(stdString(dir.filePath("qort5-decoder")));
    const auto *failure = std::get_if<LoadFailure>(&result);
    QVERIFY2(failure, "only a regular file has texts");
    QCOMPARE(failure->kind, LoadFailure::Kind::NotRegular);
}

// The test needs no GUI application object.
QTEST_GUILESS_MAIN(TestErrorTextFile)
#include "tst_error_text_file.moc"
