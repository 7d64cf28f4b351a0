// A field's text decodes exactly when, blanks read as 0, it is 1 to 8 hex
// digits; then it agrees with a digit-by-digit reading of the text, and the
// report's code is those digits padded to 8.
#include "error_code_decoder.h"
#include "error_report.h"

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

    const ErrorReport report = makeErrorReport(text, {});
    check(valid == report.decoded());
    if (!valid) {
        check(report.active.empty() && report.value == 0 && !report.failure);
        return 0;
    }
    check(report.code == std::string(8 - normalised.size(), '0') + normalised);
    for (int bit = 0; bit < ERROR_FLAG_COUNT; ++bit) {
        const std::size_t fromRight = std::size_t(bit) / 4;
        const bool expected = fromRight < normalised.size()
            && (digitValue(normalised[normalised.size() - 1 - fromRight]) >> (bit % 4) & 1) != 0;
        check(((report.value >> bit & 1U) != 0) == expected);
    }
    return 0;
}
