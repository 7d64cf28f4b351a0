#include "error_code_decoder.h"

#include <string>

namespace {

constexpr std::size_t MAX_HEX_DIGITS = 8;

int hexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

ErrorFlags DecodeErrorCode(std::string_view fieldText)
{
    // A blank position of the field arrives as a space and means 0.
    std::string normalised(fieldText);
    for (char &c : normalised) {
        if (c == ' ')
            c = '0';
    }

    const auto fail = [&normalised] { return ConvertError("\"$" + normalised + "\" is an invalid integer"); };
    // More digits could not fit in 32 bits; refusing them beats truncating.
    if (normalised.empty() || normalised.size() > MAX_HEX_DIGITS)
        throw fail();

    std::uint32_t code = 0;
    for (const char c : normalised) {
        const int digit = hexDigitValue(c);
        if (digit < 0)
            throw fail();
        code = (code << 4) | static_cast<std::uint32_t>(digit);
    }
    return ErrorFlags(code);
}
