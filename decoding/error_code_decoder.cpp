#include "error_code_decoder.h"

#include <algorithm>

namespace {

constexpr std::int8_t NOT_A_DIGIT = -1;

// A digit's value by byte, so that a code costs one look-up per digit.
constexpr std::array<std::int8_t, 256> HEX_DIGIT_VALUES = [] {
    std::array<std::int8_t, 256> values{};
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
        const std::int8_t digit = HEX_DIGIT_VALUES[static_cast<unsigned char>(c)];
        if (digit == NOT_A_DIGIT)
            return std::nullopt;
        code = (code << 4) | static_cast<std::uint32_t>(digit);
    }
    return code;
}

std::string withBlanksAsZeros(std::string_view fieldText)
{
    std::string digits(fieldText);
    std::replace(digits.begin(), digits.end(), ' ', '0');
    return digits;
}

std::array<char, CODE_DIGITS> paddedCode(std::string_view digits)
{
    std::array<char, CODE_DIGITS> code{};
    const std::size_t padding = CODE_DIGITS - std::min(digits.size(), CODE_DIGITS);
    std::fill_n(code.begin(), padding, '0');
    std::copy_n(digits.begin(), CODE_DIGITS - padding, code.begin() + std::ptrdiff_t(padding));
    return code;
}

std::string invalidCodeMessage(std::string_view text)
{
    return "\"$" + std::string(text) + "\" is an invalid integer";
}
