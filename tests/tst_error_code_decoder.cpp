/*
 * Data-driven QTest cases for reading a typed or pasted error code. `decodes` passes text through
 * makeErrorReport and rebuilds the list of set bits from `value`; it also checks the echoed
 * `code`. `rejects` checks that bad input yields an empty report that keeps the raw input for a
 * front end's message. `pastes` checks how readPastedCode classifies clipboard text: as a code, as
 * nothing, as letters to type in, or as a refusal with a reason. QTest runs each slot once for
 * every row its `_data` slot adds, so the column names and types must match between the two.
 */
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
    void pastes_data();
    void pastes();
};

void TestErrorCodeDecoder::decodes_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QList<int>>("setBits");
    QTest::addColumn<QByteArray>("code");

    // Every bit index from 0 to ERROR_FLAG_COUNT - 1. This is the expected set for the all-F rows,
    // which assume that eight hex digits cover exactly ERROR_FLAG_COUNT bits.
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
    // The 'A' is the sixth digit from the right, so it carries weight 16^5 = 2^20. Its value 1010
    // in binary sets bits 20+1 = 21 and 20+3 = 23.
    QTest::newRow("bits 21 and 23") << QByteArray("00A00000") << QList<int>{21, 23} << QByteArray("00A00000");
    // The expected code holds zeros where the input has blanks, so `code` is the blank-filled text
    // and not the raw input.
    QTest::newRow("blanks read as 0")
        << QByteArray("  A     ") << QList<int>{21, 23} << QByteArray("00A00000");
    QTest::newRow("only blanks") << QByteArray("        ") << QList<int>{} << QByteArray("00000000");
    // Digit by digit from the right: c = 1100 gives bits 2 and 3; B = 1011 at weight 2^8 gives 8,
    // 9 and 11; a = 1010 at weight 2^12 gives 13 and 15. The code keeps the case as typed.
    QTest::newRow("mixed case") << QByteArray("0000aB0c") << QList<int>{2, 3, 8, 9, 11, 13, 15}
                                << QByteArray("0000aB0c");
    // Short input is padded on the left to eight digits. 5 = 0101 in binary, so bits 0 and 2 are
    // set.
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
    // Collects set bits in ascending order, so each row must list its bits in ascending order for
    // the QCOMPARE to pass.
    for (int bit = 0; bit < ERROR_FLAG_COUNT; ++bit) {
        if ((report.value >> bit & 1U) != 0)
            actual << bit;
    }
    QCOMPARE(actual, setBits);
    // Compared byte for byte, so padding and letter case both count.
    QCOMPARE(QByteArray::fromStdString(report.code), code);
}

void TestErrorCodeDecoder::rejects_data()
{
    QTest::addColumn<QByteArray>("text");
    // The input after withBlanksAsZeros, which only turns blanks into '0' and keeps every other
    // byte.
    QTest::addColumn<QByteArray>("digits"); // what a front end's message names

    QTest::newRow("pasted G") << QByteArray("0000G000") << QByteArray("0000G000");
    QTest::newRow("G among blanks") << QByteArray(" g      ") << QByteArray("0g000000");
    // Empty input is refused, unlike input of only blanks, which decodes to 00000000.
    QTest::newRow("empty") << QByteArray("") << QByteArray("");
    QTest::newRow("nine digits overflow") << QByteArray("100000000") << QByteArray("100000000");
    // The length limit is checked, not the value: nine digits are refused even when the value fits
    // in 32 bits.
    QTest::newRow("nine digits, value fits") << QByteArray("000000001") << QByteArray("000000001");
    // This decoder takes no prefix or sign. A 0x is stripped only by readPastedCode, before the
    // text reaches the field.
    QTest::newRow("0x prefix") << QByteArray("0x1") << QByteArray("0x1");
    QTest::newRow("plus sign") << QByteArray("+1") << QByteArray("+1");
    QTest::newRow("minus sign") << QByteArray("-1") << QByteArray("-1");
    QTest::newRow("dollar sign") << QByteArray("$1") << QByteArray("$1");
    // A tab is not a blank here: it stays in the digits and the code is refused.
    QTest::newRow("tab") << QByteArray("0000\t000") << QByteArray("0000\t000");
    // The explicit length of 8 keeps the NUL and the bytes after it, which a plain C-string
    // constructor would cut off.
    QTest::newRow("NUL byte") << QByteArray("00\0"
                                            "00000",
        8)
                              << QByteArray("00\0"
                                            "00000",
                                     8);
    // The literal is split so that the hex escape does not take the following "00" as more hex
    // digits.
    QTest::newRow("non-ASCII") << QByteArray("0000\xc3\xa9"
                                             "00")
                               << QByteArray("0000\xc3\xa9"
                                             "00");
}

void TestErrorCodeDecoder::rejects()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, digits);

    const ErrorReport report =
        makeErrorReport(std::string_view(text.constData(), std::size_t(text.size())), {});
    QVERIFY(!report.decoded());
    // A refused report carries no code, no active bits and a zero value. Front ends can test any
    // of these.
    QVERIFY(report.code.empty() && report.active.empty() && report.value == 0);
    // The core names no failure in words: each front end does, from the input.
    QVERIFY(!report.failure);
    // The raw input survives unchanged, so a front end can quote exactly what was entered.
    QCOMPARE(QByteArray::fromStdString(report.input), text);
    QCOMPARE(QByteArray::fromStdString(withBlanksAsZeros(report.input)), digits);
}

void TestErrorCodeDecoder::pastes_data()
{
    QTest::addColumn<QByteArray>("pasted");
    // Kind and PasteRefusal go into the table as int, so the columns need no enum metatype, and
    // the comparison is on their numeric values.
    QTest::addColumn<int>("kind");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("refusal");

    using Kind = PastedCode::Kind;
    // `refusal` defaults to None, so only refused rows need to name a reason.
    const auto row = [](const char *name, const QByteArray &pasted, Kind kind, const QByteArray &text,
                         PasteRefusal refusal = PasteRefusal::None) {
        QTest::newRow(name) << pasted << int(kind) << text << int(refusal);
    };
    // Blanks, the tab and CR LF around the code are trimmed. The remaining "ab" is then padded to
    // eight digits.
    row("a code, blanks and line end around", " \tab\r\n", Kind::Code, "000000ab");
    row("only blanks", " \n\t", Kind::Nothing, "");
    // A non-hex letter is not refused here. It goes into the field as typed, and the decoder then
    // reports the code as invalid.
    row("a G goes in as typed", "0000G000", Kind::Letters, "0000G000");
    row("a blank inside", "12 34", Kind::Refused, "12 34", PasteRefusal::BlankInside);
    row("a line end inside", "12\n34", Kind::Refused, "12\n34", PasteRefusal::BlankInside);
    // BlankInside wins over the length check: ten characters with a blank are reported for the
    // blank.
    row("a blank inside and too long", "1234 56789", Kind::Refused, "1234 56789", PasteRefusal::BlankInside);
    row("a minus sign", "-1", Kind::Refused, "-1", PasteRefusal::NotLetterOrDigit);
    // Text beyond ASCII is refused even where it looks like digits, as the next two rows show.
    row("a letter beyond ASCII", "1\xc3\xa9", Kind::Refused, "1\xc3\xa9", PasteRefusal::NotAscii);
    row("fullwidth digits", "\xef\xbc\x91\xef\xbc\x92", Kind::Refused, "\xef\xbc\x91\xef\xbc\x92",
        PasteRefusal::NotAscii);
    row("Arabic-Indic digits", "\xd9\xa1\xd9\xa2", Kind::Refused, "\xd9\xa1\xd9\xa2", PasteRefusal::NotAscii);
    // Copied from a web page or a PDF.
    row("no-break spaces around",
        "\xc2\xa0"
        "00A0B0F1\xc2\xa0",
        Kind::Code, "00A0B0F1");
    row("narrow and figure spaces around",
        "\xe2\x80\xaf\xe2\x80\x87"
        "1F \xe2\x80\x87\t",
        Kind::Code, "0000001F");
    // A no-break space counts as a blank when trimming the ends, and also when it stands inside
    // the code.
    row("a no-break space inside",
        "12\xc2\xa0"
        "34",
        Kind::Refused,
        "12\xc2\xa0"
        "34",
        PasteRefusal::BlankInside);
    // A byte that does not form a whole character is not taken as a blank. It is refused as
    // NotAscii.
    row("a lone byte of a no-break space is no blank",
        "\xa0"
        "12",
        Kind::Refused,
        "\xa0"
        "12",
        PasteRefusal::NotAscii);
    // As C and the terminal's --scan write a code.
    row("0x in front", "0x00A0B0F1", Kind::Code, "00A0B0F1");
    row("0X in front of a short code", " 0X1f\n", Kind::Code, "0000001f");
    // Nine digits after the prefix are still too many: the prefix does not count toward the limit,
    // but the digits do.
    row("0x and nine digits", "0x123456789", Kind::Refused, "0x123456789", PasteRefusal::TooManyDigits);
    // When a non-hex letter follows the prefix, the text goes in as typed, prefix included.
    row("0x and a letter past F goes in as typed", "0xG", Kind::Letters, "0xG");
    // Nine hex digits give TooManyDigits. If any of the nine characters is not a hex digit, the
    // reason is TooManyCharacters instead, as the next two rows show.
    row("nine digits", "123456789", Kind::Refused, "123456789", PasteRefusal::TooManyDigits);
    row("nine letters that are no digits", "GHIJKLMNO", Kind::Refused, "GHIJKLMNO",
        PasteRefusal::TooManyCharacters);
    row("eight digits and a letter", "12345678G", Kind::Refused, "12345678G",
        PasteRefusal::TooManyCharacters);
}

void TestErrorCodeDecoder::pastes()
{
    QFETCH(QByteArray, pasted);
    QFETCH(int, kind);
    QFETCH(QByteArray, text);
    QFETCH(int, refusal);

    const PastedCode result = readPastedCode(pasted.toStdString());
    QCOMPARE(int(result.kind), kind);
    QCOMPARE(QByteArray::fromStdString(result.text), text);
    QCOMPARE(int(result.refusal), refusal);
}

// Builds main() without a GUI application. The .moc include is needed because the Q_OBJECT class
// is declared in this .cpp.
QTEST_GUILESS_MAIN(TestErrorCodeDecoder)
#include "tst_error_code_decoder.moc"
