#include "report_formatter.h"

#include "error_code_decoder.h"
#include "error_report.h"
#include "text_encoding.h"

ReportFormatter::ReportFormatter(
    const std::vector<std::string> &cellTexts, ReportFormat format, bool terminalSafe)
    : format_(format)
{
    std::array<std::string, ERROR_FLAG_COUNT> bitParts;
    for (std::size_t bit = 0; bit < bitParts.size(); ++bit) {
        const ActiveError error = activeError(int(bit), cellTexts);
        if (format_ == ReportFormat::Json) {
            bitParts[bit] = formatJsonActive(error);
        } else if (terminalSafe) {
            const std::string line = formatPlainActiveLine(error);
            appendTerminalSafe(bitParts[bit], std::string_view(line).substr(0, line.size() - 1));
            bitParts[bit] += '\n';
        } else {
            bitParts[bit] = formatPlainActiveLine(error);
        }
    }
    for (std::size_t byte = 0; byte < byteParts_.size(); ++byte) {
        for (std::size_t bits = 1; bits < BYTE_VALUES; ++bits) {
            std::string &part = byteParts_[byte][bits];
            for (std::size_t bit = 0; bit < 8; ++bit) {
                if ((bits >> bit & 1) == 0)
                    continue;
                if (format_ == ReportFormat::Json && !part.empty())
                    part += ',';
                part += bitParts[byte * 8 + bit];
            }
        }
    }
}

void ReportFormatter::write(OutputStream &output, std::string_view code, std::uint32_t value) const
{
    // The 8 digits in one piece: a code is short, and each append costs.
    const std::array<char, CODE_DIGITS> digits = paddedCode(code);
    const std::string_view digitsView(digits.data(), digits.size());
    const bool json = format_ == ReportFormat::Json;

    if (json) {
        output.append(R"({"code":")");
        output.append(digitsView);
        output.append(R"(","active":[)");
    } else {
        output.append(digitsView);
        output.append('\n');
        if (value == 0)
            output.append(NO_ACTIVE_ERRORS_LINE);
    }
    bool first = true;
    for (std::size_t byte = 0; byte < byteParts_.size(); ++byte) {
        const std::size_t bits = (value >> (8 * byte)) & 0xFF;
        if (bits == 0)
            continue;
        if (json && !first)
            output.append(',');
        output.append(byteParts_[byte][bits]);
        first = false;
    }
    if (json)
        output.append("]}\n");
}
