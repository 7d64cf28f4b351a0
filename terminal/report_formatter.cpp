#include "report_formatter.h"

#include "error_code_decoder.h"
#include "error_report.h"
#include "text_encoding.h"

ReportFormatter::ReportFormatter(
    const std::vector<std::string> &cellTexts, ReportFormat format, bool terminalSafe)
    : format_(format),
      shape_(format == ReportFormat::Json ? JSON_REPORT : PLAIN_REPORT)
{
    std::array<std::string, ERROR_FLAG_COUNT> bitParts;
    for (std::size_t bit = 0; bit < bitParts.size(); ++bit) {
        const std::string part = shape_.active(activeError(int(bit), cellTexts));
        if (!terminalSafe || shape_.escapesControls) {
            bitParts[bit] = part;
            continue;
        }
        // A plain line's own line end stays one.
        const bool lineEnd = !part.empty() && part.back() == '\n';
        appendTerminalSafe(bitParts[bit], std::string_view(part).substr(0, part.size() - (lineEnd ? 1 : 0)));
        if (lineEnd)
            bitParts[bit] += '\n';
    }
    for (std::size_t byte = 0; byte < byteParts_.size(); ++byte) {
        for (std::size_t bits = 1; bits < BYTE_VALUES; ++bits) {
            std::string &part = byteParts_[byte][bits];
            for (std::size_t bit = 0; bit < 8; ++bit) {
                if ((bits >> bit & 1) == 0)
                    continue;
                if (!part.empty())
                    part += shape_.betweenErrors;
                part += bitParts[byte * 8 + bit];
            }
        }
    }
}

void ReportFormatter::write(OutputStream &output, std::string_view code, std::uint32_t value) const
{
    // The 8 digits in one piece: a code is short, and each append costs.
    const std::array<char, CODE_DIGITS> digits = paddedCode(code);
    output.write(shape_.beforeCode);
    output.write(std::string_view(digits.data(), digits.size()));
    output.write(shape_.afterCode);
    if (value == 0)
        output.write(shape_.none);
    bool first = true;
    for (std::size_t byte = 0; byte < byteParts_.size(); ++byte) {
        const std::size_t bits = (value >> (8 * byte)) & 0xFF;
        if (bits == 0)
            continue;
        if (!first)
            output.write(shape_.betweenErrors);
        output.write(byteParts_[byte][bits]);
        first = false;
    }
    output.write(shape_.end);
    output.write(shape_.lineEnd);
}
