// The terminal mode's engine in process: codes in, reports and messages out,
// through real file descriptors.
#include "byte_streams.h"
#include "code_pattern.h"
#include "error_report.h"
#include "log_scanner.h"
#include "report_writer.h"

#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTest>

#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <vector>

// Registers the Outcome enum with Qt's meta-type system, so QTest::addColumn and QFETCH can carry
// it as a column of data rows.
Q_DECLARE_METATYPE(ReportWriter::Outcome)

namespace {

// Texts for bits 0 to 2, with every higher bit having none. The rows show "(no text)" for such
// bits and "Fan stall" for bit 1, so the '&' is dropped. Bit 2 holds control bytes so that
// terminal-safe escaping can be checked against raw output.
const std::vector<std::string> TEXTS = {"Power low", "Fan &stall", "Bell\x07 \x1b]0;title\x07 \xc2\x9b"};

// The length is passed explicitly so every byte is copied, a zero byte included, instead of
// stopping at the first NUL.
QByteArray bytes(const std::string &text)
{
    return {text.data(), qsizetype(text.size())};
}

// A non-owning view over the array's bytes: it stays valid only while that QByteArray lives and is
// not changed.
std::string_view view(const QByteArray &text)
{
    return {text.constData(), std::size_t(text.size())};
}

// Reads a descriptor's whole content from its start. The QTemporaryFile handles used here are
// opened for reading and writing, so the same descriptor serves for both.
QByteArray readBack(int fd)
{
    QByteArray all;
    ::lseek(fd, 0, SEEK_SET);
    char buffer[4096];
    // Stops at end of file (0) or on an error (-1). A read error therefore yields whatever was
    // read so far, and nothing reports it.
    for (ssize_t count = 0; (count = ::read(fd, buffer, sizeof buffer)) > 0;)
        all.append(buffer, count);
    return all;
}

// A function-local static built on first use and shared by the tests that need plain, not
// terminal-safe, output.
const ReportFormatter &plainFormatter()
{
    static const ReportFormatter formatter(TEXTS, plainOutput(), false);
    return formatter;
}

struct Run {
    QByteArray out;
    QByteArray err;
    // Defaults to RunFailed, so if decode returns early because a temporary file did not open, the
    // run fails every row that expects any other outcome.
    ReportWriter::Outcome outcome = ReportWriter::Outcome::RunFailed;
};

// Feeds the stream in pieces of pieceBytes (0: all at once).
Run decode(const QByteArray &stream, const OutputFormat &format, bool terminalSafe, qsizetype pieceBytes)
{
    // Files on disk give real descriptors, so the writer's output and messages go through write(2)
    // as they would on a terminal run.
    QTemporaryFile outFile;
    QTemporaryFile errFile;
    if (!outFile.open() || !errFile.open())
        return {};
    OutputStream output(outFile.handle());
    // No output stream is passed here, unlike messagesKeepTheirPlace, because messages go to a
    // file of their own.
    MessageStream messages(errFile.handle(), "prog", nullptr);
    const ReportFormatter formatter(TEXTS, format, terminalSafe);
    ReportWriter writer(formatter, output, messages);
    // Piece size, never zero. For example, a 10-byte stream with pieceBytes 7 is fed as bytes 0 to
    // 6, then 7 to 9, since mid clips at the end.
    const qsizetype step = pieceBytes > 0 ? pieceBytes : qMax<qsizetype>(stream.size(), 1);
    for (qsizetype at = 0; at < stream.size(); at += step)
        writer.feed(view(stream.mid(at, step)));
    // Lets a last line without a line end still be decoded. The first decodesLines row ends in "0
    // " with no newline and still expects the "00000000" report.
    writer.endStream();
    Run run;
    // The files are read only after finish, which is where pending output is written. closedOutput
    // shows a write error surfacing only at that call.
    run.outcome = writer.finish();
    run.out = readBack(outFile.handle());
    run.err = readBack(errFile.handle());
    return run;
}

// A stream through --changes (decode) or --scan, whole and byte by byte.
struct Mode {
    // Selects LogScanner rather than ReportWriter to receive the stream.
    bool scan = false;
    bool json = false;
    // Passed to both the writer and the scanner, so that only raised and cleared bits are
    // reported.
    bool changes = false;
    bool terminalSafe = false;
    // Empty means no pattern is compiled and the scanner gets nullptr.
    QByteArray pattern = {};
    // Empty means nullptr. When set, its group names the unit whose changes a line's codes are
    // compared with.
    QByteArray unitPattern = {};
};

Run runMode(const QByteArray &stream, const Mode &mode, qsizetype pieceBytes)
{
    std::string out;
    std::string err;
    // Writes into std::string sinks rather than files, so the scanning rows need no descriptors.
    OutputStream output(out);
    MessageStream messages(err, "prog");
    const ReportFormatter formatter(TEXTS, mode.json ? jsonOutput() : plainOutput(), mode.terminalSafe);
    std::string error;
    // Both patterns share one error string. A pattern that fails to compile leaves a null pointer,
    // just as an empty one does.
    const std::unique_ptr<CodePattern> pattern =
        mode.pattern.isEmpty() ? nullptr : CodePattern::compile(view(mode.pattern), error);
    const std::unique_ptr<CodePattern> unitPattern =
        mode.unitPattern.isEmpty() ? nullptr : CodePattern::compile(view(mode.unitPattern), error);
    // Both engines are built on every run, though the loop below feeds only the one that mode.scan
    // selects.
    ReportWriter writer(formatter, output, messages, mode.changes);
    LogScanner scanner(formatter, output, messages, mode.changes, pattern.get(), unitPattern.get());
    const qsizetype step = pieceBytes > 0 ? pieceBytes : qMax<qsizetype>(stream.size(), 1);
    for (qsizetype at = 0; at < stream.size(); at += step) {
        // substr clips at the end of the stream, so a last piece shorter than step is passed as it
        // is.
        const std::string_view piece = view(stream).substr(std::size_t(at), std::size_t(step));
        mode.scan ? scanner.feed(piece) : writer.feed(piece);
    }
    Run run;
    // endStream before finish, in the same order as in decode, so a last line without a line end
    // is still handled.
    if (mode.scan) {
        scanner.endStream();
        run.outcome = scanner.finish();
    } else {
        writer.endStream();
        run.outcome = writer.finish();
    }
    run.out = bytes(out);
    run.err = bytes(err);
    return run;
}

} // namespace

// Declared after the anonymous namespace, where Mode is complete, so addColumn<Mode> and QFETCH
// can hold it.
Q_DECLARE_METATYPE(Mode)

class TestReportWriter : public QObject {
    Q_OBJECT

private slots:
    // QtTest runs each private slot as a test. A slot named X_data adds rows, and X then runs once
    // for each row.
    void decodesLines_data();
    void decodesLines();
    void reportsChangesAndScansLogs_data();
    void reportsChangesAndScansLogs();
    void jsonLinesOnlyWhenOneObject_data();
    void jsonLinesOnlyWhenOneObject();
    void refusesBadPatterns_data();
    void refusesBadPatterns();
    void tableDetailsOnATerminal();
    void longDetailsAsTheReportHasThem();
    void plainReportIsTheWindowsReport_data();
    void plainReportIsTheWindowsReport();
    void messagesKeepTheirPlace();
    void failedWriteEndsTheRun();
    void closedOutput();
    void readErrorEndsTheRun();
};

void TestReportWriter::decodesLines_data()
{
    QTest::addColumn<QByteArray>("stream");
    QTest::addColumn<bool>("json");
    QTest::addColumn<bool>("terminalSafe");
    QTest::addColumn<QByteArray>("out");
    QTest::addColumn<QByteArray>("err");
    QTest::addColumn<ReportWriter::Outcome>("outcome");

    using Outcome = ReportWriter::Outcome;
    // Expected report for code 1: the code padded to eight digits, then one line per active bit
    // giving the bit number, its mask and its text.
    const QByteArray one = "00000001\n0 0x00000001 Power low\n";
    const QByteArray none = "00000000\nNo active errors\n";

    // Blanks and tabs around a code are trimmed, and CR LF ends a line. The last line, "0 ", has
    // no line end yet is still decoded.
    QTest::newRow("blanks and tabs around a code")
        << QByteArray(" \t1\t \r\n0 ") << false << false << one + none << QByteArray() << Outcome::AllDecoded;
    QTest::newRow("a line of blanks is skipped, but counted")
        << QByteArray("1\n \t \n\nG") << false << false << one
        << QByteArray("prog: line 4: \"$G\" is an invalid integer\n") << Outcome::SomeUndecodable;
    // A blank inside a code makes the whole line invalid. Neither "1" nor "2" is decoded on its
    // own.
    QTest::newRow("a blank inside a code")
        << QByteArray("1 2\n") << false << false << QByteArray()
        << QByteArray("prog: line 1: \"$1 2\" is an invalid integer\n") << Outcome::SomeUndecodable;
    // "aB" is 0xAB = 128+32+8+2+1, so bits 0, 1, 3, 5 and 7 are active. The digits keep their case
    // when padded.
    QTest::newRow("case kept, short codes padded") << QByteArray("aB\n") << false << false
                                                   << QByteArray("000000aB\n")
            + "0 0x00000001 Power low\n"
              "1 0x00000002 Fan stall\n"
              "3 0x00000008 (no text)\n5 0x00000020 (no text)\n7 0x00000080 (no text)\n"
                                                   << QByteArray() << Outcome::AllDecoded;
    // Eight digits at most, even when the extra digit is a leading zero.
    QTest::newRow("nine digits") << QByteArray("000000001") << false << false << QByteArray()
                                 << QByteArray("prog: line 1: \"$000000001\" is an invalid integer\n")
                                 << Outcome::SomeUndecodable;
    // A UTF-8 byte order mark at the very start of the stream is dropped before decoding.
    QTest::newRow("UTF-8 byte order mark at the start") << QByteArray(
        "\xef\xbb\xbf"
        "1") << false << false << one << QByteArray() << Outcome::AllDecoded;
    QTest::newRow("byte order mark later is no mark") << QByteArray("0\n\xef\xbb\xbf"
                                                                    "1")
                                                      << false << false << none
                                                      << QByteArray("prog: line 2: \"$\\ufeff1\" is an invalid integer\n")
                                                      << Outcome::SomeUndecodable;
    // Only the first two bytes of a mark, then the stream ends. They are treated as line content
    // and echoed as \xef\xbb.
    QTest::newRow("the start of a mark is given back")
        << QByteArray("\xef\xbb") << false << false << QByteArray()
        << QByteArray("prog: line 1: \"$\\xef\\xbb\" is an invalid integer\n") << Outcome::SomeUndecodable;
    // Control bytes in the echoed input are escaped in messages even when terminalSafe is false.
    QTest::newRow("messages show control characters escaped")
        << QByteArray("\x1b[2J\x07\x7f") << false << false << QByteArray()
        << QByteArray("prog: line 1: \"$\\x1b[2J\\x07\\x7f\" is an invalid integer\n")
        << Outcome::SomeUndecodable;
    // With terminalSafe off, the definition text's control bytes reach the output unchanged.
    QTest::newRow("texts as they are, off a terminal")
        << QByteArray("4") << false << false
        << QByteArray("00000004\n2 0x00000004 Bell\x07 \x1b]0;title\x07 \xc2\x9b\n") << QByteArray()
        << Outcome::AllDecoded;
    QTest::newRow("texts escaped for a terminal")
        << QByteArray("4") << false << true
        << QByteArray("00000004\n2 0x00000004 Bell\\x07 \\x1b]0;title\\x07 \\u009b\n") << QByteArray()
        << Outcome::AllDecoded;
    // The echo is cut at 1024 bytes of input followed by "...". The next line, "1", is still
    // decoded.
    QTest::newRow("a long line keeps memory flat, fails and is echoed shortened")
        << QByteArray(5000, 'x') + "\n1" << false << false << one
        << "prog: line 1: \"$" + QByteArray(1024, 'x') + "...\" is an invalid integer\n"
        << Outcome::SomeUndecodable;
    // The code on the first line ends at byte 1030, past the 1024-byte echo length, and is still
    // found. The second line's 2000 tabs are skipped the same way.
    QTest::newRow("blanks before a code past the echo's length")
        << QByteArray(1022, ' ') + "00000001\n" + QByteArray(2000, '\t') + "1" << false << false << one + one
        << QByteArray() << Outcome::AllDecoded;
    QTest::newRow("a code far into a line, blanks after it")
        << QByteArray(1020, ' ') + "1" + QByteArray(3000, ' ') << false << false << one << QByteArray()
        << Outcome::AllDecoded;
    // The echo holds "1" plus 1023 blanks, which is 1024 bytes, before "...". The "G" 1101 bytes
    // in is not shown.
    QTest::newRow("a code and a letter far apart is one undecodable code")
        << "1" + QByteArray(1100, ' ') + "G" << false << false << QByteArray()
        << "prog: line 1: \"$1" + QByteArray(1023, ' ') + "...\" is an invalid integer\n"
        << Outcome::SomeUndecodable;
    // "x" plus 511 two-byte characters is 1023 bytes. A 512th character would end at byte 1025,
    // past the limit, so the cut falls back to the last whole character.
    QTest::newRow("a long echo is cut at a whole character")
        << QByteArray("x") + QString(600, QChar(0xe9)).toUtf8() << false << false << QByteArray()
        << "prog: line 1: \"$x" + QString(511, QChar(0xe9)).toUtf8() + "...\" is an invalid integer\n"
        << Outcome::SomeUndecodable;
    // In JSON the failure is written to the output as its own object, and the error stream stays
    // empty.
    QTest::newRow("JSON: a failure is only its object")
        << QByteArray("3\n0000G000\n") << true << false
        << QByteArray(R"({"code":"00000003","active":[{"bit":0,"mask":"0x00000001","text":"Power low"},)"
                      R"({"bit":1,"mask":"0x00000002","text":"Fan stall"}]})"
                      "\n"
                      R"({"input":"0000G000","error":"\"$0000G000\" is an invalid integer"})"
                      "\n")
        << QByteArray() << Outcome::SomeUndecodable;
    QTest::newRow("JSON: no active errors, controls escaped")
        << QByteArray("0\n4") << true << true
        << QByteArray(
               R"({"code":"00000000","active":[]})"
               "\n"
               R"({"code":"00000004","active":[{"bit":2,"mask":"0x00000004","text":"Bell\u0007 \u001b]0;title\u0007 \u009b"}]})"
               "\n")
        << QByteArray() << Outcome::AllDecoded;
}

void TestReportWriter::decodesLines()
{
    QFETCH(QByteArray, stream);
    QFETCH(bool, json);
    QFETCH(bool, terminalSafe);
    QFETCH(QByteArray, out);
    QFETCH(QByteArray, err);
    QFETCH(ReportWriter::Outcome, outcome);

    const OutputFormat &format = json ? jsonOutput() : plainOutput();
    // Whole, and byte by byte as a slow pipe brings it: the same.
    for (const qsizetype pieceBytes : {0, 1}) {
        // A fresh writer and fresh files for each piece size, so the runs cannot affect one
        // another.
        const Run run = decode(stream, format, terminalSafe, pieceBytes);
        QCOMPARE(run.out, out);
        QCOMPARE(run.err, err);
        QCOMPARE(run.outcome, outcome);
    }
}

void TestReportWriter::reportsChangesAndScansLogs_data()
{
    QTest::addColumn<QByteArray>("stream");
    QTest::addColumn<Mode>("mode");
    QTest::addColumn<QByteArray>("out");
    QTest::addColumn<QByteArray>("err");
    QTest::addColumn<ReportWriter::Outcome>("outcome");

    using Outcome = ReportWriter::Outcome;
    // Designated initializers must follow Mode's field order. Fields left out keep their defaults.
    const Mode changes{.changes = true};
    const Mode jsonChanges{.json = true, .changes = true};
    const Mode scan{.scan = true};
    const Mode jsonScan{.scan = true, .json = true};
    const Mode scanChanges{.scan = true, .changes = true};
    const QByteArray raised0 = "+ 0 0x00000001 Power low\n";
    const QByteArray jsonBit0 = R"({"bit":0,"mask":"0x00000001","text":"Power low"})";
    const QByteArray jsonBit1 = R"({"bit":1,"mask":"0x00000002","text":"Fan stall"})";

    // Comparison starts from 00000000, so "0" prints nothing. "00000001" and " 1" equal the
    // previous code and print nothing either.
    QTest::newRow("changes: the first code against 00000000, repeats say nothing")
        << QByteArray("0\n1\n00000001\n 1\n") << changes << "00000001\n" + raised0 << QByteArray()
        << Outcome::AllDecoded;
    // From 1 to 2, bit 1 is raised and bit 0 cleared, and raised lines come before cleared ones.
    QTest::newRow("changes: raised and cleared together")
        << QByteArray("1\r\n2") << changes
        << "00000001\n" + raised0 + "00000002\n+ 1 0x00000002 Fan stall\n- 0 0x00000001 Power low\n"
        << QByteArray() << Outcome::AllDecoded;
    // "G" leaves the previous code in place, so the next "1" is a repeat and prints nothing. "3"
    // then raises only bit 1.
    QTest::newRow("changes: an undecodable code moves nothing")
        << QByteArray("1\nG\n1\n3") << changes << "00000001\n" + raised0 + "00000003\n+ 1 0x00000002 Fan stall\n"
        << QByteArray("prog: line 2: \"$G\" is an invalid integer\n") << Outcome::SomeUndecodable;
    QTest::newRow("changes: JSON")
        << QByteArray("1\nG\n\n0") << jsonChanges
        << R"({"line":1,"code":"00000001","raised":[)" + jsonBit0 + "],\"cleared\":[]}\n"
            + R"({"input":"G","error":"\"$G\" is an invalid integer"})" + "\n"
            + R"({"line":4,"code":"00000000","raised":[],"cleared":[)" + jsonBit0 + "]}\n"
        << QByteArray() << Outcome::SomeUndecodable;

    QTest::newRow("changes: repeated lines counted, however they end or are split")
        << QByteArray("1\n1\n1\r\n1\r\n2\r1\n1\n \n1\nG\n1\n3\n") << jsonChanges
        << R"({"line":1,"code":"00000001","raised":[)" + jsonBit0 + "],\"cleared\":[]}\n"
            + R"({"line":5,"code":"00000002","raised":[)" + jsonBit1 + "],\"cleared\":[" + jsonBit0 + "]}\n"
            + R"({"line":6,"code":"00000001","raised":[)" + jsonBit0 + "],\"cleared\":[" + jsonBit1 + "]}\n"
            + R"({"input":"G","error":"\"$G\" is an invalid integer"})" + "\n"
            + R"({"line":12,"code":"00000003","raised":[)" + jsonBit1 + "],\"cleared\":[]}\n"
        << QByteArray() << Outcome::SomeUndecodable;
    // The annotation goes right after the code, and the rest of the line, including its CR LF, is
    // copied. An "0x" prefix is taken as part of the code.
    QTest::newRow("scan: a code at a line's start and at its end")
        << QByteArray("00000001 x\r\ny 00000002\n0x00000000") << scan
        << QByteArray("00000001 [1 active: Power low] x\r\ny 00000002 [1 active: Fan stall]\n"
                      "0x00000000 [no active errors]")
        << QByteArray() << Outcome::AllDecoded;
    // 0x0a is bits 1 and 3, and 0x0B is bits 0, 1 and 3. A comma or period next to a code does not
    // stop it being one.
    QTest::newRow("scan: two codes in a line, a bit without text, case kept")
        << QByteArray("a=0000000a,b=0X0000000B.") << scan
        << QByteArray("a=0000000a [2 active: Fan stall; bit 3: no text],b=0X0000000B [3 active: Power low; Fan stall; bit 3: no text].")
        << QByteArray() << Outcome::AllDecoded;
    // Each candidate touches a hex digit, letter, underscore, "x" or extra digit, or is seven
    // digits long. Only the one after "é" is annotated, so a byte beyond ASCII does not count as a
    // neighbour here.
    QTest::newRow("scan: neighbours that make it no code")
        << QByteArray("deadbeefcafe a00000001 ab00000001 00000001_ _00000001 x0x00000001 0x000000011 0000G001 0000001 é00000001\n")
        << scan
        << QByteArray("deadbeefcafe a00000001 ab00000001 00000001_ _00000001 x0x00000001 0x000000011 0000G001 0000001 é00000001 [1 active: Power low]\n")
        << QByteArray() << Outcome::AllDecoded;
    QByteArray aligned;
    QByteArray alignedOut;
    // Blanks from 0 to 9 shift both codes on each line by one byte at a time.
    for (int blanks = 0; blanks < 10; ++blanks) {
        // Each place of a code's x and digits among the bytes a scan looks at first.
        aligned += QByteArray(blanks, ' ') + "0x00000002 " + QByteArray(blanks, 'g') + " 00000001\n";
        alignedOut += QByteArray(blanks, ' ') + "0x00000002 [1 active: Fan stall] " + QByteArray(blanks, 'g')
            + " 00000001 [1 active: Power low]\n";
    }
    QTest::newRow("scan: codes at every alignment") << aligned << scan << alignedOut << QByteArray()
                                                    << Outcome::AllDecoded;
    // The "m" that ends the colour sequence is skipped as part of the escape sequence, so the code
    // after it is still found.
    QTest::newRow("scan: a colour's escape sequence is no neighbour")
        << QByteArray("\x1b[1;31m00000001\x1b[0m") << scan
        << QByteArray("\x1b[1;31m00000001 [1 active: Power low]\x1b[0m") << QByteArray() << Outcome::AllDecoded;
    // The second code touches a 'y' and is left alone, even 400000 bytes into the line.
    QTest::newRow("scan: a code far into a long line")
        << QByteArray(200000, 'x') + " 00000002 " + QByteArray(200000, 'y') + "00000001\n" << scan
        << QByteArray(200000, 'x') + " 00000002 [1 active: Fan stall] " + QByteArray(200000, 'y') + "00000001\n"
        << QByteArray() << Outcome::AllDecoded;
    // In plain scanning, bytes that are not UTF-8 are copied unchanged.
    QTest::newRow("scan: a line that is not UTF-8 is copied as it came")
        << QByteArray("\xff\xfe\x80 00000001\n") << scan
        << QByteArray("\xff\xfe\x80 00000001 [1 active: Power low]\n") << QByteArray() << Outcome::AllDecoded;
    // terminalSafe escapes only the definition texts. The line's own BEL byte stays raw.
    QTest::newRow("scan: texts escaped for a terminal, the line as it came")
        << QByteArray("\x07 00000004") << Mode{.scan = true, .terminalSafe = true}
        << QByteArray("\x07 00000004 [1 active: Bell\\x07 \\x1b]0;title\\x07 \\u009b]") << QByteArray()
        << Outcome::AllDecoded;
    QTest::newRow("scan: changes only, from 00000000")
        << QByteArray("00000000 00000001\n00000001 00000003 00000002") << scanChanges
        << QByteArray("00000000 00000001 [+Power low]\n00000001 00000003 [+Fan stall] 00000002 [-Power low]")
        << QByteArray() << Outcome::AllDecoded;
    // "at" counts from 1. After \xff, a blank and "0x", the first digit is at 5, and 00000000
    // starts at 14. The BOM is dropped, the line without a code is left out, and \xff becomes
    // U+FFFD.
    QTest::newRow("scan: JSON, lines without a code left out, columns of the digits, not UTF-8 replaced")
        << QByteArray("\xef\xbb\xbfno code\n\xff 0x00000001 00000000\r\n") << jsonScan
        << R"({"line":2,"text":")" "\xef\xbf\xbd" R"( 0x00000001 00000000","codes":[{"at":5,"code":"00000001","active":[)"
            + jsonBit0 + R"(]},{"at":14,"code":"00000000","active":[]}]})" + "\n"
        << QByteArray() << Outcome::AllDecoded;
    QTest::newRow("scan: JSON changes")
        << QByteArray("00000003 00000003\n00000002") << Mode{.scan = true, .json = true, .changes = true}
        << R"({"line":1,"text":"00000003 00000003","codes":[{"at":1,"code":"00000003","raised":[)" + jsonBit0 + ","
            + jsonBit1 + "],\"cleared\":[]}]}\n"
            + R"({"line":2,"text":"00000002","codes":[{"at":1,"code":"00000002","raised":[],"cleared":[)" + jsonBit0
            + "]}]}\n"
        << QByteArray() << Outcome::AllDecoded;
    QTest::newRow("scan: --pattern's group is the code, 1 to 8 digits")
        << QByteArray("ERR 3 at 00000001\nERR XYZ\nERR 123456789\n") << Mode{.scan = true, .pattern = "ERR (\\w+)"}
        << QByteArray("ERR 3 [2 active: Power low; Fan stall] at 00000001\nERR XYZ\nERR 123456789\n")
        << QByteArray("prog: line 2: \"$XYZ\" is an invalid integer\n"
                      "prog: line 3: \"$123456789\" is an invalid integer\n")
        << Outcome::SomeUndecodable;
    QTest::newRow("scan: --pattern, lines end at a lone CR, CR LF or LF, copied as they came")
        << QByteArray("ERR=1\rERR=2\r\nERR=Z\rERR=3") << Mode{.scan = true, .pattern = "ERR=(\\w+)"}
        << QByteArray("ERR=1 [1 active: Power low]\rERR=2 [1 active: Fan stall]\r\nERR=Z\r"
                      "ERR=3 [2 active: Power low; Fan stall]")
        << QByteArray("prog: line 3: \"$Z\" is an invalid integer\n") << Outcome::SomeUndecodable;
    QTest::newRow("scan: JSON, lines counted at lone CRs")
        << QByteArray("x\r00000002\r\n\r00000001") << jsonScan
        << R"({"line":2,"text":"00000002","codes":[{"at":1,"code":"00000002","active":[)" + jsonBit1 + "]}]}\n"
            + R"({"line":4,"text":"00000001","codes":[{"at":1,"code":"00000001","active":[)" + jsonBit0 + "]}]}\n"
        << QByteArray() << Outcome::AllDecoded;
    // "at" is the first digit after the prefix: 7 for err=0x00000003, and 22 for the failing
    // "0XG", which points at the G.
    QTest::newRow("scan: --pattern's group may hold the 0x; the column is the first digit's")
        << QByteArray("err=0x00000003 err=0XG\n") << Mode{.scan = true, .json = true, .pattern = "err=(0[xX]\\w+)"}
        << R"({"line":1,"text":"err=0x00000003 err=0XG","codes":[{"at":7,"code":"00000003","active":[)" + jsonBit0
            + "," + jsonBit1 + R"(]},{"at":22,"input":"0XG","error":"\"$0XG\" is an invalid integer"}]})" + "\n"
        << QByteArray() << Outcome::SomeUndecodable;
    // The line after "u1 00000001\r" has no unit match, so it is a unit of its own starting from
    // 00000000 and raises both bits. u2 keeps its own code, so its 00000000 clears only bit 1.
    QTest::newRow("scan: changes per unit, interleaved; a line without one is a unit of its own")
        << QByteArray("u1 00000001\nu2 00000002\nu1 00000001\r00000003\nu2 00000000\n")
        << Mode{.scan = true, .changes = true, .unitPattern = "u(\\d)"}
        << QByteArray("u1 00000001 [+Power low]\nu2 00000002 [+Fan stall]\nu1 00000001\r"
                      "00000003 [+Power low; +Fan stall]\nu2 00000000 [-Fan stall]\n")
        << QByteArray() << Outcome::AllDecoded;
    // Each unit starts from 00000000, so both lines raise bit 0.
    QTest::newRow("scan: changes per unit in JSON name the unit")
        << QByteArray("u1 00000001\nu2 00000001\n") << Mode{.scan = true, .json = true, .changes = true, .unitPattern = "u(\\d)"}
        << R"({"unit":"1","line":1,"text":"u1 00000001","codes":[{"at":4,"code":"00000001","raised":[)" + jsonBit0
            + "],\"cleared\":[]}]}\n"
            + R"({"unit":"2","line":2,"text":"u2 00000001","codes":[{"at":4,"code":"00000001","raised":[)" + jsonBit0
            + "],\"cleared\":[]}]}\n"
        << QByteArray() << Outcome::AllDecoded;
    // A line that parses as one JSON object gets a "qort5" array with its annotations, and its
    // strings are left unchanged. "{}" has no code and stays as it is. The blanks and CR LF after
    // the third object are kept. "{bad 00000001}" is not JSON, so it is annotated inline.
    const QByteArray jsonLines = "{\"m\":\"00000001\"}\n{}\n{\"m\":\"x 00000002\"} \r\n{bad 00000001}\n";
    const QByteArray jsonLinesOut = "{\"m\":\"00000001\",\"qort5\":[\"00000001 [1 active: Power low]\"]}\n{}\n"
                                    "{\"m\":\"x 00000002\",\"qort5\":[\"00000002 [1 active: Fan stall]\"]} \r\n"
                                    "{bad 00000001 [1 active: Power low]}\n";
    QTest::newRow("scan: a JSON-lines log gets a key, not text inside its strings")
        << jsonLines << scan << jsonLinesOut << QByteArray() << Outcome::AllDecoded;
    QTest::newRow("scan: a JSON-lines object that holds the key gets the first name it does not hold")
        << QByteArray(R"({"qort5":2,"qort\u0035_2":[],"n":{"qort5_3":1},"c":"00000001"})" "\n") << scan
        << QByteArray(R"({"qort5":2,"qort\u0035_2":[],"n":{"qort5_3":1},"c":"00000001",)"
                      R"("qort5_3":["00000001 [1 active: Power low]"]})" "\n")
        << QByteArray() << Outcome::AllDecoded;
    QTest::newRow("scan: the same by a pattern")
        << jsonLines << Mode{.scan = true, .pattern = "(\\d{8})"} << jsonLinesOut << QByteArray() << Outcome::AllDecoded;
    // With a pattern in JSON, "at" is the column of the group: 3 for "1" and 7 for "Z".
    QTest::newRow("scan: --pattern in JSON, a failure an entry")
        << QByteArray("a=1 b=Z\n") << Mode{.scan = true, .json = true, .pattern = "=(.)"}
        << R"({"line":1,"text":"a=1 b=Z","codes":[{"at":3,"code":"00000001","active":[)" + jsonBit0
            + R"(]},{"at":7,"input":"Z","error":"\"$Z\" is an invalid integer"}]})" + "\n"
        << QByteArray() << Outcome::SomeUndecodable;
    // The message shows HELD_LINE_BYTES as 1048576. A line past the cap is copied unscanned, and
    // the next line is scanned normally.
    QTest::newRow("scan: --pattern, a line past the cap is copied unscanned and reported")
        << "ERR 1 " + QByteArray(int(LogScanner::HELD_LINE_BYTES), 'x') + "\nERR 1\n"
        << Mode{.scan = true, .pattern = "ERR (\\w)"}
        << "ERR 1 " + QByteArray(int(LogScanner::HELD_LINE_BYTES), 'x') + "\nERR 1 [1 active: Power low]\n"
        << QByteArray("prog: line 1: longer than 1048576 bytes; not scanned\n") << Outcome::SomeUndecodable;
    // The cap counts a line's bytes without its end, CR LF or LF.
    const QByteArray atCap = "ERR 1 " + QByteArray(int(LogScanner::HELD_LINE_BYTES) - 6, 'x');
    // "ERR 1 " plus HELD_LINE_BYTES - 6 bytes is exactly the cap, and the CR LF after it is not
    // counted.
    QTest::newRow("scan: --pattern, a line of the cap's length is scanned")
        << atCap + "\r\n" << Mode{.scan = true, .pattern = "ERR (\\w)"}
        << "ERR 1 [1 active: Power low] " + atCap.mid(6) + "\r\n" << QByteArray() << Outcome::AllDecoded;
    QTest::newRow("scan: --pattern, a line a byte past the cap is not")
        << atCap + "x\n" << Mode{.scan = true, .pattern = "ERR (\\w)"} << atCap + "x\n"
        << QByteArray("prog: line 1: longer than 1048576 bytes; not scanned\n") << Outcome::SomeUndecodable;
    // "00000001 " is 9 bytes, plus HELD_LINE_BYTES - 8, which is one byte past the cap. In JSON
    // the line is left out, not copied.
    QTest::newRow("scan: JSON, a line a byte past the cap is not scanned")
        << "00000001 " + QByteArray(int(LogScanner::HELD_LINE_BYTES) - 8, 'x') + "\n00000001" << jsonScan
        << R"({"line":2,"text":"00000001","codes":[{"at":1,"code":"00000001","active":[)" + jsonBit0 + "]}]}\n"
        << QByteArray("prog: line 1: longer than 1048576 bytes; not scanned\n") << Outcome::SomeUndecodable;
    // The nested quantifier over 60 'a's followed by 'b' reaches the match limit. That line is
    // copied as it came, and the next line still matches.
    QTest::newRow("scan: --pattern that gives up on a line: copied as it came, and told")
        << "ERR=1 " + QByteArray(60, 'a') + "b\nERR=2\n" << Mode{.scan = true, .pattern = "(?:a+)+c|ERR=(\\w+)"}
        << "ERR=1 " + QByteArray(60, 'a') + "b\nERR=2 [1 active: Fan stall]\n"
        << QByteArray("prog: line 1: the pattern gave up on this line (match limit)\n") << Outcome::SomeUndecodable;
    // A (*UTF) pattern is not run over a line that is not valid UTF-8. The line is reported and
    // left out of the JSON.
    QTest::newRow("scan: a (*UTF) --pattern over a line that is not UTF-8, JSON")
        << QByteArray("\xff ERR=1\nERR=2\n") << Mode{.scan = true, .json = true, .pattern = "(*UTF)ERR=(\\d+)"}
        << R"({"line":2,"text":"ERR=2","codes":[{"at":5,"code":"00000002","active":[)" + jsonBit1 + "]}]}\n"
        << QByteArray("prog: line 1: not UTF-8, which the pattern asks for\n") << Outcome::SomeUndecodable;
    // The empty lookahead match at "é" and the one at "E" both capture the same "1", which is told
    // once. Moving on advances past the whole two-byte "é" rather than into its middle.
    QTest::newRow("scan: an empty match tells its code once, and moves on by a character")
        << QByteArray("\xc3\xa9" "E1 E2\n") << Mode{.scan = true, .pattern = "(*UTF)(?=\xc3\xa9?E(\\d))"}
        << QByteArray("\xc3\xa9" "E1 [1 active: Power low] E2 [1 active: Fan stall]\n") << QByteArray()
        << Outcome::AllDecoded;
    // A lookahead at 'a', at 'b' and at 'E' would all give the same group. It is reported once, at
    // column 8, the digit.
    QTest::newRow("scan: JSON, a lookahead finds a code once")
        << QByteArray("ab ERR=1 x\n") << Mode{.scan = true, .json = true, .pattern = "(?=ERR=(\\d+))"}
        << R"({"line":1,"text":"ab ERR=1 x","codes":[{"at":8,"code":"00000001","active":[)" + jsonBit0 + "]}]}\n"
        << QByteArray() << Outcome::AllDecoded;
    // At 'a' the group is "03", ending at byte 4. At 'b' the branch-reset group "0" ends before
    // that, so it is dropped and "03" gives bits 0 and 1.
    QTest::newRow("scan: a group that ends before one told is left out, the line copied once")
        << QByteArray("ab03\n") << Mode{.scan = true, .pattern = "(?|(?=a\\w(\\w\\w))|(?=b(\\w)))"}
        << QByteArray("ab03 [2 active: Power low; Fan stall]\n") << QByteArray() << Outcome::AllDecoded;
}

void TestReportWriter::reportsChangesAndScansLogs()
{
    QFETCH(QByteArray, stream);
    QFETCH(Mode, mode);
    QFETCH(QByteArray, out);
    QFETCH(QByteArray, err);
    QFETCH(ReportWriter::Outcome, outcome);

    // Seven-byte pieces put split points at places that neither whole feeding nor one-byte feeding
    // produces.
    for (const qsizetype pieceBytes : {0, 1, 7}) {
        const Run run = runMode(stream, mode, pieceBytes);
        QCOMPARE(run.out, out);
        QCOMPARE(run.err, err);
        QCOMPARE(run.outcome, outcome);
    }
}

void TestReportWriter::jsonLinesOnlyWhenOneObject_data()
{
    // Each line holds the code 00000001 once.
    QTest::addColumn<QByteArray>("line");
    // True when the line is exactly one valid JSON object, so the key is added. False when the
    // code is annotated inline.
    QTest::addColumn<bool>("object");
    const auto object = [](const char *name, const char *line) {
        QTest::newRow(name) << QByteArray(line) << true;
    };
    const auto broken = [](const char *name, const char *line) {
        QTest::newRow(name) << QByteArray(line) << false;
    };
    object("nested objects and arrays", R"({"a":{"b":[1,[2,{}],[]],"c":{}},"d":"00000001"})");
    object("escapes in strings", R"({"q\"\\\/\b\f\n\r\t":"x\u00e9\uD83D\uDE00 00000001"})");
    object("numbers", R"({"n":[-0.5e+3,0,-0,12,1.25,3E7,4e-2],"c":"00000001"})");
    object("true, false and null", R"({"t":true,"f":false,"n":null,"c":"00000001"})");
    object("blanks around every token", "{ \"c\" :\t\"00000001\" , \"a\" : [ 1 , 2 ] }\t ");
    object("bytes beyond ASCII in a string", "{\"c\":\"\xc3\xa9 00000001\"}");
    // Deeper than a parser that recursed could safely go.
    const QByteArray deep = QByteArray(100000, '[') + QByteArray(100000, ']');
    // Nesting this deep checks that the JSON checker still accepts such an object.
    QTest::newRow("arrays nested 100000 deep") << R"({"a":)" + deep + R"(,"c":"00000001"})" << true;
    // chopped(1) drops one closing bracket, leaving the arrays unbalanced.
    QTest::newRow("arrays nested 100000 deep, one not closed")
        << R"({"a":)" + deep.chopped(1) + R"(,"c":"00000001"})" << false;
    // Each broken line breaks JSON grammar at one point, so the line is scanned as plain text.
    broken("a comma before the end", R"({"a":"00000001",})");
    broken("a comma first", R"({,"a":"00000001"})");
    broken("a word that is no literal", R"({"a":tru,"b":"00000001"})");
    broken("a literal in capitals", R"({"a":True,"b":"00000001"})");
    broken("a key that is no string", R"({a:"00000001"})");
    broken("a key without its value", R"({"a","b":"00000001"})");
    broken("a missing colon", R"({"a" "00000001"})");
    broken("two colons", R"({"a"::"00000001"})");
    broken("a missing comma", R"({"a":1 "b":"00000001"})");
    broken("two commas", R"({"a":1,,"b":"00000001"})");
    // A bare 00000001 is a number with leading zeros, which JSON does not allow.
    broken("a value that is no JSON", R"({"a":00000001})");
    broken("a number with a leading zero", R"({"a":01,"b":"00000001"})");
    broken("a number without digits after its point", R"({"a":1.,"b":"00000001"})");
    broken("a number without its exponent", R"({"a":1e+,"b":"00000001"})");
    broken("a lone minus", R"({"a":-,"b":"00000001"})");
    broken("an unknown escape", R"({"a":"\x41 00000001"})");
    broken("a short unicode escape", R"({"a":"\u00e 00000001"})");
    broken("a raw tab in a string", "{\"a\":\"\t00000001\"}");
    broken("brackets that do not pair", R"({"a":[1},"b":"00000001"])");
    broken("an array's trailing comma", R"({"a":[1,],"b":"00000001"})");
    broken("a second object after the first", R"({"a":"00000001"}{})");
    broken("text after the object", R"({"a":"00000001"} x)");
    broken("an object not closed", R"({"a":{"b":"00000001"})");
    broken("a string not closed", R"({"a":"00000001})");
}

void TestReportWriter::jsonLinesOnlyWhenOneObject()
{
    QFETCH(QByteArray, line);
    QFETCH(bool, object);
    const QByteArray entry = "00000001 [1 active: Power low]";
    QByteArray expected = line;
    if (object) {
        // The key goes before the last '}', which works even for the row whose object is followed
        // by blanks.
        const qsizetype close = line.lastIndexOf('}');
        expected.insert(close, ",\"qort5\":[\"" + entry + "\"]");
    } else {
        // Every "00000001" is replaced, which matches what the scanner does only because each line
        // holds the code once.
        expected.replace("00000001", entry);
    }
    for (const qsizetype pieceBytes : {0, 1, 7}) {
        const Run run = runMode(line + '\n', Mode{.scan = true}, pieceBytes);
        QCOMPARE(run.out, expected + '\n');
        QCOMPARE(run.err, QByteArray());
    }
}

void TestReportWriter::refusesBadPatterns_data()
{
    QTest::addColumn<QByteArray>("pattern");
    QTest::addColumn<QByteArray>("error");
    // PCRE2 reports the offset at the end of the 9-byte pattern, where the class is still open.
    QTest::newRow("does not compile") << QByteArray("ERR ([0-9") << QByteArray(
        "--pattern does not compile at offset 9: missing terminating ] for character class.");
    QTest::newRow("no group") << QByteArray("[0-9A-F]{8}") << QByteArray("--pattern needs a group, ( ), around the code.");
    // A non-capturing group captures nothing, so the pattern counts as having no group.
    QTest::newRow("a group that captures nothing is none") << QByteArray("(?:ERR) \\w+")
                                                           << QByteArray("--pattern needs a group, ( ), around the code.");
}

void TestReportWriter::refusesBadPatterns()
{
    QFETCH(QByteArray, pattern);
    QFETCH(QByteArray, error);
    std::string why;
    // compile returns null on failure and puts the reason in its second argument.
    QVERIFY(!CodePattern::compile(view(pattern), why));
    QCOMPARE(bytes(why), error);
}

void TestReportWriter::tableDetailsOnATerminal()
{
    // Line breaks stay line breaks, indented; every other control is shown.
    ErrorDefinitions definitions(32);
    // Per the expected output, the fields are text, severity, cause and remedy. A newline in the
    // text is escaped, while the remedy's CR LF becomes a line break indented by four blanks.
    definitions[8] = ErrorDefinition{"Hot\nter", "fault", "\x1b[2J", "Clean.\r\nRestart\x07."};
    // Empty severity, cause and remedy produce no detail lines.
    definitions[10] = ErrorDefinition{"Cold", "", "", ""};
    QTemporaryFile outFile;
    QVERIFY(outFile.open());
    OutputStream output(outFile.handle());
    const ReportFormatter formatter(definitions, plainOutput(), true);
    // 0xF00 is bits 8 to 11. The code text "F00" is padded to eight digits as given.
    formatter.write(output, "F00", 0xF00);
    // The output stream holds written bytes until flushed, so the file is read only after flush
    // succeeds.
    QVERIFY(output.flush());
    QCOMPARE(readBack(outFile.handle()),
        QByteArray("00000F00\n"
                   "8 0x00000100 Hot\\x0ater\n"
                   "  severity: fault\n"
                   "  cause: \\x1b[2J\n"
                   "  remedy: Clean.\n"
                   "    Restart\\x07.\n"
                   "9 0x00000200 (no text)\n"
                   "10 0x00000400 Cold\n"
                   "11 0x00000800 (no text)\n"));
}

void TestReportWriter::longDetailsAsTheReportHasThem()
{
    // Bits 0 to 2 long enough that their byte is written bit by bit; bit 9 short.
    ErrorDefinitions definitions(32);
    // 0x207 is bits 0, 1, 2 and 9. Bits 0 to 2 get 20000-byte remedies, and bit 9 gets a 10-byte
    // one.
    for (const int bit : {0, 1, 2, 9})
        definitions[std::size_t(bit)] =
            ErrorDefinition{"Bit " + std::to_string(bit), {}, {}, std::string(bit == 9 ? 10 : 20000, 'r')};
    for (const bool json : {false, true}) {
        const OutputFormat &format = json ? jsonOutput() : plainOutput();
        std::string expected = json ? R"({"code":"00000207","active":[)" : "00000207\n";
        for (const int bit : {0, 1, 2, 9}) {
            // The expected text is built from the format's own entry shape, so any difference must
            // come from how the formatter writes long entries.
            const ActiveError error = activeError(bit, definitions);
            // In JSON every entry after the first is preceded by a comma.
            expected += (json && bit != 0 ? "," : "") + format.reportShape().active(error);
        }
        expected += json ? "]}\n" : "";
        QTemporaryFile outFile;
        QVERIFY(outFile.open());
        OutputStream output(outFile.handle());
        const ReportFormatter formatter(definitions, format, false);
        formatter.write(output, "207", 0x207);
        QVERIFY(output.flush());
        QCOMPARE(readBack(outFile.handle()), bytes(expected));
    }
}

void TestReportWriter::plainReportIsTheWindowsReport_data()
{
    QTest::addColumn<QByteArray>("code");
    // The codes include short ones, mixed case, all bits set and only the top bit set.
    for (const char *code : {"0", "00000001", "fFfFfFfF", "80000000", "00A0b0F1", "7"})
        QTest::newRow(code) << QByteArray(code);
}

void TestReportWriter::plainReportIsTheWindowsReport()
{
    QFETCH(QByteArray, code);
    // The clipboard's report, from the window's model, is what the terminal prints.
    QCOMPARE(decode(code, plainOutput(), false, 0).out,
        bytes(plainOutput().report(makeErrorReport(view(code), definitionsFromLines(TEXTS)))));
    // The same check in JSON, with the writer and the report model given the same texts.
    QCOMPARE(decode(code, jsonOutput(), false, 0).out,
        bytes(jsonOutput().report(makeErrorReport(view(code), definitionsFromLines(TEXTS)))));
}

void TestReportWriter::messagesKeepTheirPlace()
{
    // Output and messages into one file, as 2>&1 does.
    QTemporaryFile file;
    QVERIFY(file.open());
    OutputStream output(file.handle());
    // Passing the output stream lets messages be written in order with the reports already written
    // to the same file.
    MessageStream messages(file.handle(), "prog", &output);
    ReportWriter writer(plainFormatter(), output, messages);
    // decode returns true even for an undecodable code. false is kept for a failed run, as the
    // tests below show.
    QVERIFY(writer.decode("0"));
    QVERIFY(writer.decode("G"));
    QVERIFY(writer.decode("0"));
    QCOMPARE(writer.finish(), ReportWriter::Outcome::SomeUndecodable);
    QCOMPARE(readBack(file.handle()),
        QByteArray("00000000\nNo active errors\n"
                   "prog: \"$G\" is an invalid integer\n"
                   "00000000\nNo active errors\n"));
}

void TestReportWriter::failedWriteEndsTheRun()
{
    // Every write to /dev/full fails with ENOSPC, so the output stream's first real write fails.
    const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
    if (full < 0)
        QSKIP("no /dev/full here");
    QTemporaryFile errFile;
    QVERIFY(errFile.open());
    OutputStream output(full);
    MessageStream messages(errFile.handle(), "prog", nullptr);
    ReportWriter writer(plainFormatter(), output, messages);
    // Enough reports to fill the buffer: the run ends at the first failed write.
    QByteArray codes;
    // 20000 reports of code ffffffff, each with 32 bit lines, are enough to make the output stream
    // write during feed.
    for (int i = 0; i < 20000; ++i)
        codes += "ffffffff\n";
    QVERIFY(!writer.feed(view(codes)));
    // Once the run has failed, further decoding also returns false.
    QVERIFY(!writer.decode("1"));
    QCOMPARE(writer.finish(), ReportWriter::Outcome::RunFailed);
    ::close(full);
    // Only one write error is reported, though more codes were fed after it.
    QCOMPARE(readBack(errFile.handle()), QByteArray("prog: write error: No space left on device\n"));
}

void TestReportWriter::closedOutput()
{
    QTemporaryFile errFile;
    QVERIFY(errFile.open());
    {
        // Nothing to write, nothing lost.
        OutputStream output(STDOUT_FILENO, true);
        MessageStream messages(errFile.handle(), "prog", nullptr);
        ReportWriter writer(plainFormatter(), output, messages);
        // With nothing written, finish reports AllDecoded even though the stream cannot be
        // written.
        QCOMPARE(writer.finish(), ReportWriter::Outcome::AllDecoded);
    }
    OutputStream output(STDOUT_FILENO, true);
    MessageStream messages(errFile.handle(), "prog", nullptr);
    ReportWriter writer(plainFormatter(), output, messages);
    QVERIFY(writer.decode("1"));
    // decode succeeded above. The failure, EBADF per the message below, appears only at finish,
    // when output is written.
    QCOMPARE(writer.finish(), ReportWriter::Outcome::RunFailed);
    QCOMPARE(readBack(errFile.handle()), QByteArray("prog: write error: Bad file descriptor\n"));
}

void TestReportWriter::readErrorEndsTheRun()
{
    QTemporaryDir dir;
    QTemporaryFile outFile;
    QTemporaryFile errFile;
    QVERIFY(dir.isValid() && outFile.open() && errFile.open());
    // A directory opens read-only, but read(2) on it fails with EISDIR.
    const int folder = ::open(QFile::encodeName(dir.path()).constData(), O_RDONLY | O_CLOEXEC);
    QVERIFY(folder >= 0);
    OutputStream output(outFile.handle());
    MessageStream messages(errFile.handle(), "prog", nullptr);
    ReportWriter writer(plainFormatter(), output, messages);
    QVERIFY(writer.decode("0"));
    // decodeStream returns false when reading the descriptor fails.
    QVERIFY(!writer.decodeStream(folder));
    ::close(folder);
    // The read error fails the run, yet the report decoded before it is still written, as the next
    // check shows.
    QCOMPARE(writer.finish(), ReportWriter::Outcome::RunFailed);
    // What was decoded before still reaches the output.
    QCOMPARE(readBack(outFile.handle()), QByteArray("00000000\nNo active errors\n"));
    QCOMPARE(readBack(errFile.handle()), QByteArray("prog: read error: Is a directory\n"));
}

// Runs the test slots without creating a GUI application. The .moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestReportWriter)
#include "tst_report_writer.moc"
