#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The number of error flags in a code: one per bit, so one per cell of the
// grid and per line of the error text file. Bits count from 0, the least
// significant, to 31.
inline constexpr int ERROR_FLAG_COUNT = 32;
// A code is written as this many hexadecimal digits.
inline constexpr std::size_t CODE_DIGITS = 8;

// The one rule for a hexadecimal digit, for decoding and for typing.
[[nodiscard]] constexpr bool isHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// The value of 1 to CODE_DIGITS hexadecimal digits of either case, or nothing
// for any other text.
[[nodiscard]] std::optional<std::uint32_t> parseErrorCode(std::string_view digits);

// The code entry field's text with each blank position, which arrives as a
// space, read as the digit 0.
[[nodiscard]] std::string withBlanksAsZeros(std::string_view fieldText);

// A code of 1 to CODE_DIGITS digits as all CODE_DIGITS of them: leading zeros
// added, the digits' case kept.
[[nodiscard]] std::array<char, CODE_DIGITS> paddedCode(std::string_view digits);

// A code's CODE_DIGITS digits, letters in upper case.
[[nodiscard]] std::array<char, CODE_DIGITS> upperCaseDigits(std::uint32_t code);

// Text from outside without the blanks and tabs around it, which are no part
// of a code.
[[nodiscard]] std::string_view withoutBlanksAround(std::string_view text);

// The code with one bit flipped, written over the shown digits so that the
// others keep their case: the changed digit is a letter in the case the
// code's letters have (upper case when it has none, or both). Only the digit
// at digitPosition(bit) changes.
[[nodiscard]] std::array<char, CODE_DIGITS> withBitToggled(
    const std::array<char, CODE_DIGITS> &digits, int bit);
// Where a bit's digit stands in the 8 digits: bit 0 is in the last.
[[nodiscard]] constexpr std::size_t digitPosition(int bit)
{
    return CODE_DIGITS - 1 - std::size_t(bit) / 4;
}

// A bit's number, 0 to 31, in decimal digits with or without zeros in front;
// nothing for any other text.
[[nodiscard]] std::optional<int> parseBit(std::string_view text);

// Why a pasted text is not taken.
enum class PasteRefusal {
    None,
    BlankInside,       // a blank, tab or line end between its characters
    NotLetterOrDigit,  // an ASCII character other than 0 to 9, A to Z and a to z
    NotAscii,          // a character beyond ASCII, such as a fullwidth digit: only 0-9 and A-F are digits
    TooManyDigits,     // more than CODE_DIGITS hexadecimal digits
    TooManyCharacters, // more than CODE_DIGITS letters and digits, not all of them hexadecimal
};

// How the code entry field takes pasted text (UTF-8). Blanks, tabs, line
// ends and no-break spaces (U+00A0, U+202F, U+2007, as web pages and PDFs
// give them) around it are no part of it, and neither is a 0x in front of
// its digits.
struct PastedCode {
    enum class Kind {
        Nothing, // only blanks, or nothing at all
        Code,    // 1 to CODE_DIGITS hexadecimal digits: text holds all CODE_DIGITS of them
        Letters, // letters and digits that fit the field but are no code (a G): text, to go in as it is
        Refused, // text is the pasted text without the blanks around it; refusal says why
    };
    Kind kind = Kind::Nothing;
    std::string text;
    PasteRefusal refusal = PasteRefusal::None;
};
[[nodiscard]] PastedCode readPastedCode(std::string_view pasted);
