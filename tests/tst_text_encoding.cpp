/*
 * Checks the helpers that turn error-text bytes into UTF-8. A line that is valid UTF-8 is kept,
 * and any other line is read byte by byte as Windows-1252. UTF-16 with a byte-order mark is
 * converted, long lines are capped without splitting a character, and text is escaped before a
 * terminal or a message shows it. Each slot pairs with a _data function whose rows give input
 * bytes and expected bytes. The slot moves the bytes between QByteArray and std::string through
 * the two helpers below and compares them as bytes, so NULs and stray bytes are checked exactly.
 */
#include "error_text_file.h"
#include "text_encoding.h"

#include <QTest>

#include <string>

namespace {

// Builds the QByteArray from the pointer and an explicit size, so a NUL inside the text is copied
// instead of ending it.
QByteArray bytes(std::string_view text)
{
    return {text.data(), qsizetype(text.size())};
}

// The reverse conversion, also by size, so QByteArray("a\0b", 3) becomes a three-byte std::string.
std::string stdBytes(const QByteArray &text)
{
    return {text.constData(), std::size_t(text.size())};
}

} // namespace

class TestTextEncoding : public QObject {
    Q_OBJECT

private slots:
    void textsAsUtf8_data();
    void textsAsUtf8();
    void utf16_data();
    void utf16();
    void cutAtCharacter_data();
    void cutAtCharacter();
    void longLinesKeepTheirReading_data();
    void longLinesKeepTheirReading();
    void terminalSafe_data();
    void terminalSafe();
};

// One byte that breaks UTF-8 anywhere makes the whole line Windows-1252. In the surrogate row the
// three bytes become three characters, the last of them U+20AC, not one character.
void TestTextEncoding::textsAsUtf8_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QString>("shown");
    QTest::newRow("ASCII") << QByteArray("plain") << "plain";
    QTest::newRow("UTF-8 kept") << QByteArray("caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x94\xa5")
                                << QStringLiteral("caf\u00e9 \u20ac \U0001F525");
    QTest::newRow("BOM kept") << QByteArray("\xef\xbb\xbfx") << QStringLiteral("\ufeffx");
    QTest::newRow("Latin-1 byte") << QByteArray("caf\xe9") << QStringLiteral("caf\u00e9");
    QTest::newRow("Windows-1252 punctuation")
        << QByteArray("\x80 \x93q\x94 \x85") << QStringLiteral("\u20ac \u201cq\u201d \u2026");
    QTest::newRow("unassigned byte keeps its code point") << QByteArray("\x81") << QStringLiteral("\u0081");
    QTest::newRow("overlong form is not UTF-8") << QByteArray("\xc0\xaf") << QStringLiteral("\u00c0\u00af");
    QTest::newRow("surrogate is not UTF-8")
        << QByteArray("\xed\xa0\x80") << QStringLiteral("\u00ed\u00a0\u20ac");
    QTest::newRow("cut sequence is not UTF-8") << QByteArray("a\xc3") << QStringLiteral("a\u00c3");
    QTest::newRow("NUL kept") << QByteArray("a\0b", 3) << QString::fromUtf8("a\0b", 3);
}

void TestTextEncoding::textsAsUtf8()
{
    QFETCH(QByteArray, line);
    QFETCH(QString, shown);
    // Whatever the input bytes, the result must pass isValidUtf8.
    const std::string text = errorTextAsUtf8(stdBytes(line));
    QVERIFY(isValidUtf8(text));
    // Compared as bytes: QString::fromUtf8 would drop a BOM.
    QCOMPARE(bytes(text), shown.toUtf8());
}

// Rows map file bytes to the UTF-8 that utf16AsUtf8 should return. Only a leading FF FE or FE FF
// mark selects UTF-16, and the order of the mark's bytes fixes the byte order of the rest.
void TestTextEncoding::utf16_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QByteArray>("utf8"); // "-" when the bytes are no UTF-16 with a mark
    QTest::newRow("little-endian") << QByteArray("\xff\xfe"
                                                 "a\0\xe9\0",
        6) << QByteArray("a\xc3\xa9");
    QTest::newRow("big-endian") << QByteArray("\xfe\xff\0a\x20\xac", 6) << QByteArray("a\xe2\x82\xac");
    // '=' is 0x3D, so the units are D83D and DD25. Together they give (0x3D << 10) + 0x125 +
    // 0x10000 = 0x1F525, one four-byte UTF-8 character.
    QTest::newRow("surrogate pair") << QByteArray("\xff\xfe=\xd8\x25\xdd", 6)
                                    << QByteArray("\xf0\x9f\x94\xa5");
    // A low surrogate with no high one before it becomes U+FFFD; it does not fail the whole file.
    QTest::newRow("lone low surrogate") << QByteArray("\xff\xfe\x25\xdd", 4) << QByteArray("\xef\xbf\xbd");
    // A mark alone is UTF-16 with no text, so the result is an empty string, not the "-" that
    // stands for no conversion.
    QTest::newRow("only the mark") << QByteArray("\xff\xfe") << QByteArray("");
    QTest::newRow("no mark") << QByteArray("a\0b\0", 4) << QByteArray("-");
    QTest::newRow("UTF-8 mark") << QByteArray("\xef\xbb\xbf"
                                              "a")
                                << QByteArray("-");
}

void TestTextEncoding::utf16()
{
    QFETCH(QByteArray, file);
    QFETCH(QByteArray, utf8);
    const std::optional<std::string> text = utf16AsUtf8(stdBytes(file));
    // The "-" stands for an empty optional, so one column holds both outcomes.
    QCOMPARE(text ? bytes(*text) : QByteArray("-"), utf8);
}

// maxBytes caps the result in bytes. The cut moves back to the start of any valid UTF-8 sequence
// it would split, while bytes that form no valid sequence count as one character each.
void TestTextEncoding::cutAtCharacter_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<int>("maxBytes");
    QTest::addColumn<QByteArray>("kept");
    QTest::newRow("short enough") << QByteArray("abc") << 3 << QByteArray("abc");
    QTest::newRow("ASCII") << QByteArray("abcd") << 3 << QByteArray("abc");
    QTest::newRow("inside a two-byte character") << QByteArray("ab\xc3\xa9") << 3 << QByteArray("ab");
    // The character needs bytes 1 to 4, but a cap of 4 allows only bytes 0 to 3, so all four of
    // its bytes go.
    QTest::newRow("inside a four-byte character") << QByteArray("a\xf0\x9f\x94\xa5") << 4 << QByteArray("a");
    QTest::newRow("after a whole character") << QByteArray("\xc3\xa9z") << 2 << QByteArray("\xc3\xa9");
    QTest::newRow("Windows-1252: every byte a character")
        << QByteArray("ab\xe9\xe9") << 3 << QByteArray("ab\xe9");
    QTest::newRow("a stray continuation byte after the cap cuts nothing")
        << QByteArray("abc\x80") << 3 << QByteArray("abc");
    QTest::newRow("a character that ends at the cap is kept")
        << QByteArray("a\xe2\x82\xac\x80") << 4 << QByteArray("a\xe2\x82\xac");
    // ED A0 80 is no valid sequence, so ED counts alone and fills the cap of 2.
    QTest::newRow("an invalid sequence across the cap is no character")
        << QByteArray("a\xed\xa0\x80") << 2 << QByteArray("a\xed");
}

void TestTextEncoding::longLinesKeepTheirReading_data()
{
    // Lines at the error text file's 1,024-byte cap: valid UTF-8 up to the
    // cut is cut at a whole character; any other line reads as Windows-1252.
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QString>("shown");
    const QByteArray a1021(1021, 'a');
    const QByteArray a1022(1022, 'a');
    const QByteArray a1023(1023, 'a');
    const QByteArray a1024(1024, 'a');
    const QString s1021 = QString::fromLatin1(a1021);
    const QString s1022 = QString::fromLatin1(a1022);
    const QString s1023 = QString::fromLatin1(a1023);
    const QString s1024 = QString::fromLatin1(a1024);
    // 1,021 + 3 bytes end exactly at the cap, so the whole euro sign stays and the line reads as
    // UTF-8.
    QTest::newRow("1,024 bytes of whole characters") << a1021 + "\xe2\x82\xac" << s1021 + QStringLiteral("\u20ac");
    QTest::newRow("1,025 bytes") << a1024 + "b" << s1024;
    // 1,022 + 4 bytes pass the cap, and the cut drops the character instead of keeping two of its
    // bytes.
    QTest::newRow("a four-byte character across the cap")
        << a1022 + "\xf0\x9f\x94\xa5" << s1022;
    QTest::newRow("a stray continuation byte just past the cap") << a1024 + "\x80" << s1024;
    QTest::newRow("a character ending at the cap, then a stray byte")
        << a1021 + "\xe2\x82\xac\x80" << s1021 + QStringLiteral("\u20ac");
    // C0 80 is no valid UTF-8, so the line reads as Windows-1252. The 1,024th byte, C0, is then a
    // whole character, U+00C0.
    QTest::newRow("an overlong form at the cap") << a1023 + "\xc0\x80" << s1023 + QStringLiteral("\u00c0");
    QTest::newRow("a surrogate at the cap") << a1023 + "\xed\xa0\x80" << s1023 + QStringLiteral("\u00ed");
    QTest::newRow("a five-byte form at the cap")
        << a1023 + "\xf8\x88\x80\x80\x80" << s1023 + QStringLiteral("\u00f8");
    // Stray bytes make the line Windows-1252, and there the 1,024th byte, 0x80, is the euro sign.
    QTest::newRow("two stray continuation bytes at the cap") << a1023 + "\x80\x80" << s1023 + QStringLiteral("\u20ac");
}

void TestTextEncoding::longLinesKeepTheirReading()
{
    QFETCH(QByteArray, line);
    QFETCH(QString, shown);
    // The conversion is capped at 1,024 bytes. The loader then gets the same line followed by a
    // second one; it must split them into exactly two texts, the first equal to the capped
    // conversion.
    QCOMPARE(bytes(errorTextAsUtf8(stdBytes(line), 1024)), shown.toUtf8());
    // The same through the loader, which sees the line as read from a file.
    const std::vector<std::string> texts = errorTextLines(stdBytes(line + "\nnext"));
    QCOMPARE(texts.size(), std::size_t(2));
    QCOMPARE(bytes(texts[0]), shown.toUtf8());
}

void TestTextEncoding::cutAtCharacter()
{
    QFETCH(QByteArray, line);
    QFETCH(int, maxBytes);
    QFETCH(QByteArray, kept);
    // The :: reaches the free function, which the slot of the same name would otherwise hide
    // inside the member.
    QCOMPARE(bytes(::cutAtCharacter(stdBytes(line), std::size_t(maxBytes))), kept);
}

// appendTerminalSafe escapes C0 controls other than tab, DEL, C1 code points and bytes that are
// not UTF-8. appendMessageSafe also escapes characters that show nothing, such as no-break space,
// byte-order mark, zero-width space and direction mark, and uses \U with eight digits past 16
// bits.
void TestTextEncoding::terminalSafe_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("shown");
    QTest::addColumn<QByteArray>("inMessage"); // where a message echoes it
    QTest::newRow("plain and tab kept")
        << QByteArray("a\tb \xc3\xa9") << QByteArray("a\tb \xc3\xa9") << QByteArray("a\tb \xc3\xa9");
    QTest::newRow("escape sequence") << QByteArray("\x1b]0;t\x07") << QByteArray("\\x1b]0;t\\x07")
                                     << QByteArray("\\x1b]0;t\\x07");
    QTest::newRow("line end and NUL")
        << QByteArray("a\nb\0", 4) << QByteArray("a\\x0ab\\x00") << QByteArray("a\\x0ab\\x00");
    QTest::newRow("DEL") << QByteArray("\x7f") << QByteArray("\\x7f") << QByteArray("\\x7f");
    QTest::newRow("C1 control by code point") << QByteArray("\xc2\x9b"
                                                            "2J")
                                              << QByteArray("\\u009b2J") << QByteArray("\\u009b2J");
    QTest::newRow("no-break space: no control, but unseen in an echo")
        << QByteArray("1\xc2\xa0") << QByteArray("1\xc2\xa0") << QByteArray("1\\u00a0");
    QTest::newRow("byte order mark, zero-width space, direction mark")
        << QByteArray("\xef\xbb\xbf"
                      "1\xe2\x80\x8b\xe2\x80\x8f")
        << QByteArray("\xef\xbb\xbf"
                      "1\xe2\x80\x8b\xe2\x80\x8f")
        << QByteArray("\\ufeff1\\u200b\\u200f");
    QTest::newRow("a tag character, past 16 bits")
        << QByteArray("\xf3\xa0\x81\x81") << QByteArray("\xf3\xa0\x81\x81") << QByteArray("\\U000e0041");
    QTest::newRow("bytes that are not UTF-8")
        << QByteArray("\x9b\xe9") << QByteArray("\\x9b\\xe9") << QByteArray("\\x9b\\xe9");
}

void TestTextEncoding::terminalSafe()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, shown);
    QFETCH(QByteArray, inMessage);
    std::string out;
    appendTerminalSafe(out, stdBytes(text));
    QCOMPARE(bytes(out), shown);
    std::string message;
    appendMessageSafe(message, stdBytes(text));
    QCOMPARE(bytes(message), inMessage);
}

QTEST_GUILESS_MAIN(TestTextEncoding)
#include "tst_text_encoding.moc"
