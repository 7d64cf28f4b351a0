/*
 * Tests the plain and JSON output of error reports, the detail lines for a single active bit, and
 * the removal of '&' mnemonic marks. reportOf turns input and caption lines into a report through
 * definitionsFromLines. For undecodable input it also fills `failure` the way the terminal does,
 * so the expected strings use the terminal's wording. plainOutput() and jsonOutput() render either
 * a whole report or, through reportShape(), one ActiveError. TEXTS gives 32 captions. Two of them
 * carry mnemonics, quotes and a tab, to check how each format shows them.
 */
#include "cell_texts.h"
#include "error_code_decoder.h"
#include "error_report.h"
#include "output_format.h"
#include "terminal_texts.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <string>
#include <vector>

namespace {

// Copies by pointer and size, so embedded NUL bytes survive in both directions.
QByteArray bytes(const std::string &text)
{
    return {text.data(), qsizetype(text.size())};
}

std::string stdBytes(const QByteArray &text)
{
    return {text.constData(), std::size_t(text.size())};
}

const std::vector<std::string> TEXTS = [] {
    std::vector<std::string> texts;
    // Entry k-1 holds "Text k", so bit b gets "Text b+1" unless it is overridden below.
    for (int k = 1; k <= 32; ++k)
        texts.push_back("Text " + std::to_string(k));
    // Indexes 21 and 23 line up with bits 21 and 23 of code 00A00000.
    texts[21] = "Power &low";
    texts[23] = "Say \"R&&D\"\ttab";
    return texts;
}();

// As the terminal gives it: an undecodable code's failure in its words.
ErrorReport reportOf(const QByteArray &input, const std::vector<std::string> &texts)
{
    ErrorReport report = makeErrorReport(stdBytes(input), definitionsFromLines(texts));
    // Only undecodable reports get a message. It quotes the input with blanks shown as zeros.
    if (!report.decoded())
        report.failure = TerminalTexts::invalidCode(withBlanksAsZeros(report.input));
    return report;
}

} // namespace

class TestErrorReport : public QObject {
    Q_OBJECT

private slots:
    void plainReport_data();
    void plainReport();
    void jsonReadsBack_data();
    void jsonReadsBack();
    void tableDetails_data();
    void tableDetails();
    void mnemonicsRemoved_data();
    void mnemonicsRemoved();
};

void TestErrorReport::plainReport_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<int>("textCount");
    QTest::addColumn<QByteArray>("expected");

    // In plain output the mnemonic marks go ("&low" becomes "low", "R&&D" becomes "R&D"), but the
    // quotes and the tab stay. Each line shows the bit, the mask as 0x and eight digits, then the
    // text.
    QTest::newRow("two active, texts as shown")
        << QByteArray("00A00000") << 32
        << QByteArray("00A00000\n21 0x00200000 Power low\n23 0x00800000 Say \"R&D\"\ttab\n");
    QTest::newRow("none active") << QByteArray("00000000") << 32
                                 << QByteArray("00000000\nNo active errors\n");
    // "  a" is read as 0000000a. a = 1010 in binary sets bits 1 and 3, which get TEXTS[1] and
    // TEXTS[3].
    QTest::newRow("blanks and short codes padded")
        << QByteArray("  a") << 32 << QByteArray("0000000a\n1 0x00000002 Text 2\n3 0x00000008 Text 4\n");
    QTest::newRow("top bit, case kept")
        << QByteArray("8000000f") << 32
        << QByteArray("8000000f\n0 0x00000001 Text 1\n1 0x00000002 Text 2\n2 0x00000004 Text 3\n"
                      "3 0x00000008 Text 4\n31 0x80000000 Text 32\n");
    // With no texts, a bit has no definition and prints "(no text)" instead of an empty caption.
    QTest::newRow("no texts: flagged, never blank") << QByteArray(
        "80000001") << 0 << QByteArray("80000001\n0 0x00000001 (no text)\n31 0x80000000 (no text)\n");
    // The input is echoed first, then the terminal's failure message.
    QTest::newRow("undecodable") << QByteArray("0000G000") << 32
                                 << QByteArray("0000G000\n\"$0000G000\" is an invalid integer\n");
    QTest::newRow("too long") << QByteArray("123456789") << 32
                              << QByteArray("123456789\n\"$123456789\" is an invalid integer\n");
}

void TestErrorReport::plainReport()
{
    QFETCH(QByteArray, input);
    QFETCH(int, textCount);
    QFETCH(QByteArray, expected);
    // Only the first textCount captions are passed, so any bit past them has no definition.
    const std::vector<std::string> texts(TEXTS.begin(), TEXTS.begin() + textCount);
    QCOMPARE(bytes(plainOutput().report(reportOf(input, texts))), expected);
}

void TestErrorReport::tableDetails_data()
{
    // A row whose text is "-" leaves bit 5 without any definition.
    QTest::addColumn<QByteArray>("text"); // "-": no definition
    QTest::addColumn<QByteArray>("severity");
    QTest::addColumn<QByteArray>("remedy");
    QTest::addColumn<QByteArray>("plain");
    QTest::addColumn<QJsonObject>("json");

    // Bit 5's mask is 1 << 5 = 0x20. Without severity or remedy, the plain output is the single
    // caption line.
    QTest::newRow("a text alone: the line as before")
        << QByteArray("Fan &stall") << QByteArray() << QByteArray() << QByteArray("5 0x00000020 Fan stall\n")
        << QJsonObject{{"bit", 5}, {"mask", "0x00000020"}, {"text", "Fan stall"}};
    // An empty text still counts as a definition. Plain output ends after the mask, and JSON gives
    // "" rather than null.
    QTest::newRow("an empty text is a text")
        << QByteArray() << QByteArray() << QByteArray() << QByteArray("5 0x00000020\n")
        << QJsonObject{{"bit", 5}, {"mask", "0x00000020"}, {"text", ""}};
    QTest::newRow("no definition") << QByteArray("-") << QByteArray() << QByteArray()
                                   << QByteArray("5 0x00000020 (no text)\n")
                                   << QJsonObject{
                                          {"bit", 5}, {"mask", "0x00000020"}, {"text", QJsonValue::Null}};
    // The remedy is split at CR LF, a lone CR and LF, with continuation lines indented by four
    // spaces. The final line end yields one more indented empty line. JSON keeps the remedy
    // unsplit, and the empty cause appears in neither output.
    QTest::newRow("severity and a remedy over lines, no cause")
        << QByteArray("Fan") << QByteArray("fault") << QByteArray("Clean it.\r\nRestart.\rCall.\n")
        << QByteArray(
               "5 0x00000020 Fan\n  severity: fault\n  remedy: Clean it.\n    Restart.\n    Call.\n    \n")
        << QJsonObject{{"bit", 5}, {"mask", "0x00000020"}, {"text", "Fan"}, {"severity", "fault"},
               {"remedy", "Clean it.\r\nRestart.\rCall.\n"}};
}

void TestErrorReport::tableDetails()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, severity);
    QFETCH(QByteArray, remedy);
    QFETCH(QByteArray, plain);
    QFETCH(QJsonObject, json);
    // 32 entries, each one empty; only bit 5 may get a definition.
    ErrorDefinitions definitions(32);
    if (text != "-")
        definitions[5] = ErrorDefinition{stdBytes(text), stdBytes(severity), {}, stdBytes(remedy)};
    const ActiveError error = activeError(5, definitions);
    QCOMPARE(bytes(plainOutput().reportShape().active(error)), plain);
    QJsonParseError parseError{};
    // Compared as a parsed object, so key order and spacing do not matter, only the keys and
    // values.
    QCOMPARE(QJsonDocument::fromJson(bytes(jsonOutput().reportShape().active(error)), &parseError).object(), json);
    QCOMPARE(parseError.error, QJsonParseError::NoError);
}

void TestErrorReport::jsonReadsBack_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QJsonObject>("expected");

    // Quotes, a backslash and control bytes in a text must survive JSON escaping. The explicit
    // length keeps all 12 bytes. Bit 1 gets "second".
    QTest::newRow("active, with quotes and controls")
        << QByteArray("00000003") << QByteArray("a \"b\" \\ c\x01\n\x1f", 12)
        << QJsonObject{{"code", "00000003"},
               {"active",
                   QJsonArray{
                       QJsonObject{{"bit", 0}, {"mask", "0x00000001"}, {"text", "a \"b\" \\ c\x01\n\x1f"}},
                       QJsonObject{{"bit", 1}, {"mask", "0x00000002"}, {"text", "second"}}}}};
    // The NUL stays part of the text. The length 3 keeps it in the input, and it must come back
    // from the JSON.
    QTest::newRow("NUL in a text") << QByteArray("1") << QByteArray("a\0b", 3)
                                   << QJsonObject{{"code", "00000001"},
                                          {"active",
                                              QJsonArray{QJsonObject{{"bit", 0}, {"mask", "0x00000001"},
                                                  {"text", QString::fromUtf8("a\0b", 3)}}}}};
    // "0" is padded to eight digits. With no bit set, "active" is an empty array and not missing.
    QTest::newRow("none active") << QByteArray("0") << QByteArray("x")
                                 << QJsonObject{{"code", "00000000"}, {"active", QJsonArray{}}};
    // A failure object has only "input" and "error", with no "code" or "active".
    QTest::newRow("failure") << QByteArray("0000G000") << QByteArray("x")
                             << QJsonObject{
                                    {"input", "0000G000"}, {"error", "\"$0000G000\" is an invalid integer"}};
    // Bytes that are not UTF-8 become U+FFFD in both the echoed input and the message, so the JSON
    // stays valid.
    QTest::newRow("failure with bytes that are not UTF-8: replaced, never guessed")
        << QByteArray("caf\xe9") << QByteArray("x")
        << QJsonObject{{"input", QStringLiteral("caf\ufffd")},
               {"error", QStringLiteral("\"$caf\ufffd\" is an invalid integer")}};
}

void TestErrorReport::jsonReadsBack()
{
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, text);
    QFETCH(QJsonObject, expected);
    const std::string json = jsonOutput().report(reportOf(input, {stdBytes(text), "second"}));
    // One line: a JSON Lines reader splits at each line end.
    QVERIFY2(json.find('\n') == json.size() - 1, json.c_str());
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes(json), &error);
    QVERIFY2(error.error == QJsonParseError::NoError, qPrintable(error.errorString()));
    QCOMPARE(document.object(), expected);
}

void TestErrorReport::mnemonicsRemoved_data()
{
    QTest::addColumn<QByteArray>("label");
    QTest::addColumn<QByteArray>("plain");
    QTest::newRow("marker") << QByteArray("a&b") << QByteArray("ab");
    QTest::newRow("escaped") << QByteArray("R&&D") << QByteArray("R&D");
    // The first pair gives one '&' and the lone mark after it is dropped, so three marks leave one
    // '&'.
    QTest::newRow("three") << QByteArray("a&&&b") << QByteArray("a&b");
    // A mark with nothing after it is dropped.
    QTest::newRow("trailing") << QByteArray("a&") << QByteArray("a");
    QTest::newRow("none") << QByteArray("plain") << QByteArray("plain");
}

void TestErrorReport::mnemonicsRemoved()
{
    QFETCH(QByteArray, label);
    QFETCH(QByteArray, plain);
    QCOMPARE(bytes(withoutMnemonics(stdBytes(label))), plain);
}

QTEST_GUILESS_MAIN(TestErrorReport)
#include "tst_error_report.moc"
