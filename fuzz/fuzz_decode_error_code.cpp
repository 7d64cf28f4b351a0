// DecodeErrorCode succeeds exactly when the text, blanks read as 0, is 1 to 8
// hex digits, and then agrees with a digit-by-digit reading of the text.
#include "error_code_decoder.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

int digitValue(char c)
{
    const std::string digits = "0123456789abcdef";
    const char lower = (c >= 'A' && c <= 'F') ? char(c - 'A' + 'a') : c;
    const auto at = digits.find(lower);
    return at == std::string::npos || lower == '\0' ? -1 : int(at);
}

void check(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char *>(data), size);
    std::string normalised = text;
    for (char &c : normalised)
        c = c == ' ' ? '0' : c;
    bool valid = !normalised.empty() && normalised.size() <= 8;
    for (const char c : normalised)
        valid = valid && digitValue(c) >= 0;

    try {
        const ErrorFlags flags = DecodeErrorCode(text);
        check(valid);
        for (int n = 1; n <= ERROR_CODE_BYTES_COUNT; ++n) {
            const std::size_t fromRight = std::size_t(n - 1) / 4;
            const bool expected = fromRight < normalised.size()
                && (digitValue(normalised[normalised.size() - 1 - fromRight]) >> ((n - 1) % 4) & 1) != 0;
            check(flags[n] == expected);
        }
    } catch (const ConvertError &e) {
        check(!valid);
        check(e.message() == "\"$" + normalised + "\" is an invalid integer");
    }
    return 0;
}
