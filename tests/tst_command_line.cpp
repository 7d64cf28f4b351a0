// The terminal mode, run as a script runs it: the real program, with no
// display, its output and exit status read back; and live, through a pipe
// and a pseudo-terminal, one code at a time.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <filesystem>
#include <fstream>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Beside the program: Windows-1252 in line 3, UTF-8 in line 4, a mnemonic in
// line 2, and in line 5 what would set a terminal's title and clear it.
const QByteArray BESIDE_TEXTS =
    "Power low\r\nFan &stall\r\nSurchauff\xe9 \x80\nCapteur \xc3\xa9\n\x1b]0;owned\x07\x1b[2J\xc2\x9b"
    "5\n";
// Two lines, so with --texts other.dat bits 0 and 1 read "other one" and "other two", and every
// other bit has no text.
const QByteArray OTHER_TEXTS = "other one\nother two\n";
// The same texts as a Windows editor saves "Unicode": UTF-16 LE behind a mark.
const QByteArray UTF16_TEXTS = QByteArray("\xff\xfe"
                                          "o\0n\0e\0\r\0\n\0\xe9\0",
    14);
// An error table as a spreadsheet in a French locale saves it.
const QByteArray TABLE = "Bit;Text;Severity;Cause;Remedy\r\n"
                         "0x00000002;Surchauff\xe9;fault;Fan blocked;\"Clean the fan;\r\nrestart.\"\r\n"
                         "0;Power &low;;;\r\n";
// A UTF-8 byte order mark before the first text; rows expect bit 0 to read just "First", with the
// mark dropped.
const QByteArray UTF8_MARKED_TEXTS = "\xef\xbb\xbf"
                                     "First\n";

// Its shadow memory takes more address space than a limit leaves.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QORT5_UNDER_ADDRESS_SANITIZER
#endif
#endif
#if defined(QORT5_UNDER_ADDRESS_SANITIZER) || defined(__SANITIZE_ADDRESS__)
// Set where either compiler's address sanitizer is on. It leaves out the out-of-memory row, whose
// ulimit -v the sanitizer's shadow memory would not fit in.
constexpr bool UNDER_ADDRESS_SANITIZER = true;
#else
constexpr bool UNDER_ADDRESS_SANITIZER = false;
#endif

// Turns bytes into a pattern that matches exactly them and nothing more. Latin-1 gives each byte
// one character, as runs() reads the output; escape() removes every special meaning; the anchors
// cover the whole output. So exactly("") matches only empty output.
QString exactly(const QByteArray &text)
{
    return QRegularExpression::anchoredPattern(QRegularExpression::escape(QString::fromLatin1(text)));
}

// Starts from the test's own environment, so PATH and everything else but the display variables
// still reach the program.
QProcessEnvironment withoutDisplay()
{
    // No display of any kind: a GUI object would abort the program.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QString::fromLatin1(name));
    return environment;
}

// Returns false if the file cannot be opened for writing or if fewer bytes than given are written.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

// Drives the real program as a separate process: from a shell line, line by line through a pipe,
// on a pseudo-terminal, and into a non-blocking pipe.
class TestCommandLine : public QObject {
    Q_OBJECT

private slots:
    // initTestCase runs once before every row of every test, and cleanupTestCase once after them
    // all.
    void initTestCase();
    void cleanupTestCase();
    void runs_data();
    void runs();
    void jsonLinesReadBack();
    void tableReadsBack_data();
    void tableReadsBack();
    void findsTextsBesideItInAnyFolder();
    void refusesAModuleNotBuiltWithIt_data();
    void refusesAModuleNotBuiltWithIt();
    void answersEachLineOfAPipeAtOnce_data();
    void answersEachLineOfAPipeAtOnce();
    void answersEachLineOnATerminal();
    void waitsForANonBlockingOutput();

private:
    // What one run left behind. status stays -1 when run() gives up, a value no row expects. So a
    // run that did not start, timed out or ended abnormally fails the status check.
    struct Result {
        QByteArray out;
        QByteArray err;
        int status = -1;
    };
    // Runs a shell line in which "$P" is the program.
    Result run(const QString &shellLine, const QByteArray &input = {});

    // Holds the program's copy, its window module and every texts file the rows name. It is also
    // the working directory of each run, so rows can name files relatively.
    QTemporaryDir dir_;
    // The copy's path, which every shell line reaches as $P.
    QString program_;
};

void TestCommandLine::initTestCase()
{
    QVERIFY(dir_.isValid());
    // A copy of the program, so that the texts beside it are the fixture's.
    program_ = dir_.filePath("qort5-decoder");
    // QORT5_PROGRAM and the QORT5_ module paths are string literals given at build time.
    QVERIFY(QFile::copy(QStringLiteral(QORT5_PROGRAM), program_));
    QVERIFY(QDir(dir_.path()).mkdir(QStringLiteral("window")));
    // The module goes to window/qort5-window.so beside the copy, the place where, as later tests
    // show, the program looks for it.
    QVERIFY(QFile::copy(QStringLiteral(QORT5_WINDOW_MODULE), dir_.filePath("window/qort5-window.so")));
    // Placed beside the program under the name it looks for by itself, so rows without --texts
    // decode with these texts: bit 0 is "Power low", bit 1 "Fan stall".
    QVERIFY(writeFile(dir_.filePath("Qort5_Error.dat"), BESIDE_TEXTS));
    QVERIFY(writeFile(dir_.filePath("other.dat"), OTHER_TEXTS));
    QVERIFY(writeFile(dir_.filePath("utf16.dat"), UTF16_TEXTS));
    QVERIFY(writeFile(dir_.filePath("marked.dat"), UTF8_MARKED_TEXTS));
    // The upper-case extension is still read as a table, as the table rows show.
    QVERIFY(writeFile(dir_.filePath("table.CSV"), TABLE));
    QVERIFY(writeFile(dir_.filePath("bad.tsv"), "bit\ttext\n1\tone\n2\ttwo\n0x00000002\tagain\n"));
    QVERIFY(writeFile(dir_.filePath("unreadable.dat"), OTHER_TEXTS));
    // No permission at all, not even for the owner; only root can still read the file.
    QVERIFY(QFile::setPermissions(dir_.filePath("unreadable.dat"), QFileDevice::Permissions()));
    // A name in Latin-1, which no QString can name: made as bytes.
    std::ofstream(QFile::encodeName(dir_.path()).toStdString() + "/lat\xe9.dat", std::ios::binary)
        << "Latin one\n";
}

// Only the Latin-1 file needs removing by hand; everything else goes with dir_.
void TestCommandLine::cleanupTestCase()
{
    // QTemporaryDir cannot name it to remove it.
    std::filesystem::remove(QFile::encodeName(dir_.path()).toStdString() + "/lat\xe9.dat");
}

// Runs the line under /bin/sh -c, so rows can use pipes, redirections, traps and ulimit. $P is set
// to the program's copy and dir_ is the working directory.
TestCommandLine::Result TestCommandLine::run(const QString &shellLine, const QByteArray &input)
{
    QProcess process;
    QProcessEnvironment environment = withoutDisplay();
    environment.insert(QStringLiteral("P"), program_);
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(dir_.path());
    process.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), shellLine});
    if (!process.waitForStarted())
        return {};
    // The input is written whole before the channel is closed, so a program reading standard input
    // sees its end right after the last byte.
    process.write(input);
    process.closeWriteChannel();
    // Sixty seconds leaves room for rows that stream 100,000 lines. A shell that does not exit
    // normally yields an empty Result with status -1. A program killed by a signal inside the line
    // still lets the shell exit normally, which the status 141 row relies on.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit)
        return {};
    return {process.readAllStandardOutput(), process.readAllStandardError(), process.exitCode()};
}

void TestCommandLine::runs_data()
{
    // out and err are regular expressions over the whole stream, most of them made by exactly();
    // status is the exit code of the shell line.
    QTest::addColumn<QString>("shellLine");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QString>("out"); // regular expressions over the whole output
    QTest::addColumn<QString>("err");
    QTest::addColumn<int>("status");

    // Decoding 3 without --texts gives bits 0 and 1 with the first two lines beside the program.
    // The ampersand in "Fan &stall" is not printed.
    const QByteArray code3 = "00000003\n0 0x00000001 Power low\n1 0x00000002 Fan stall\n";
    // What a code of zero prints.
    const QByteArray none = "00000000\nNo active errors\n";
    // Matches only an empty stream.
    const QString noOutput = exactly("");
    // The program's work when it has lost its output: a message and status 2.
    const QString big = QStringLiteral("yes ffffffff | head -n 100000 > big && ");

    // What it decodes.
    QTest::newRow("codes as arguments")
        << "\"$P\" --decode 3 0 '  C'" << QByteArray()
        << exactly(code3 + none
               + "0000000C\n2 0x00000004 Surchauff\xc3\xa9 \xe2\x82\xac\n3 0x00000008 Capteur \xc3\xa9\n")
        << noOutput << 0;
    // The texts beside the program have five lines, for bits 0 to 4, so bits 6 and 31 of 80000040
    // have none.
    QTest::newRow("bits without a text are flagged")
        << "\"$P\" --decode 80000040" << QByteArray()
        << exactly("80000040\n6 0x00000040 (no text)\n31 0x80000000 (no text)\n") << noOutput << 0;
    // Bit 4's text holds escape sequences. Into a pipe they go out byte for byte; on a terminal
    // they are shown escaped, as answersEachLineOnATerminal checks.
    QTest::newRow("texts as they are, into a pipe")
        << "\"$P\" --decode 10" << QByteArray()
        << exactly("00000010\n4 0x00000010 \x1b]0;owned\x07\x1b[2J\xc2\x9b"
                   "5\n")
        << noOutput << 0;
    // A bad code does not stop the codes around it. 3 and 0 are still decoded, the message goes to
    // standard error, and the status is 1.
    QTest::newRow("an invalid code among valid ones")
        << "\"$P\" --decode 3 0000G000 0" << QByteArray() << exactly(code3 + none)
        << exactly("qort5-decoder: \"$0000G000\" is an invalid integer\n") << 1;
    QTest::newRow("standard input: line ends, empty lines skipped, failures by line")
        << "\"$P\" --decode -" << QByteArray("3\r\n\r\n0\rzz\n\n3") << exactly(code3 + none + code3)
        << exactly("qort5-decoder: line 4: \"$zz\" is an invalid integer\n") << 1;
    // Blanks around a code are trimmed and blank lines skipped. Blanks inside a code make "1 2 3"
    // one invalid code, so the status is 1.
    QTest::newRow("standard input: blanks around a code, and inside one")
        << "\"$P\" --decode -" << QByteArray("1 2 3\n1 \n \t \n\t0\n")
        << exactly("00000001\n0 0x00000001 Power low\n" + none)
        << exactly("qort5-decoder: line 1: \"$1 2 3\" is an invalid integer\n") << 1;
    QTest::newRow("standard input: a byte order mark first") << "\"$P\" --decode -"
                                                             << QByteArray("\xef\xbb\xbf"
                                                                           "0\n")
                                                             << exactly(none) << noOutput << 0;
    // A - among the codes is read at its place: zero first, then 3 from standard input, then zero
    // again.
    QTest::newRow("arguments around standard input")
        << "\"$P\" --decode 0 - 0" << QByteArray("3\n") << exactly(none + code3 + none) << noOutput << 0;
    // printf gives ESC [2J and the byte 0xE9. The message shows them as \x1b and \xe9, so a
    // terminal showing it obeys nothing.
    QTest::newRow("messages escape what they echo")
        << "\"$P\" --decode \"$(printf '\\033[2J\\351')\"" << QByteArray() << noOutput
        << exactly("qort5-decoder: \"$\\x1b[2J\\xe9\" is an invalid integer\n") << 1;
    QTest::newRow("messages show what would be unseen: a byte order mark, DEL, a no-break space")
        << "\"$P\" --decode \"$(printf '\\357\\273\\2771\\177\\302\\240')\"" << QByteArray() << noOutput
        << exactly("qort5-decoder: \"$\\ufeff1\\x7f\\u00a0\" is an invalid integer\n") << 1;
    // A line of 1,022 blanks, then 3: the blanks are skipped and the code decodes.
    QTest::newRow("a long line: blanks first, then the code")
        << "printf '%1022s%s\\n' '' 3 | \"$P\" --decode -" << QByteArray() << exactly(code3) << noOutput << 0;
    QTest::newRow("a long argument: blanks first, then the code")
        << "\"$P\" --decode \"$(printf '%1020s%s' '' 3)\"" << QByteArray() << exactly(code3) << noOutput << 0;
    // A 1, 1,100 blanks and a G form one invalid code. The echo keeps the first 1,024 characters
    // (the 1 and 1,023 blanks), then "...".
    QTest::newRow("a code and a letter far apart are one undecodable code")
        << "\"$P\" --decode -"
        << "1" + QByteArray(1100, ' ') + "G\n"
        << noOutput
        << exactly("qort5-decoder: line 1: \"$1" + QByteArray(1023, ' ') + "...\" is an invalid integer\n")
        << 1;
    QTest::newRow("an empty argument is no code")
        << "\"$P\" --decode \"\"" << QByteArray() << noOutput
        << exactly("qort5-decoder: \"$\" is an invalid integer\n") << 1;
    // ' ' trims to nothing and is shown as "$". The 0 after it is still decoded, and the status is
    // 1.
    QTest::newRow("a blank argument is no code")
        << "\"$P\" --decode ' ' 0" << QByteArray() << exactly(none)
        << exactly("qort5-decoder: \"$\" is an invalid integer\n") << 1;
    // With --json a failure is an object on standard output, holding its input and message
    // together, and standard error stays empty.
    QTest::newRow("--json: an empty argument is no code")
        << "\"$P\" --decode --json \"\"" << QByteArray()
        << exactly("{\"input\":\"\",\"error\":\"\\\"$\\\" is an invalid integer\"}\n") << noOutput << 1;
    // The byte 0xFF is not UTF-8, so it becomes the replacement character both as the input and
    // inside the message.
    QTest::newRow("--json: bytes that are not UTF-8 become U+FFFD")
        << "\"$P\" --decode --json \"$(printf '\\377')\"" << QByteArray()
        << exactly("{\"input\":\"\xef\xbf\xbd\",\"error\":\"\\\"$\xef\xbf\xbd\\\" is an invalid integer\"}\n")
        << noOutput << 1;
    QTest::newRow("--json: C1 controls escaped")
        << "\"$P\" --decode --json 10" << QByteArray()
        << exactly(
               R"({"code":"00000010","active":[{"bit":4,"mask":"0x00000010","text":"\u001b]0;owned\u0007\u001b[2J\u009b5"}]})"
               "\n")
        << noOutput << 0;
    // Standard input is the same file that output is appended to. The program refuses with status
    // 2, and the file still holds only its first line; the script keeps the status across cat.
    QTest::newRow("input file is output file")
        << "printf '1\\n' > loop && \"$P\" --decode - < loop >> loop; status=$?; cat loop; exit $status"
        << QByteArray() << exactly("1\n") << exactly("qort5-decoder: -: input file is output file\n") << 2;
    // Standard error is merged into standard output, and nothing but the two JSON objects is
    // expected. So the failure is written only as an object.
    QTest::newRow("--json: a failure only on standard output")
        << "\"$P\" --decode --json 0 G 2>&1" << QByteArray()
        << exactly("{\"code\":\"00000000\",\"active\":[]}\n"
                   "{\"input\":\"G\",\"error\":\"\\\"$G\\\" is an invalid integer\"}\n")
        << noOutput << 1;

    // Texts from elsewhere.
    QTest::newRow("--texts") << "\"$P\" --decode --texts other.dat 3" << QByteArray()
                             << exactly("00000003\n0 0x00000001 other one\n1 0x00000002 other two\n")
                             << noOutput << 0;
    // UTF-16 texts behind a mark; the expected output is the same texts in UTF-8.
    QTest::newRow("--texts in UTF-16")
        << "\"$P\" --decode --texts utf16.dat 3" << QByteArray()
        << exactly("00000003\n0 0x00000001 one\n1 0x00000002 \xc3\xa9\n") << noOutput << 0;
    QTest::newRow("--texts with a UTF-8 byte order mark")
        << "\"$P\" --decode --texts marked.dat 1" << QByteArray() << exactly("00000001\n0 0x00000001 First\n")
        << noOutput << 0;
    // The name's bytes, made in initTestCase, reach the program unchanged, though no QString could
    // hold them.
    QTest::newRow("--texts named in bytes that are not UTF-8")
        << "\"$P\" --decode --texts \"$(printf 'lat\\351.dat')\" 1" << QByteArray()
        << exactly("00000001\n0 0x00000001 Latin one\n") << noOutput << 0;
    // The texts option may come before --decode. A file that cannot be opened is reported in two
    // lines, the second ending in the kind in brackets, and the run ends with status 2.
    QTest::newRow("--texts with a missing file")
        << "\"$P\" --texts missing.dat --decode 3" << QByteArray() << noOutput
        << exactly("qort5-decoder: Loading ErrorCodes from file \"missing.dat\" failed!\n"
                   "qort5-decoder: Unable to open file \"missing.dat\": No such file or directory "
                   "[EFOpenError]\n")
        << 2;
    // Root reads unreadable.dat anyway, so the row would fail; it is left out for root.
    if (::geteuid() != 0) { // root reads it all the same
        QTest::newRow("--texts with a file that may not be read")
            << "\"$P\" --texts unreadable.dat --decode 3" << QByteArray() << noOutput
            << "(?s).*Unable to open file \"unreadable.dat\": Permission denied \\[EFOpenError\\]\n"
            << 2;
    }
    // An empty name is reported like a missing file.
    QTest::newRow("--texts with an empty name")
        << "\"$P\" --texts '' --decode 3" << QByteArray() << noOutput
        << exactly("qort5-decoder: Loading ErrorCodes from file \"\" failed!\n"
                   "qort5-decoder: Unable to open file \"\": No such file or directory [EFOpenError]\n")
        << 2;
    // The 31 lines of 2,100 blanks take bits 0 to 30 and, with their line ends, 65,131 bytes. "xx"
    // and 201 two-byte characters bring that to 65,535. Bit 31's expected text stops there, so the
    // next character, cut by the cap, is dropped whole.
    QTest::newRow("--texts whose size cap falls inside a character")
        << "{ for i in $(seq 31); do printf '%2100s\\n' ''; done; printf xx; for i in $(seq 300); do "
           "printf '\\303\\251'; done; } > cap.dat && \"$P\" --decode --texts cap.dat 80000000"
        << QByteArray() << exactly("80000000\n31 0x80000000 xx" + QString(201, QChar(0xe9)).toUtf8() + "\n")
        << noOutput << 0;
    // The Bit column takes a bit number or a mask, 0x00000002 giving bit 1, and a table's text
    // keeps its ampersand. Each non-empty extra column is shown indented under its bit, with a
    // quoted line end starting a new indented line. Bit 2 has no row, so it has no text.
    QTest::newRow("--texts with a table: the rest under each line, where it has any")
        << "\"$P\" --decode --texts table.CSV 7" << QByteArray()
        << exactly("00000007\n0 0x00000001 Power &low\n1 0x00000002 Surchauff\xc3\xa9\n  severity: fault\n"
                   "  cause: Fan blocked\n  remedy: Clean the fan;\n    restart.\n2 0x00000004 (no text)\n")
        << noOutput << 0;
    // In JSON the remedy keeps its quoted \r\n, and a bit without a row has null as its text.
    QTest::newRow("--texts with a table, --json")
        << "\"$P\" --decode --json --texts table.CSV 6" << QByteArray()
        << exactly("{\"code\":\"00000006\",\"active\":[{\"bit\":1,\"mask\":\"0x00000002\",\"text\":"
                   "\"Surchauff\xc3\xa9\","
                   "\"severity\":\"fault\",\"cause\":\"Fan blocked\",\"remedy\":\"Clean the "
                   "fan;\\r\\nrestart.\"},"
                   "{\"bit\":2,\"mask\":\"0x00000004\",\"text\":null}]}\n")
        << noOutput << 0;
    QTest::newRow("--texts with a bad table: refused with its line")
        << "\"$P\" --decode --texts bad.tsv 1" << QByteArray() << noOutput
        << exactly("qort5-decoder: bad.tsv: line 4: the bit is given twice\n") << 2;
    // --table writes CSV with a header, \r\n line ends, and empty columns for what plain texts
    // lack.
    QTest::newRow("--table: the texts in use as CSV")
        << "\"$P\" --table --texts other.dat" << QByteArray()
        << exactly("bit,text,severity,cause,remedy\r\n0,other one,,,\r\n1,other two,,,\r\n") << noOutput << 0;
    // A value holding the separator or a line end is quoted and written back as it was read.
    QTest::newRow("--table of a table")
        << "\"$P\" --table --texts table.CSV" << QByteArray()
        << exactly("bit,text,severity,cause,remedy\r\n0,Power &low,,,\r\n"
                   "1,Surchauff\xc3\xa9,fault,Fan blocked,\"Clean the fan;\r\nrestart.\"\r\n")
        << noOutput << 0;
    // An unknown column is reported with the list of known ones, but it is not a failure: the
    // status is 0 and the code still decodes.
    QTest::newRow("--texts with a table: a column not used is told, and used")
        << "printf 'bit;text;Remedies\\r\\n0;Pump;Open\\r\\n' > typo.csv && \"$P\" --decode --texts typo.csv 1"
        << QByteArray() << exactly("00000001\n0 0x00000001 Pump\n")
        << exactly("qort5-decoder: typo.csv: column \"Remedies\" is not used; the columns are bit, text, "
                   "severity, cause, remedy\n")
        << 0;
    QTest::newRow("--texts with a bad table: the line and the sheet's row")
        << "printf 'bit,text,remedy\\r\\n1,a,\"x\\r\\ny\"\\r\\n1,b,\\r\\n' > rows.csv && "
           "\"$P\" --decode --texts rows.csv 1"
        << QByteArray() << noOutput << exactly("qort5-decoder: rows.csv: line 4 (row 3): the bit is given twice\n")
        << 2;
    // A file beginning with these bytes is refused as a spreadsheet, with a hint to save it as
    // CSV.
    QTest::newRow("--texts with a workbook renamed")
        << "printf 'PK\\003\\004' > book.csv && \"$P\" --decode --texts book.csv 1" << QByteArray() << noOutput
        << exactly("qort5-decoder: book.csv: this is a spreadsheet file, not CSV: save it as CSV\n") << 2;
    // Copied alone, the program finds no texts beside it. The failed load is reported, then that
    // there is nothing to print, with status 2.
    QTest::newRow("--table with no texts to print")
        << "mkdir -p alone && cp \"$P\" alone/ && alone/qort5-decoder --table" << QByteArray() << noOutput
        << "(?s)qort5-decoder: Loading ErrorCodes from file \"[^\n]*/alone/Qort5_Error\\.dat\" failed!\n"
           "qort5-decoder: Unable to open file [^\n]*\\[EFOpenError\\]\n"
           "qort5-decoder: no error texts to print as a table\n"
        << 2;
    // With ';' the table starts with a UTF-8 byte order mark, which the ',' rows do not have.
    QTest::newRow("--table --separator ';', as German Excel opens it")
        << "\"$P\" --table --separator ';' --texts other.dat" << QByteArray()
        << exactly("\xef\xbb\xbf" "bit;text;severity;cause;remedy\r\n0;other one;;;\r\n1;other two;;;\r\n")
        << noOutput << 0;
    QTest::newRow("--table of a bad table")
        << "\"$P\" --table --texts bad.tsv" << QByteArray() << noOutput
        << exactly("qort5-decoder: bad.tsv: line 4: the bit is given twice\n") << 2;
    // A folder is refused at opening, with the same kind as a missing file.
    QTest::newRow("--texts with a folder") << "\"$P\" --texts . --decode 3" << QByteArray() << noOutput
                                           << "(?s).*\"\\.\" is not a regular file \\[EFOpenError\\]\n"
                                           << 2;

    // Lost output and unreadable input.
    QTest::newRow("a full disk") << "\"$P\" --decode 1 >/dev/full" << QByteArray() << noOutput
                                 << exactly("qort5-decoder: write error: No space left on device\n") << 2;
    // Even --help reports a failed write and gives status 2.
    QTest::newRow("a full disk, --help")
        << "\"$P\" --help >/dev/full" << QByteArray() << noOutput
        << exactly("qort5-decoder: write error: No space left on device\n") << 2;
    // A stream far larger than any buffer, written into a device that takes nothing.
    QTest::newRow("a full disk, a stream")
        << big + "\"$P\" --decode - <big >/dev/full" << QByteArray() << noOutput
        << exactly("qort5-decoder: write error: No space left on device\n") << 2;
    // >&- closes standard output before the program runs, so its write fails on a bad descriptor.
    QTest::newRow("closed standard output")
        << "\"$P\" --decode 1 >&-" << QByteArray() << noOutput
        << exactly("qort5-decoder: write error: Bad file descriptor\n") << 2;
    // trap ignores SIGPIPE, and the program inherits that. Writing after head has left then fails
    // instead of killing the program: one message and status 2. The pipeline's own status is
    // head's 0.
    QTest::newRow("a reader that left, SIGPIPE ignored")
        << big + "trap '' PIPE; { \"$P\" --decode - <big; echo \"status $?\" >&2; } | head -n 1"
        << QByteArray() << exactly("ffffffff\n")
        << exactly("qort5-decoder: write error: Broken pipe\nstatus 2\n") << 0;
    // Standard input redirected from the root folder fails on the first read.
    QTest::newRow("standard input a folder") << "\"$P\" --decode - </" << QByteArray() << noOutput
                                             << exactly("qort5-decoder: read error: Is a directory\n") << 2;
    QTest::newRow("closed standard input")
        << "\"$P\" --decode - <&-" << QByteArray() << noOutput
        << exactly("qort5-decoder: read error: Bad file descriptor\n") << 2;

    // No display to open a window on.
    const QByteArray hint = " (use --decode CODE to decode without one)\n";
    // With no display, the window mode fails with a hint to use --decode, and status 2.
    QTest::newRow("no display") << "\"$P\"" << QByteArray() << noOutput
                                << exactly("qort5-decoder: cannot open a window: no display" + hint) << 2;
    // The window's options are accepted in these rows; the window fails only for lack of a
    // display.
    QTest::newRow("a window following a device, with a window option")
        << "\"$P\" --window --watch x.log -title t" << QByteArray() << noOutput
        << exactly("qort5-decoder: cannot open a window: no display" + hint) << 2;
    QTest::newRow("a window following a device, with --history, which it shows anyway")
        << "\"$P\" --window --watch x.log --history" << QByteArray() << noOutput
        << exactly("qort5-decoder: cannot open a window: no display" + hint) << 2;
    QTest::newRow("a window following Modbus, with the rules of the logs it opens")
        << "\"$P\" --window --watch modbus-tcp:127.0.0.1 --pattern 'e=(\\w+)' --time-pattern 't=(\\S+)'"
        << QByteArray() << noOutput << exactly("qort5-decoder: cannot open a window: no display" + hint) << 2;
    // Qt's reasons, then what else it said, each line escaped.
    const auto qtSays = [](const QByteArray &reason) {
        // anchoredPattern ends in \z, and chopped(2) removes it. So the first line must match
        // exactly, and any further lines may follow, each behind the program's name.
        return "^" + exactly("qort5-decoder: cannot open a window: " + reason + "\n").chopped(2)
            + "(qort5-decoder: [^\n]+\n)*$";
    };
    // No display server answers on :4731, so Qt's own reason is passed on.
    QTest::newRow("a display that cannot be opened") << "DISPLAY=:4731 \"$P\"" << QByteArray() << noOutput
                                                     << qtSays("could not connect to display :4731") << 2;
    // The display name's escape sequence is echoed as \x1b.
    QTest::newRow("a display that cannot be opened, named with an escape sequence")
        << "DISPLAY=\"$(printf '\\033[2J:4731')\" \"$P\"" << QByteArray() << noOutput
        << qtSays("could not connect to display \\x1b[2J:4731") << 2;
    // With -platform naming a plugin that does not exist, Qt's list of plugins follows, and it
    // must include offscreen.
    QTest::newRow("a platform that Qt does not have, with a display")
        << "DISPLAY=:4731 \"$P\" -platform nosuchplatform" << QByteArray() << noOutput
        << "^qort5-decoder: cannot open a window: Could not find the Qt platform plugin "
           "\"nosuchplatform\"[^\n]*\n"
           "qort5-decoder: Available platform plugins are: [^\n]*offscreen[^\n]*\n$"
        << 2;
    QTest::newRow("a platform that Qt does not have, without a display")
        << "QT_QPA_PLATFORM=nosuchplatform \"$P\"" << QByteArray() << noOutput
        << qtSays("Could not find the Qt platform plugin \"nosuchplatform\" in \"\"") << 2;
    // -platform=VALUE is split and handed to Qt like -platform VALUE.
    QTest::newRow("a window option with =VALUE reaches Qt")
        << "\"$P\" -platform=nosuchplatform" << QByteArray() << noOutput
        << qtSays("Could not find the Qt platform plugin \"nosuchplatform\" in \"\"") << 2;
    // --display on the command line wins over DISPLAY, as the named display in the message shows.
    QTest::newRow("--display=VALUE reaches Qt")
        << "DISPLAY=:4731 \"$P\" --display=:4732" << QByteArray() << noOutput
        << qtSays("could not connect to display :4732") << 2;
    // XDG_RUNTIME_DIR is the working folder, where no socket named nosuch exists.
    QTest::newRow("a Wayland display that cannot be opened is named")
        << "XDG_RUNTIME_DIR=\"$PWD\" WAYLAND_DISPLAY=nosuch QT_QPA_PLATFORM=wayland \"$P\"" << QByteArray()
        << noOutput
        << qtSays("could not connect to Wayland display nosuch: Failed to create wl_display (No such file or "
                  "directory)")
        << 2;
    // Qt gives up after start-up: no screen to make the window on. Its
    // warnings before are the program's messages, each line behind its name,
    // and show what they echo escaped.
    const QString everyLineOurs = "^(?=(qort5-decoder: [^\n]*\n)*$)";
    // everyLineOurs demands that every line start with the program's name. The next lookahead
    // forbids any ESC byte, and the style name must appear with \x1b and \x7f, their backslashes
    // doubled for the pattern.
    const QString noScreen = "(?s)" + everyLineOurs
        + "(?!.*\x1b).*invalid style override 'x\\\\x1b\\[2J\\\\x7f'.*\n"
          "qort5-decoder: cannot open a window: Cannot create window: no screens available\n$";
    // The frame buffer message and the final one may each have other lines of the program's before
    // them.
    QTest::newRow("-platform linuxfb without a frame buffer")
        << "\"$P\" -platform linuxfb:fb=nosuch" << QByteArray() << noOutput
        << "(?s)" + everyLineOurs
            + "(.*\n)?qort5-decoder: Failed to open framebuffer nosuch \\(No such file or directory\\)\n"
              "(.*\n)?qort5-decoder: cannot open a window: Cannot create window: no screens available\n$"
        << 2;
    QTest::newRow("-platform linuxfb without a frame buffer, -style with an escape sequence")
        << "\"$P\" -platform linuxfb:fb=nosuch -style \"$(printf 'x\\033[2J\\177')\"" << QByteArray()
        << noOutput << noScreen << 2;
    // The escaping is the same whether the style comes from -style or from QT_STYLE_OVERRIDE.
    QTest::newRow("QT_QPA_PLATFORM=linuxfb without a frame buffer, QT_STYLE_OVERRIDE with an escape sequence")
        << "QT_QPA_PLATFORM=linuxfb:fb=nosuch QT_STYLE_OVERRIDE=\"$(printf 'x\\033[2J\\177')\" \"$P\""
        << QByteArray() << noOutput << noScreen << 2;

    // Options.
    QTest::newRow("--version") << "\"$P\" --version" << QByteArray()
                               << exactly("qort5-decoder " QORT5_VERSION "\n") << noOutput << 0;
    // Qt's options, with or without values, pass through without a usage error.
    QTest::newRow("Qt's own options are no usage error")
        << "\"$P\" -platform offscreen -style Fusion -reverse --version" << QByteArray()
        << exactly("qort5-decoder " QORT5_VERSION "\n") << noOutput << 0;
    // The help must list its options in this order and mention PCRE2, examples and the exit
    // statuses. It must not offer --help-all.
    QTest::newRow("--help") << "\"$P\" --help" << QByteArray()
                            << "(?s)^Usage: qort5-decoder \\[options\\] "
                               "\\[CODE\\.\\.\\.\\|BIT\\.\\.\\.\\|FILE\\.\\.\\.\\]\n(?!.*help-all).*--decode."
                               "*--encode.*--scan.*--changes.*"
                               "--pattern <REGEX>.*PCRE2.*--json.*"
                               "--texts <FILE>.*Examples:.*Exit status: 0 .*, 1 .*\n2 for a usage error.*"
                            << noOutput << 0;
    // Every usage error is the message plus a hint to --help, and every row using it expects
    // status 2.
    const auto usage = [](const QByteArray &message) {
        return exactly("qort5-decoder: " + message + "\nTry 'qort5-decoder --help'.\n");
    };
    QTest::newRow("unknown option") << "\"$P\" --bogus" << QByteArray() << noOutput
                                    << usage("Unknown option '--bogus'.") << 2;
    // An option of 1,030 x's is shown cut to 1,024 and "...", as a long code is.
    QTest::newRow("a long unknown option, cut as a code is")
        << "\"$P\" --\"$(printf '%1030s' '' | tr ' ' x)\" --decode 1" << QByteArray() << noOutput
        << usage("Unknown option '--" + QByteArray(1024, 'x') + "...'.") << 2;
    // All unknown options are named in one message, --y without its value.
    QTest::newRow("unknown options, all named") << "\"$P\" -x --decode 1 --y=2" << QByteArray() << noOutput
                                                << usage("Unknown options: -x, --y.") << 2;
    QTest::newRow("an option's missing value")
        << "\"$P\" --decode 1 --texts" << QByteArray() << noOutput << usage("Missing value after '--texts'.")
        << 2;
    QTest::newRow("a value for a flag") << "\"$P\" --decode --json=yes 1" << QByteArray() << noOutput
                                        << usage("Unexpected value after '--json'.") << 2;
    // Long options also work with one dash, and a value may follow =.
    QTest::newRow("one dash, and a value after =")
        << "\"$P\" -decode -texts=other.dat 1" << QByteArray()
        << exactly("00000001\n0 0x00000001 other one\n") << noOutput << 0;
    // After --, -1 is a code rather than an option, and an invalid one.
    QTest::newRow("-- ends the options") << "\"$P\" --decode -- -1" << QByteArray() << noOutput
                                         << exactly("qort5-decoder: \"$-1\" is an invalid integer\n") << 1;
    // --texts takes --json as its file's name, so the run fails on opening that file.
    QTest::newRow("the texts option takes the next argument whatever it is")
        << "\"$P\" --decode --texts --json 1" << QByteArray() << noOutput
        << "(?s).*Unable to open file \"--json\": No such file or directory \\[EFOpenError\\]\n"
        << 2;
    QTest::newRow("--help-all is no option")
        << "\"$P\" --help-all" << QByteArray() << noOutput << usage("Unknown option '--help-all'.") << 2;
    QTest::newRow("--decode without codes")
        << "\"$P\" --decode" << QByteArray() << noOutput
        << usage("--decode needs at least one CODE, or - for standard input.") << 2;
    // -title would take the code after it as its value, so it is refused together with --decode.
    QTest::newRow("a window option would swallow a code")
        << "\"$P\" --decode -title 1" << QByteArray() << noOutput
        << usage("-title is an option of the window; it does not go with --decode.") << 2;
    QTest::newRow("codes without --decode")
        << "\"$P\" 12" << QByteArray() << noOutput << usage("Codes are decoded only with --decode.") << 2;
    QTest::newRow("--window without --watch")
        << "\"$P\" --window" << QByteArray() << noOutput << usage("--window works only with --watch.") << 2;
    QTest::newRow("--window with --history, following nothing")
        << "\"$P\" --window --history x.log" << QByteArray() << noOutput
        << usage("--window and --history do not go together.") << 2;
    QTest::newRow("--window with --decode")
        << "\"$P\" --window --decode 1" << QByteArray() << noOutput
        << usage("--window and --decode do not go together.") << 2;
    QTest::newRow("--window with --json")
        << "\"$P\" --window --watch x.log --json" << QByteArray() << noOutput
        << usage("--json does not go with --window.") << 2;
    QTest::newRow("--json without --decode")
        << "\"$P\" --json" << QByteArray() << noOutput
        << usage("--json works only with --decode, --encode, --scan, --history or --watch.") << 2;

    // Codes over time, and codes in a log.
    QTest::newRow("--decode --changes")
        << "printf '1\\n00000001\\n3\\n' | \"$P\" --decode --changes -" << QByteArray()
        << exactly("00000001\n+ 0 0x00000001 Power low\n00000003\n+ 1 0x00000002 Fan stall\n") << noOutput
        << 0;
    // Each code found is followed by its report in brackets. Lines without a code pass unchanged,
    // and the last line still lacks a line end.
    QTest::newRow("--scan: a log through a pipe")
        << "printf 'a 00000001 b\\nno code\\n0x00000000' | \"$P\" --scan" << QByteArray()
        << exactly("a 00000001 [1 active: Power low] b\nno code\n0x00000000 [no active errors]") << noOutput
        << 0;
    // Changes carry over from file to file, standard input included. The repeat on the first line
    // is left unmarked, and 00000000 clears Fan stall. The missing file is reported and makes the
    // status 2, but the rest is scanned.
    QTest::newRow("--scan --changes of files, one missing")
        << "printf 'x 00000002 00000002\\n' > l1 && \"$P\" --scan --changes l1 missing -"
        << QByteArray("00000000") << exactly("x 00000002 [+Fan stall] 00000002\n00000000 [-Fan stall]")
        << exactly("qort5-decoder: missing: No such file or directory\n") << 2;
    // Line numbers start again in each file. Messages name the file, but not standard input.
    // Invalid codes alone give status 1.
    QTest::newRow("--scan of files: lines counted per file, a named file named")
        << "printf 'x\\nE=1\\n' > p1.log && printf 'y\\nE=qq\\n' > p2.log && \"$P\" --scan --pattern "
           "'E=(\\w+)' p1.log p2.log -"
        << QByteArray("E=G\n") << exactly("x\nE=1 [1 active: Power low]\ny\nE=qq\nE=G\n")
        << exactly("qort5-decoder: p2.log: line 2: \"$qq\" is an invalid integer\n"
                   "qort5-decoder: line 1: \"$G\" is an invalid integer\n")
        << 1;
    // "at" is 3 for codes starting at the third character of both lines, so it counts from 1.
    QTest::newRow("--scan --json of files: each object names its file, standard input none")
        << "printf 'y\\nE=2\\n' > p2.log && \"$P\" --scan --json --pattern 'E=(\\w+)' p2.log -"
        << QByteArray("E=1\n")
        << exactly(R"({"file":"p2.log","line":2,"text":"E=2","codes":[{"at":3,"code":"00000002","active":[)"
                   R"({"bit":1,"mask":"0x00000002","text":"Fan stall"}]}]})"
                   "\n"
                   R"({"line":1,"text":"E=1","codes":[{"at":3,"code":"00000001","active":[)"
                   R"({"bit":0,"mask":"0x00000001","text":"Power low"}]}]})"
                   "\n")
        << noOutput << 0;
    // A directory among the files is reported as a read error with status 2, and the next file is
    // still scanned.
    QTest::newRow("--scan: a directory is named, the other files scanned")
        << "mkdir -p dir && printf '00000001\\n' > l1 && \"$P\" --scan dir l1" << QByteArray()
        << exactly("00000001 [1 active: Power low]\n")
        << exactly("qort5-decoder: dir: read error: Is a directory\n") << 2;
    // --pattern's group picks out the code, and the report follows the whole match. Z is reported
    // as invalid.
    QTest::newRow("--scan --pattern")
        << "\"$P\" --scan --pattern 'E=(\\w+)'" << QByteArray("E=3 E=Z\n")
        << exactly("E=3 [2 active: Power low; Fan stall] E=Z\n")
        << exactly("qort5-decoder: line 1: \"$Z\" is an invalid integer\n") << 1;
    QTest::newRow("--scan: a full disk")
        << big + "\"$P\" --scan big >/dev/full" << QByteArray() << noOutput
        << exactly("qort5-decoder: write error: No space left on device\n") << 2;
    QTest::newRow("--scan: closed standard output")
        << "\"$P\" --scan >&-" << QByteArray("00000001\n") << noOutput
        << exactly("qort5-decoder: write error: Bad file descriptor\n") << 2;
    // yes never ends. Once head leaves, the write fails and the program stops with status 2
    // instead of reading on.
    QTest::newRow("--scan: an endless input into head")
        << "trap '' PIPE; { yes 'pump 00000001' 2>/dev/null | \"$P\" --scan; echo \"status $?\" >&2; } | "
           "head -n 1"
        << QByteArray() << exactly("pump 00000001 [1 active: Power low]\n")
        << exactly("qort5-decoder: write error: Broken pipe\nstatus 2\n") << 0;
    // Without the trap, SIGPIPE kills the program once head has left. The shell reports 141, which
    // is 128 plus the signal's number.
    QTest::newRow("--decode --changes: an endless repeat into head, which leaves")
        << "{ yes 00000001 2>/dev/null | \"$P\" --decode --changes -; echo \"status $?\" >&2; } | head -n 1"
        << QByteArray() << exactly("00000001\n") << exactly("status 141\n") << 0;
    QTest::newRow("the same, SIGPIPE ignored")
        << "trap '' PIPE; { yes 00000001 2>/dev/null | \"$P\" --decode --changes -; echo \"status $?\" >&2; "
           "} | head -n 1"
        << QByteArray() << exactly("00000001\n")
        << exactly("qort5-decoder: write error: Broken pipe\nstatus 2\n") << 0;
    if (!UNDER_ADDRESS_SANITIZER) {
        // A line of 116,000 codes, whose JSON object alone needs far more
        // than the 20 MB the program may have; the lines before it fit.
        const QString log =
            QStringLiteral("yes 'E 00000001' | head -n 500 > oom && yes 00A0B0F1 | head -n 116000 "
                           "| tr '\\n' ' ' >> oom && echo >> oom && echo 'E 00000003' >> oom && ");
        QTest::newRow("out of memory: what was written is kept")
            << log + "ulimit -v 20000 && \"$P\" --scan --json oom" << QByteArray()
            << "(?s)^(\\{\"file\":\"oom\",\"line\":\\d+,[^\n]*\n){499}\\{\"file\":\"oom\",\"line\":500,[^\n]*"
               "\n$"
            << exactly("qort5-decoder: memory exhausted\n") << 2;
    }
    // A named file and standard input that are also the output are both refused, each with its own
    // message.
    QTest::newRow("--scan: the input is the output")
        << "echo 00000001 > same && \"$P\" --scan same >>same; \"$P\" --scan <same >>same" << QByteArray()
        << noOutput
        << exactly("qort5-decoder: same: input file is output file\nqort5-decoder: -: input file is output "
                   "file\n")
        << 2;
    QTest::newRow("--changes alone") << "\"$P\" --changes" << QByteArray() << noOutput
                                     << usage("--changes works only with --decode or --scan.") << 2;
    QTest::newRow("--pattern without --scan") << "\"$P\" --decode --pattern '(1)' 1" << QByteArray()
                                              << noOutput << usage("--pattern works only with --scan.") << 2;
    QTest::newRow("--scan with --decode") << "\"$P\" --scan --decode 1" << QByteArray() << noOutput
                                          << usage("--scan and --decode do not go together.") << 2;
    QTest::newRow("--scan with a window option")
        << "\"$P\" --scan -title x" << QByteArray() << noOutput
        << usage("-title is an option of the window; it does not go with --scan.") << 2;
    // The message carries the compiler's offset and reason.
    QTest::newRow("a pattern that does not compile")
        << "\"$P\" --scan --pattern '(['" << QByteArray() << noOutput
        << usage("--pattern does not compile at offset 2: missing terminating ] for character class.") << 2;
    // An empty file in place of the library makes loading it fail. That is not a usage error, yet
    // the status is still 2.
    QTest::newRow("a PCRE2 that cannot be loaded is no usage error")
        << "mkdir -p nopcre && : > nopcre/libpcre2-8.so.0 && LD_LIBRARY_PATH=nopcre \"$P\" --scan --pattern "
           "'(1)'"
        << QByteArray("1\n") << noOutput
        << exactly("qort5-decoder: --pattern needs PCRE2 (libpcre2-8.so.0): nopcre/libpcre2-8.so.0: file too "
                   "short.\n")
        << 2;
    QTest::newRow("a pattern without a group")
        << "\"$P\" --scan --pattern '[0-9]{8}'" << QByteArray() << noOutput
        << usage("--pattern needs a group, ( ), around the code.") << 2;
    // The log has no year, so the pattern captures one once and requires the same year in every
    // later time. The two seconds between raise and clear are the episode's length. The unreadable
    // log makes the status 2.
    QTest::newRow("--history: a log from standard input, a named log unreadable")
        << "\"$P\" --history - nosuch.log" << QByteArray("Dec  7 10:00:00 h 00000001\nDec  7 10:00:02 h 00000000\n")
        << QRegularExpression::anchoredPattern(
               "raised 0 0x00000001 Power low at (\\d{4})-12-07T10:00:00\ncleared 0 0x00000001 Power low at "
               "\\1-12-07T10:00:02 after 2s\nsummary 0 0x00000001 Power low: 1 episode, first raised at "
               "\\1-12-07T10:00:00, last cleared at \\1-12-07T10:00:02, active 2s in all, longest 2s\n")
        << exactly("qort5-decoder: nosuch.log: No such file or directory\n") << 2;
    QTest::newRow("--history: the input is the output")
        << "echo 00000001 > same && \"$P\" --history same >>same" << QByteArray() << noOutput
        << exactly("qort5-decoder: same: input file is output file\n") << 2;
    QTest::newRow("--history with --scan") << "\"$P\" --history --scan" << QByteArray() << noOutput
                                           << usage("--history and --scan do not go together.") << 2;
    QTest::newRow("--time-pattern without --history") << "\"$P\" --scan --time-pattern '(x)'" << QByteArray()
                                                      << noOutput
                                                      << usage("--time-pattern works only with --history.") << 2;
    // The unit pattern is refused with --scan unless --changes is given.
    QTest::newRow("--unit-pattern without --changes or --history")
        << "\"$P\" --scan --unit-pattern '(x)'" << QByteArray() << noOutput
        << usage("--unit-pattern works only with --history, --watch or --scan --changes.") << 2;
    QTest::newRow("a unit pattern without a group")
        << "\"$P\" --history --unit-pattern 'x'" << QByteArray() << noOutput
        << usage("--unit-pattern needs a group, ( ), around the unit.") << 2;

    // Following a source: the usage rules, and standard input's end ending it.
    QTest::newRow("--watch with --decode") << "\"$P\" --watch - --decode 1" << QByteArray() << noOutput
                                           << usage("--watch and --decode do not go together.") << 2;
    QTest::newRow("--baud without --watch") << "\"$P\" --decode --baud 9600 1" << QByteArray() << noOutput
                                            << usage("--baud works only with --watch.") << 2;
    QTest::newRow("--time-pattern with --watch, but no window")
        << "\"$P\" --watch - --time-pattern 't=(\\S+)'" << QByteArray() << noOutput
        << usage("--time-pattern goes with --watch only in the window (--window).") << 2;
    QTest::newRow("--watch with a code") << "\"$P\" --watch - 00000001" << QByteArray() << noOutput
                                         << usage("--watch takes no CODE, BIT or FILE.") << 2;
    // tcp: needs a port, unlike the modbus-tcp: sources in other rows.
    QTest::newRow("--watch: a TCP source without a port") << "\"$P\" --watch tcp:localhost" << QByteArray()
                                                          << noOutput
                                                          << usage("--watch: 'tcp:localhost' names no source.") << 2;
    // 0 and values above 65535 name no port, and leading zeros do not let 80000 pass.
    for (const char *port : {"0", "65536", "99999", "0000000080000"}) {
        QTest::addRow("--watch: port %s, which no socket has", port)
            << QStringLiteral("\"$P\" --watch modbus-tcp:127.0.0.1:%1").arg(port) << QByteArray() << noOutput
            << usage(QByteArray("--watch: 'modbus-tcp:127.0.0.1:") + port + "' names no source.") << 2;
    }
    QTest::newRow("--watch: a Modbus source with a pattern")
        << "\"$P\" --watch modbus-tcp:localhost --pattern '(x)'" << QByteArray() << noOutput
        << usage("--pattern does not go with a Modbus source.") << 2;
    QTest::newRow("--watch: a register of a file") << "\"$P\" --watch log --register 3" << QByteArray() << noOutput
                                                   << usage("--register works only with a Modbus source.") << 2;
    QTest::newRow("--watch: a baud rate for TCP") << "\"$P\" --watch tcp:[::1]:4001 --baud 9600" << QByteArray()
                                                  << noOutput
                                                  << usage("--baud works only with a serial port or modbus-rtu:DEVICE.")
                                                  << 2;
    // A rate between two allowed ones is not rounded to either of them.
    QTest::newRow("--watch: no such baud rate, though between two")
        << "\"$P\" --watch /dev/ttyS0 --baud 9601" << QByteArray() << noOutput
        << usage("--baud: '9601' is not a baud rate: 1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200, "
                 "230400, 460800 or 921600.")
        << 2;
    // The message asks for more than 0, yet this value is refused too.
    QTest::newRow("--watch: an interval of nothing")
        << "\"$P\" --watch modbus-rtu:/dev/ttyS0 --interval 0.0001" << QByteArray() << noOutput
        << usage("--interval: '0.0001' is not a time in seconds (more than 0, at most 86400).") << 2;
    QTest::newRow("--watch: a word order that is none")
        << "\"$P\" --watch modbus-tcp:[::1]:5020 --word-order little" << QByteArray() << noOutput
        << usage("--word-order is high-first or low-first.") << 2;
    // Text around a code on a line is ignored, \r ends a line, and only changes are written. The
    // first record raises bits 0 and 1, the repeat gives nothing, 00000002 clears bit 0, and
    // DEADBEEF1 adds nothing. The end of standard input ends the watch with status 0.
    QTest::newRow("--watch -: each change stamped, the first whole; the input's end ends it")
        << "\"$P\" --watch - --json" << QByteArray("a 0x00000003 b\r00000003\r\n00000002\nDEADBEEF1\n")
        << "^\\{\"time\":\"\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}[+-]\\d\\d:\\d\\d\",\"code\":\"00000003\","
           "\"raised\":\\[\\{\"bit\":0,[^\n]*\\},\\{\"bit\":1,[^\n]*\\}\\],\"cleared\":\\[\\]\\}\n"
           "\\{\"time\":\"[^\"]+\",\"code\":\"00000002\",\"raised\":\\[\\],\"cleared\":\\[\\{\"bit\":0,[^\n]*\\}\\]\\}\n$"
        << noOutput << 0;
    // Without --json each change is a time and the code, then one line per raised bit.
    QTest::newRow("--watch: plain, a time and the code, then its changes")
        << "\"$P\" --watch - --stale 60" << QByteArray("00000001\n")
        << "^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}[+-]\\d\\d:\\d\\d 00000001\n\\+ 0 0x00000001 [^\n]*\n$"
        << noOutput << 0;

    // From bits to a code.
    QTest::newRow("--encode") << "\"$P\" --encode 0 4 5" << QByteArray() << exactly("00000031\n") << noOutput
                              << 0;
    // 31 sets 0x80000000, 1 given twice sets 0x2 once, and 07 sets 0x80, giving 80000082.
    QTest::newRow("--encode: the top bit, a bit twice, blanks around")
        << "\"$P\" --encode 31 ' 1' 1 07" << QByteArray() << exactly("80000082\n") << noOutput << 0;
    // Leading zeros are read as decimal, not octal: 031 is bit 31, 007 bit 7 and 00 bit 0, giving
    // 80000081.
    QTest::newRow("--encode: zeros in front of a bit")
        << "\"$P\" --encode 031 007 00" << QByteArray() << exactly("80000081\n") << noOutput << 0;
    // The bits come back sorted: 5 0 4 becomes [0,4,5].
    QTest::newRow("--encode --json") << "\"$P\" --encode --json 5 0 4" << QByteArray()
                                     << exactly("{\"bits\":[0,4,5],\"code\":\"00000031\"}\n") << noOutput
                                     << 0;
    QTest::newRow("--encode: a bit past 31")
        << "\"$P\" --encode 0 32" << QByteArray() << noOutput
        << exactly("qort5-decoder: \"32\" is not a bit (0 to 31)\n") << 1;
    // Each bad bit gets its own message, the empty one included.
    QTest::newRow("--encode: no number, and an empty one")
        << "\"$P\" --encode x ''" << QByteArray() << noOutput
        << exactly(
               "qort5-decoder: \"x\" is not a bit (0 to 31)\nqort5-decoder: \"\" is not a bit (0 to 31)\n")
        << 1;
    QTest::newRow("--encode --json: a bit past 31")
        << "\"$P\" --encode --json 99" << QByteArray()
        << exactly("{\"input\":\"99\",\"error\":\"\\\"99\\\" is not a bit (0 to 31)\"}\n") << noOutput << 1;
    QTest::newRow("--encode to a full disk")
        << "\"$P\" --encode 1 >/dev/full" << QByteArray() << noOutput
        << exactly("qort5-decoder: write error: No space left on device\n") << 2;
    QTest::newRow("--encode without bits")
        << "\"$P\" --encode" << QByteArray() << noOutput << usage("--encode needs at least one BIT.") << 2;
    // --texts is refused where nothing would use the texts.
    QTest::newRow("--texts with --encode, which uses no texts")
        << "\"$P\" --encode --texts other.dat 1" << QByteArray() << noOutput
        << usage("--texts does not go with --encode.") << 2;
    QTest::newRow("--table with a code") << "\"$P\" --table 1" << QByteArray() << noOutput
                                         << usage("--table takes no CODE or BIT.") << 2;
    QTest::newRow("--separator without --table")
        << "\"$P\" --decode --separator ';' 1" << QByteArray() << noOutput
        << usage("--separator works only with --table.") << 2;
    QTest::newRow("--separator of two characters")
        << "\"$P\" --table --separator ';;'" << QByteArray() << noOutput
        << usage("--separator takes ',', ';' or a tab.") << 2;
    QTest::newRow("--table and --decode") << "\"$P\" --table --decode 1" << QByteArray() << noOutput
                                          << usage("--table goes with neither --decode, --encode nor --scan.") << 2;
    QTest::newRow("--decode and --encode") << "\"$P\" --decode --encode 1" << QByteArray() << noOutput
                                           << usage("--decode and --encode do not go together.") << 2;

    // The offline page and the link to a code in it.
    QTest::newRow("--export-html - writes the page to standard output")
        << "\"$P\" --export-html - | head -n 1" << QByteArray() << exactly("<!DOCTYPE html>\n") << noOutput
        << 0;
    QTest::newRow("--export-html to a full disk")
        << "\"$P\" --export-html /dev/full" << QByteArray() << noOutput
        << exactly("qort5-decoder: /dev/full: No space left on device\n") << 2;
    // The code goes into the link as given, its case kept and the blank trimmed. The table is
    // named by twelve lowercase hex digits.
    QTest::newRow("--qr prints the link, code as given, and the table's fingerprint")
        << "\"$P\" --qr ' 00a0B0F1' --base-url https://intranet.invalid/d.html | head -n 1" << QByteArray()
        << "^https://intranet\\.invalid/d\\.html#code=00a0B0F1&table=[0-9a-f]{12}\n$" << noOutput << 0;
    // A short code is padded to eight digits.
    QTest::newRow("--qr of a short code links to all 8 digits")
        << "\"$P\" --qr ab --base-url http://a.invalid/ | head -n 1" << QByteArray()
        << "^http://a\\.invalid/#code=000000ab&table=[0-9a-f]{12}\n$" << noOutput << 0;
    // Exporting the texts as a table and linking with that table gives the same link. So the
    // fingerprint depends on the texts, not on the file they came from.
    QTest::newRow("a link made with the texts file fits a page made from its table")
        << "\"$P\" --table > t.csv && a=$(\"$P\" --qr 1 --base-url http://a.invalid/ | head -n 1)"
           " && b=$(\"$P\" --qr 1 --base-url http://a.invalid/ --texts t.csv | head -n 1) && [ \"$a\" = "
           "\"$b\" ]"
           " && echo same"
        << QByteArray() << exactly("same\n") << noOutput << 0;
    QTest::newRow("--qr of an invalid code")
        << "\"$P\" --qr 0000G000 --base-url https://a.invalid/" << QByteArray() << noOutput
        << exactly("qort5-decoder: \"$0000G000\" is an invalid integer\n") << 1;
    QTest::newRow("--qr needs a page")
        << "\"$P\" --qr 1" << QByteArray() << noOutput
        << usage("--qr needs --base-url URL, or --export-html FILE for a page to link to.") << 2;
    // javascript:, ftp:, an address already holding '#', and one with a blank are all refused with
    // the same message; the quotes keep each one a single argument.
    for (const char *address :
        {"'javascript:alert(1)'", "https://a.invalid/#x", "'https://a.invalid/ b'", "ftp://a"}) {
        QTest::addRow("--base-url %s refused", address)
            << QStringLiteral("\"$P\" --qr 1 --base-url %1").arg(address) << QByteArray() << noOutput
            << usage("--base-url takes an http:, https: or file: address without '#', blanks or control "
                     "characters.")
            << 2;
    }
    QTest::newRow("--base-url without --qr")
        << "\"$P\" --export-html - --base-url https://a.invalid/" << QByteArray() << noOutput
        << usage("--base-url works only with --qr.") << 2;
    QTest::newRow("--qr-png without --qr") << "\"$P\" --export-html - --qr-png q.png" << QByteArray()
                                           << noOutput << usage("--qr-png works only with --qr.") << 2;
    QTest::newRow("--export-html with --json")
        << "\"$P\" --export-html - --json" << QByteArray() << noOutput
        << usage("--json goes with neither --export-html nor --qr.") << 2;
    QTest::newRow("--export-html with a code")
        << "\"$P\" --export-html - 12" << QByteArray() << noOutput
        << usage("--export-html and --qr take no other CODE or FILE.") << 2;
    // A page written to standard output has no address to link to.
    QTest::newRow("--qr to a page on standard output")
        << "\"$P\" --qr 1 --export-html -" << QByteArray() << noOutput
        << usage("--qr cannot link to a page written to standard output.") << 2;
}

void TestCommandLine::runs()
{
    QFETCH(QString, shellLine);
    QFETCH(QByteArray, input);
    QFETCH(QString, out);
    QFETCH(QString, err);
    QFETCH(int, status);

    const Result result = run(shellLine, input);
    // Latin-1, so that every byte is compared as it came.
    const auto matches = [](const QString &pattern, const QByteArray &text) {
        // Each byte is read as one Latin-1 character, as exactly() builds the patterns, so UTF-8
        // output is matched byte for byte.
        return QRegularExpression(pattern).match(QString::fromLatin1(text)).hasMatch();
    };
    // On a mismatch the message shows what the program actually wrote.
    QVERIFY2(matches(out, result.out), result.out.constData());
    QVERIFY2(matches(err, result.err), result.err.constData());
    QCOMPARE(result.status, status);
}

// Checks that every --json line parses on its own as one object with the expected fields.
void TestCommandLine::jsonLinesReadBack()
{
    // Standard input comes first, then the argument after it. The objects are for 0000G000, a lone
    // quote, 3 and 10 from the input, then 00000004.
    const Result result = run("\"$P\" --decode --json - 00000004", "0000G000\n\"\n3\n10\n");
    QCOMPARE(result.status, 1);
    QCOMPARE(result.err, QByteArray());
    const QList<QByteArray> lines = result.out.split('\n');
    QCOMPARE(lines.size(), 6); // five objects and the final line end
    QCOMPARE(lines.last(), QByteArray());
    QList<QJsonObject> objects;
    for (const QByteArray &line : lines.first(5)) {
        // Parsing each line alone checks that every object fits on one line.
        QJsonParseError error{};
        objects << QJsonDocument::fromJson(line, &error).object();
        QVERIFY2(error.error == QJsonParseError::NoError, line.constData());
    }
    QCOMPARE(
        objects[0], (QJsonObject{{"input", "0000G000"}, {"error", "\"$0000G000\" is an invalid integer"}}));
    // The quote from the input stays inside the message, which JSON escapes.
    QCOMPARE(objects[1], (QJsonObject{{"input", "\""}, {"error", "\"$\"\" is an invalid integer"}}));
    QCOMPARE(objects[2]["code"], QJsonValue("00000003"));
    QCOMPARE(objects[2]["active"].toArray().at(1).toObject(),
        (QJsonObject{{"bit", 1}, {"mask", "0x00000002"}, {"text", "Fan stall"}}));
    // Bit 4's text parses back to the same control characters.
    QCOMPARE(objects[3]["active"].toArray().at(0).toObject()["text"],
        QJsonValue(QStringLiteral("\u001b]0;owned\u0007\u001b[2J\u009b5")));
    QCOMPARE(objects[4]["active"].toArray().at(0).toObject()["text"],
        QJsonValue(QStringLiteral("Surchauff\u00e9 \u20ac")));
}

void TestCommandLine::tableReadsBack_data()
{
    // Empty means the texts beside the program are used.
    QTest::addColumn<QString>("texts"); // --texts and its file, or none
    QTest::newRow("beside: mnemonic, Windows-1252, controls, short") << QString();
    QTest::newRow("quotes, separators, line ends, empty lines") << "--texts quoted.dat";
    QTest::newRow("a table") << "--texts table.CSV";
    QTest::newRow("a table, written with ';'") << "--texts table.CSV --separator ';'";
}

void TestCommandLine::tableReadsBack()
{
    QFETCH(QString, texts);
    // Quotes, each kind of separator, a lone quote, blank lines, && and an escape sequence must
    // each survive being written as CSV and read back.
    QVERIFY(writeFile(dir_.filePath("quoted.dat"), "say \"hi\"\r\na,b;c\td\n\n\"\n, \n&&\x1b[2J\n"));
    // Each bit's part of a report is the same in every code, so that all
    // 32 bits, and none, stand for every code.
    const QString decodeAll = QStringLiteral(" --decode 0 FFFFFFFF && \"$P\" --decode --json FFFFFFFF 0");
    // The direct run drops --separator, which only goes with --table. section() keeps what comes
    // before it, or all of texts when it is absent.
    const Result direct = run("\"$P\" " + texts.section(QStringLiteral(" --separator"), 0, 0) + decodeAll);
    // --table writes the texts in use to back.csv, and then the same decodes read it back through
    // --texts.
    const Result readBack =
        run("\"$P\" --table " + texts + " > back.csv && \"$P\" --texts back.csv" + decodeAll);
    QCOMPARE(readBack.status, 0);
    QCOMPARE(readBack.err, QByteArray());
    // Identical output for all 32 bits means the table kept every text and column the decode
    // shows.
    QCOMPARE(readBack.out, direct.out);
    // At least one bit has no text, so untexted bits survive the round trip too.
    QVERIFY(direct.out.contains("(no text)"));
}

// Checks that the program finds its texts and its window module beside itself even when its
// folder's name is not UTF-8.
void TestCommandLine::findsTextsBesideItInAnyFolder()
{
    // A folder name in Latin-1, as old archives and USB sticks bring: no
    // QString can name it, so it is made and entered as bytes.
    const std::filesystem::path folder = QFile::encodeName(dir_.path()).toStdString() + "/caf\xe9";
    std::filesystem::create_directory(folder);
    // QTemporaryDir could not name it to remove it either.
    const auto removeFolder = qScopeGuard([&folder] { std::filesystem::remove_all(folder); });
    // Overwriting keeps the copy from failing if the folder is left over from an earlier run.
    std::filesystem::copy_file(QFile::encodeName(program_).toStdString(), folder / "qort5-decoder",
        std::filesystem::copy_options::overwrite_existing);
    std::ofstream(folder / "Qort5_Error.dat", std::ios::binary) << "Beside me\n";

    // caf? matches the folder by glob, so the shell line needs no Latin-1 byte.
    const Result result = run("cd caf?/ && ./qort5-decoder --decode 1");
    QCOMPARE(result.err, QByteArray());
    QCOMPARE(result.out, QByteArray("00000001\n0 0x00000001 Beside me\n"));

    // The window is looked for there too; without it, the program says so,
    // with the folder's name escaped as every message shows what it echoes.
    const Result window = run("cd caf?/ && ./qort5-decoder");
    QCOMPARE(window.status, 2);
    QVERIFY2(window.err.startsWith("qort5-decoder: cannot open a window: ")
            && window.err.contains("/caf\\xe9/window/qort5-window.so: cannot open shared object file"),
        window.err.constData());
}

void TestCommandLine::refusesAModuleNotBuiltWithIt_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QByteArray>("module"); // the file's bytes; none for a FIFO
    QTest::addColumn<QString>("reason"); // after the module's path, as it is shown

    // Reads the whole file, or gives an empty array if it cannot be opened.
    const auto bytesOf = [](const QString &path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    const QByteArray own = bytesOf(QStringLiteral(QORT5_WINDOW_MODULE));
    // The reason expected for every row whose file is a shared object but not this build's module.
    const QString notOwn = QStringLiteral(": not the window module built with this program");
    QTest::newRow("another program's entry, with another signature")
        << "foreign" << bytesOf(QStringLiteral(QORT5_ANOTHER_SIGNATURE)) << notOwn;
    QTest::newRow("a constructor, which must not run")
        << "constructor" << bytesOf(QStringLiteral(QORT5_CONSTRUCTOR)) << notOwn;
    QTest::newRow("the window's own parts, linked again with one string changed")
        << "rebuilt" << bytesOf(QStringLiteral(QORT5_REBUILT)) << notOwn;
    QTest::newRow("the build ID copied, data for the entry")
        << "forged" << bytesOf(QStringLiteral(QORT5_ENTRY_AS_DATA)) << notOwn;
    // A null array asks for a FIFO, which must be refused without being opened, since opening it
    // would block.
    QTest::newRow("a FIFO, not opened") << "fifo" << QByteArray() << QStringLiteral(": not a regular file");
    // QByteArray("") is empty but not null, so an empty file is written rather than a FIFO.
    QTest::newRow("an empty file") << "empty" << QByteArray("") << QStringLiteral(": file too short");
    // Past its header, a cut file's segments lie beyond its end.
    QTest::newRow("a file cut short")
        << "cut" << own.first(100000) << QStringLiteral(": the file is cut short");
    // Cut inside its header, the file may be refused for any reason.
    QTest::newRow("a file cut in its header") << "header" << own.first(100) << QStringLiteral(": .+");
    QByteArray otherMachine = own;
    // XOR with 0x7f changes that byte's value while the rest stays the program's own module.
    otherMachine[18] = char(otherMachine.at(18) ^ 0x7f); // e_machine
    QTest::newRow("a module for another kind of processor")
        << "machine" << otherMachine << QStringLiteral(": built for another kind of processor");
    // Padded with '#' to 100 bytes, so the file is long enough to have a header, and it fails as
    // not ELF.
    QTest::newRow("a text") << "text" << QByteArray("#!/bin/sh\n").leftJustified(100, '#')
                            << QStringLiteral(": invalid ELF header");
    // The path in the message is expected with ESC shown as \x1b.
    QTest::newRow("in a folder named with an escape sequence")
        << "\x1b[2J" << bytesOf(QStringLiteral(QORT5_REBUILT)) << notOwn;
}

// Places a module where the program looks for it and expects the window mode to refuse it, with
// the row's reason and status 2.
void TestCommandLine::refusesAModuleNotBuiltWithIt()
{
    QFETCH(QString, folder);
    QFETCH(QByteArray, module);
    QFETCH(QString, reason);
    QFile ownModule(QStringLiteral(QORT5_WINDOW_MODULE));
    QVERIFY(ownModule.open(QIODevice::ReadOnly));
    // A row must not carry the real module, which would load.
    QVERIFY(module != ownModule.readAll());

    const QString path = dir_.filePath(folder);
    QVERIFY(QDir().mkpath(path + "/window"));
    // QFile::copy does not overwrite, so a copy left by an earlier run of the row is accepted.
    QVERIFY(QFile::copy(program_, path + "/qort5-decoder") || QFile::exists(path + "/qort5-decoder"));
    const QString modulePath = path + "/window/qort5-window.so";
    // mkfifo and the write both need the old module gone.
    QFile::remove(modulePath);
    if (module.isNull())
        QCOMPARE(::mkfifo(QFile::encodeName(modulePath).constData(), 0644), 0);
    else
        QVERIFY(writeFile(modulePath, module));

    QProcess process;
    // A display to open, were the module let in.
    QProcessEnvironment environment = withoutDisplay();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(environment);
    // With no arguments the program takes the window mode, which loads the module.
    process.start(path + "/qort5-decoder", {});
    QVERIFY(process.waitForStarted());
    // Finishing within ten seconds shows the FIFO was not opened, since opening it would block.
    QVERIFY(process.waitForFinished(10000));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    // Status 2 means no window was opened, though the offscreen platform would allow one.
    QCOMPARE(process.exitCode(), 2);
    QByteArray shownPath = QFile::encodeName(path + "/window/qort5-window.so");
    shownPath.replace("\x1b", "\\x1b");
    // The fixed part is escaped, while the reason stays a pattern, so ": .+" accepts any reason.
    const QString expected = "^"
        + QRegularExpression::escape("qort5-decoder: cannot open a window: " + shownPath) + reason + "\n$";
    const QByteArray err = process.readAllStandardError();
    QVERIFY2(QRegularExpression(expected).match(QString::fromLatin1(err)).hasMatch(), err.constData());
}

void TestCommandLine::answersEachLineOfAPipeAtOnce_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArrayList>("lines");
    QTest::addColumn<QByteArrayList>("answers");
    // answers[i] is what must appear after lines[i] is written; status is the exit code once the
    // input ends.
    QTest::addColumn<int>("status");
    QTest::newRow("--decode -") << QStringList{"--decode", "-"} << QByteArrayList{"1", "G", "0"}
                                << QByteArrayList{"00000001\n0 0x00000001 Power low\n",
                                       "qort5-decoder: line 2: \"$G\" is an invalid integer\n",
                                       "00000000\nNo active errors\n"}
                                << 1;
    // The second 3 changes nothing, so its answer is empty.
    QTest::newRow("--decode --changes -")
        << QStringList{"--decode", "--changes", "-"} << QByteArrayList{"1", "3", "3", "2"}
        << QByteArrayList{"00000001\n+ 0 0x00000001 Power low\n", "00000003\n+ 1 0x00000002 Fan stall\n", "",
               "00000002\n- 0 0x00000001 Power low\n"}
        << 0;
    QTest::newRow("--scan") << QStringList{"--scan"}
                            << QByteArrayList{"at 00000001", "no code", "0x00000002 at end"}
                            << QByteArrayList{"at 00000001 [1 active: Power low]\n", "no code\n",
                                   "0x00000002 [1 active: Fan stall] at end\n"}
                            << 0;
    // A line without a code gives no object, and the next line is still numbered 2.
    QTest::newRow("--scan --json")
        << QStringList{"--scan", "--json"} << QByteArrayList{"no code", "x 00000000"}
        << QByteArrayList{"",
               "{\"line\":2,\"text\":\"x "
               "00000000\",\"codes\":[{\"at\":3,\"code\":\"00000000\",\"active\":[]}]}\n"}
        << 0;
}

// Checks that each answer arrives while the input is still open, so the program does not hold its
// output back until the end.
void TestCommandLine::answersEachLineOfAPipeAtOnce()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArrayList, lines);
    QFETCH(QByteArrayList, answers);
    QFETCH(int, status);
    QProcess process;
    process.setProcessEnvironment(withoutDisplay());
    process.setWorkingDirectory(dir_.path());
    // Messages on standard error are merged in, so they count, in order, as that line's answer.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program_, arguments);
    QVERIFY(process.waitForStarted());
    // Each answer arrives while the input is still open, before the next line;
    // a line with nothing to say is followed by the next one's answer alone.
    for (qsizetype i = 0; i < lines.size(); ++i) {
        process.write(lines[i] + '\n');
        QByteArray shown;
        // Reads until as many bytes as expected have arrived; any extra bytes read with them make
        // the comparison fail.
        while (shown.size() < answers[i].size()) {
            QVERIFY2(process.waitForReadyRead(10000), "no answer while the input stays open");
            shown += process.readAll();
        }
        QCOMPARE(shown, answers[i]);
    }
    process.closeWriteChannel();
    QVERIFY(process.waitForFinished(10000));
    // Nothing is left to read once the input ends, since every answer came earlier.
    QCOMPARE(process.readAll(), QByteArray());
    QCOMPARE(process.exitCode(), status);
}

// Runs --decode - with all three streams on a pseudo-terminal, typing one line at a time and
// reading what the screen shows.
void TestCommandLine::answersEachLineOnATerminal()
{
    // O_NOCTTY keeps the test from taking the terminal as its own; O_CLOEXEC keeps the controller
    // out of the executed program.
    const int controller = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    QVERIFY(controller >= 0);
    const auto closeController = qScopeGuard([controller] { ::close(controller); });
    QVERIFY(::grantpt(controller) == 0 && ::unlockpt(controller) == 0);
    const QByteArray terminalName = ::ptsname(controller);
    // Computed before fork, so between fork and exec the child makes only plain system calls.
    const QByteArray programPath = QFile::encodeName(program_);
    const QByteArray folder = QFile::encodeName(dir_.path());

    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        // The program's three standard streams on the terminal, as in a shell.
        ::setsid();
        const int terminal = ::open(terminalName.constData(), O_RDWR);
        // 127 if the terminal or the folder cannot be had, the same status a failed exec gives.
        if (terminal < 0 || ::chdir(folder.constData()) != 0)
            ::_exit(127);
        // All three streams go to the terminal, so the program sees a terminal on its output, not
        // only on its input.
        for (int fd = 0; fd < 3; ++fd)
            ::dup2(terminal, fd);
        ::unsetenv("DISPLAY");
        ::unsetenv("WAYLAND_DISPLAY");
        ::unsetenv("QT_QPA_PLATFORM");
        ::execl(programPath.constData(), "qort5-decoder", "--decode", "-", static_cast<char *>(nullptr));
        ::_exit(127);
    }
    // Kills and reaps the child however the test ends, so no program is left running after a
    // failed check.
    const auto reap = qScopeGuard([child] {
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
    });

    // Reads what the terminal shows (its own echo of the typing included)
    // until it holds expected.
    QByteArray screen;
    // Collects everything into screen, echo included, and searches all of it, so a later check
    // also sees earlier output. It gives up at the deadline, or when read returns nothing or
    // fails.
    const auto shows = [&screen, controller](const QByteArray &expected) {
        QDeadlineTimer deadline(10000);
        while (!screen.contains(expected)) {
            pollfd request{controller, POLLIN, 0};
            if (::poll(&request, 1, int(deadline.remainingTime())) <= 0)
                return false;
            char buffer[4096];
            const ssize_t count = ::read(controller, buffer, sizeof buffer);
            if (count <= 0)
                return false;
            screen.append(buffer, count);
        }
        return true;
    };
    // Writing to the controller is typing at the terminal; it returns true only if every byte went
    // through.
    const auto type = [controller](const QByteArray &keys) {
        return ::write(controller, keys.constData(), std::size_t(keys.size())) == keys.size();
    };

    QVERIFY(type("1\n"));
    // The terminal turns each \n the program writes into \r\n.
    QVERIFY2(shows("00000001\r\n0 0x00000001 Power low\r\n"), screen.constData());
    // On a terminal, a text's control characters are shown, not obeyed.
    QVERIFY(type("10\n"));
    QVERIFY2(shows("00000010\r\n4 0x00000010 \\x1b]0;owned\\x07\\x1b[2J\\u009b5\r\n"), screen.constData());
    QVERIFY(type("\x1b[2J\n"));
    // The terminal echoes the typed line raw, but the message shows it escaped.
    QVERIFY2(shows("qort5-decoder: line 3: \"$\\x1b[2J\" is an invalid integer\r\n"), screen.constData());
    // Only the echo holds the raw sequence, followed by its line end, so no raw copy may stand
    // where the message quotes the input.
    QVERIFY(!screen.contains("\x1b[2J\" is"));
    QVERIFY(type("\x04")); // Ctrl+D: the end of the input
    int status = 0;
    pid_t done = 0;
    // Reaped once: the condition is evaluated again after it holds.
    QTRY_VERIFY_WITH_TIMEOUT(done != 0 || (done = ::waitpid(child, &status, WNOHANG)) != 0, 10000);
    QCOMPARE(done, child);
    QVERIFY(WIFEXITED(status));
    QCOMPARE(WEXITSTATUS(status), 1);
}

// Checks that output written into a non-blocking pipe that is read slowly arrives complete, byte
// for byte equal to what the program writes into a file.
void TestCommandLine::waitsForANonBlockingOutput()
{
    // What it writes into a file, to compare with.
    const Result expected = run("yes ffffffff | head -n 4000 > codes && \"$P\" --decode - < codes");
    QCOMPARE(expected.status, 0);
    QVERIFY(expected.out.size() > 2 * 1024 * 1024); // more than the pipe holds, grown to 1 MiB

    // A pipe handed over non-blocking, as Node.js hands its children one.
    int ends[2];
    QVERIFY(::pipe(ends) == 0);
    // With O_NONBLOCK on the write end, a write into the full pipe fails with EAGAIN instead of
    // waiting, so the program has to wait by itself.
    QVERIFY(::fcntl(ends[1], F_SETFL, O_NONBLOCK) == 0);
    const QByteArray programPath = QFile::encodeName(program_);
    const QByteArray folder = QFile::encodeName(dir_.path());
    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        // The codes file made by the first run becomes standard input.
        const int codes = ::open((folder + "/codes").constData(), O_RDONLY);
        if (codes < 0 || ::dup2(codes, 0) < 0 || ::dup2(ends[1], 1) < 0)
            ::_exit(127);
        ::close(ends[0]);
        ::execl(programPath.constData(), "qort5-decoder", "--decode", "-", static_cast<char *>(nullptr));
        ::_exit(127);
    }
    ::close(ends[1]);
    // The read end is closed here too, so the guard leaves no descriptor open after a failed
    // check.
    const auto reap = qScopeGuard([child, &ends] {
        ::close(ends[0]);
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
    });
    // A slow reader: the first read comes once the pipe is full, at the
    // size the program may have grown it to.
    int held = 0;
    // Waits until the bytes waiting equal the pipe's capacity, so the program has met a full pipe
    // at least once before anything is read.
    QTRY_VERIFY_WITH_TIMEOUT(
        ::ioctl(ends[0], FIONREAD, &held) == 0 && held > 0 && held == ::fcntl(ends[0], F_GETPIPE_SZ), 10000);
    QByteArray out;
    char buffer[65536];
    // Reads until end of file, which comes once the child exits, since the parent has closed its
    // own write end.
    for (ssize_t count = 0; (count = ::read(ends[0], buffer, sizeof buffer)) > 0;)
        out.append(buffer, count);
    int status = 0;
    QCOMPARE(::waitpid(child, &status, 0), child);
    QVERIFY(WIFEXITED(status));
    QCOMPARE(WEXITSTATUS(status), 0);
    // Same size and same bytes as the file run: waiting on the full pipe lost nothing.
    QCOMPARE(out.size(), expected.out.size());
    QVERIFY(out == expected.out);
}

// The GUI-less main, so the test itself needs no display, just like the program's terminal mode.
QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_command_line.moc"
