/*
 * Turns typed or pasted text into 32-bit error codes and back into eight digits. parseErrorCode()
 * and withBitToggled() share one 256-entry look-up table of digit values that is built at compile
 * time. The field's text goes through withBlanksAsZeros(), parseErrorCode() and paddedCode().
 * readPastedCode() trims the pasted text, checks it, then hands the digits to the same parser.
 */
#include "error_code_decoder.h"

#include <algorithm>

namespace {

// The table's mark for a byte that is no digit; -1 can never be a digit's value, which runs from 0
// to 15.
constexpr std::int8_t NOT_A_DIGIT = -1;

// A digit's value by byte, so that a code costs one look-up per digit.
constexpr std::array<std::int8_t, 256> HEX_DIGIT_VALUES = [] {
    std::array<std::int8_t, 256> values{};
    // Every byte value gets an entry, so any char cast to unsigned char can index the table.
    for (int byte = 0; byte < 256; ++byte) {
        const char c = char(byte);
        if (!isHexDigit(c))
            values[std::size_t(byte)] = NOT_A_DIGIT;
        else if (c <= '9')
            values[std::size_t(byte)] = std::int8_t(c - '0');
        else
            values[std::size_t(byte)] = std::int8_t((c | 0x20) - 'a' + 10);
    }
    return values;
}();

} // namespace

std::optional<std::uint32_t> parseErrorCode(std::string_view digits)
{
    // More digits could not fit in 32 bits; refusing them beats truncating.
    if (digits.empty() || digits.size() > CODE_DIGITS)
        return std::nullopt;
    std::uint32_t code = 0;
    for (const char c : digits) {
        // The cast to unsigned char keeps bytes of 0x80 and above at indexes 128 to 255 rather
        // than negative ones.
        const std::int8_t digit = HEX_DIGIT_VALUES[static_cast<unsigned char>(c)];
        if (digit == NOT_A_DIGIT)
            return std::nullopt;
        // Each digit shifts the value left by four bits: "1A" gives 0x1, then 0x1A = 26. With at
        // most eight digits, no bit is shifted out.
        code = (code << 4) | static_cast<std::uint32_t>(digit);
    }
    return code;
}

std::string withBlanksAsZeros(std::string_view fieldText)
{
    std::string digits(fieldText);
    // Only spaces become '0'; any other character stays, so parseErrorCode() refuses it.
    std::replace(digits.begin(), digits.end(), ' ', '0');
    return digits;
}

std::array<char, CODE_DIGITS> paddedCode(std::string_view digits)
{
    std::array<char, CODE_DIGITS> code{};
    // "1A" gives 6 zeros and then "1A", making "0000001A". The min() keeps the subtraction from
    // wrapping when more than eight digits are given; then only the first eight are copied.
    const std::size_t padding = CODE_DIGITS - std::min(digits.size(), CODE_DIGITS);
    std::fill_n(code.begin(), padding, '0');
    std::copy_n(digits.begin(), CODE_DIGITS - padding, code.begin() + std::ptrdiff_t(padding));
    return code;
}

std::array<char, CODE_DIGITS> upperCaseDigits(std::uint32_t code)
{
    std::array<char, CODE_DIGITS> digits{};
    // k runs from 7 down to 0 and takes the low four bits each time, so 26 fills the array as
    // "0000001A".
    for (std::size_t k = CODE_DIGITS; k-- > 0; code >>= 4)
        digits[k] = "0123456789ABCDEF"[code & 0xF];
    return digits;
}

std::string_view withoutBlanksAround(std::string_view text)
{
    const auto isBlank = [](char c) { return c == ' ' || c == '\t'; };
    // The usual case, a code alone, costs two comparisons.
    if (text.empty() || (!isBlank(text.front()) && !isBlank(text.back())))
        return text;
    // A loop, not find_first_not_of(), which calls memchr() for each byte.
    std::size_t first = 0;
    while (first < text.size() && isBlank(text[first]))
        ++first;
    std::size_t end = text.size();
    // The end stops at first, so text of blanks only gives an empty view.
    while (end > first && isBlank(text[end - 1]))
        --end;
    return text.substr(first, end - first);
}

std::array<char, CODE_DIGITS> withBitToggled(const std::array<char, CODE_DIGITS> &digits, int bit)
{
    // The case follows the letters shown: "00ab0000" keeps lower case, while "00aB0000" or
    // "00000000" gives upper case.
    const bool lower = std::any_of(digits.begin(), digits.end(), [](char c) { return c >= 'a' && c <= 'f'; });
    const bool upper = std::any_of(digits.begin(), digits.end(), [](char c) { return c >= 'A' && c <= 'F'; });
    const std::string_view names = lower && !upper ? "0123456789abcdef" : "0123456789ABCDEF";
    std::array<char, CODE_DIGITS> toggled = digits;
    char &digit = toggled[digitPosition(bit)];
    const int value = HEX_DIGIT_VALUES[static_cast<unsigned char>(digit)];
    // The digit's value is XORed with the bit's place within its digit. For bit 5 the digit is at
    // position 6 and the XOR is with 2, so 'a' (10) becomes 8. A byte that is not a digit counts
    // as 0.
    digit = names[std::size_t((value == NOT_A_DIGIT ? 0 : value) ^ (1 << (bit % 4)))];
    return toggled;
}

std::optional<int> parseBit(std::string_view text)
{
    // Decimal, as 07 is 7: any zeros in front, but the last digit.
    text.remove_prefix(std::min(text.find_first_not_of('0'), text.empty() ? 0 : text.size() - 1));
    // The min() leaves the last character in place, so "000" becomes "0" and "007" becomes "7". An
    // empty text stays empty and is refused.
    if (text.empty() || text.size() > 2
        || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    const int bit = text.size() == 1 ? text[0] - '0' : (text[0] - '0') * 10 + (text[1] - '0');
    // "32" to "99" pass the digit checks but are refused here.
    return bit < ERROR_FLAG_COUNT ? std::optional<int>(bit) : std::nullopt;
}

namespace {

// Blanks around a pasted code: ASCII ones, and the no-break spaces that web
// pages and PDFs give (U+00A0, U+202F, U+2007), in UTF-8.
constexpr std::array<std::string_view, 7> PASTE_BLANKS{
    " ", "\t", "\r", "\n", "\xc2\xa0", "\xe2\x80\xaf", "\xe2\x80\x87"};

// How many bytes of a blank start text, or 0.
std::size_t blankAtStart(std::string_view text)
{
    for (const std::string_view blank : PASTE_BLANKS) {
        if (text.starts_with(blank))
            return blank.size();
    }
    return 0;
}

std::size_t blankAtEnd(std::string_view text)
{
    for (const std::string_view blank : PASTE_BLANKS) {
        if (text.ends_with(blank))
            return blank.size();
    }
    return 0;
}

} // namespace

PastedCode readPastedCode(std::string_view pasted)
{
    std::string_view text = pasted;
    // The loops strip runs of mixed blanks, such as a space followed by a no-break space.
    while (const std::size_t blank = blankAtStart(text))
        text.remove_prefix(blank);
    while (const std::size_t blank = blankAtEnd(text))
        text.remove_suffix(blank);
    if (text.empty())
        return {};

    const auto refused = [text](PasteRefusal why) {
        return PastedCode{PastedCode::Kind::Refused, std::string(text), why};
    };
    const auto isLetterOrDigit = [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    };
    // Every byte position is tried, so a multi-byte no-break space inside is caught. This check
    // runs before the ASCII check, so such a space reports BlankInside rather than NotAscii.
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (blankAtStart(text.substr(at)) > 0)
            return refused(PasteRefusal::BlankInside);
    }
    if (std::any_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; }))
        return refused(PasteRefusal::NotAscii);
    if (!std::all_of(text.begin(), text.end(), isLetterOrDigit))
        return refused(PasteRefusal::NotLetterOrDigit);
    // A code written as C and the terminal's --scan write it.
    std::string_view digits = text;
    // "0x" is dropped only when all that follows it is hexadecimal. "0xG" keeps its prefix and
    // comes back as Letters.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')
        && std::all_of(text.begin() + 2, text.end(), isHexDigit))
        digits.remove_prefix(2);
    // "123456789" is refused as TooManyDigits, and "ABCDEFGHI" as TooManyCharacters.
    if (digits.size() > CODE_DIGITS)
        return refused(std::all_of(digits.begin(), digits.end(), isHexDigit)
                ? PasteRefusal::TooManyDigits
                : PasteRefusal::TooManyCharacters);
    // Text that fits but holds a non-hex letter, such as "G1", goes into the field as it is.
    if (!parseErrorCode(digits))
        return {PastedCode::Kind::Letters, std::string(digits)};
    const std::array<char, CODE_DIGITS> code = paddedCode(digits);
    return {PastedCode::Kind::Code, std::string(code.begin(), code.end())};
}
