#include "error_code_decoder.h"

#include <string>

namespace {

constexpr std::size_t MAX_HEX_DIGITS = 8;
constexpr std::int8_t NOT_A_DIGIT = -1;

// A digit's value by byte, so that a code costs one look-up per digit.
constexpr std::array<std::int8_t, 256> HEX_DIGIT_VALUES = [] {
    std::array<std::int8_t, 256> values{};
    values.fill(NOT_A_DIGIT);
    for (int digit = 0; digit < 10; ++digit)
        values['0' + digit] = std::int8_t(digit);
    for (int digit = 0; digit < 6; ++digit) {
        values['a' + digit] = std::int8_t(10 + digit);
        values['A' + digit] = std::int8_t(10 + digit);
    }
    return values;
}();

} // namespace

std::optional<std::uint32_t> parseErrorCode(std::string_view digits)
{
    // More digits could not fit in 32 bits; refusing them beats truncating.
    if (digits.empty() || digits.size() > MAX_HEX_DIGITS)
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

std::string invalidCodeMessage(std::string_view text)
{
    return "\"$" + std::string(text) + "\" is an invalid integer";
}

ErrorFlags DecodeErrorCode(std::string_view fieldText)
{
    // A blank position of the field arrives as a space and means 0.
    std::string normalised(fieldText);
    for (char &c : normalised) {
        if (c == ' ')
            c = '0';
    }
    const std::optional<std::uint32_t> code = parseErrorCode(normalised);
    if (!code)
        throw ConvertError(invalidCodeMessage(normalised));
    return ErrorFlags(*code);
}
