#include "report_formatter.h"

#include "error_code_decoder.h"
#include "error_report.h"
#include "text_encoding.h"

#include <algorithm>

namespace {

// Each line of text made terminal-safe, its line breaks kept: a table's
// remedy may span lines, which the plain report indents.
std::string terminalSafeLines(std::string_view text)
{
    std::string safe;
    for (std::size_t at = 0; at <= text.size();) {
        const std::size_t end = std::min(text.find_first_of("\r\n", at), text.size());
        appendTerminalSafe(safe, text.substr(at, end - at));
        if (end == text.size())
            break;
        const std::size_t lineEnd = text.compare(end, 2, "\r\n") == 0 ? 2 : 1;
        safe += text.substr(end, lineEnd);
        at = end + lineEnd;
    }
    return safe;
}

// The entries of the bits set in bits, lowest first.
std::size_t entriesOf(std::uint32_t bits, const std::array<std::string, ERROR_FLAG_COUNT> &entries,
    std::array<std::string_view, ERROR_FLAG_COUNT> &found)
{
    std::size_t count = 0;
    for (; bits != 0; bits &= bits - 1)
        found[count++] = entries[std::size_t(__builtin_ctz(bits))];
    return count;
}

// The entries of the errors raised and cleared from previous to value.
class Changes {
public:
    Changes(std::uint32_t value, std::uint32_t previous, const std::array<std::string, ERROR_FLAG_COUNT> &raisedEntries,
        const std::array<std::string, ERROR_FLAG_COUNT> &clearedEntries)
        : raisedCount_(entriesOf(value & ~previous, raisedEntries, raised_)),
          clearedCount_(entriesOf(previous & ~value, clearedEntries, cleared_))
    {
    }
    [[nodiscard]] std::span<const std::string_view> raised() const { return {raised_.data(), raisedCount_}; }
    [[nodiscard]] std::span<const std::string_view> cleared() const { return {cleared_.data(), clearedCount_}; }

private:
    std::array<std::string_view, ERROR_FLAG_COUNT> raised_;
    std::array<std::string_view, ERROR_FLAG_COUNT> cleared_;
    std::size_t raisedCount_;
    std::size_t clearedCount_;
};

} // namespace

ReportFormatter::ReportFormatter(
    const std::vector<std::string> &cellTexts, const OutputFormat &format, bool terminalSafe)
    : ReportFormatter(definitionsFromLines(cellTexts), format, terminalSafe)
{
}

ReportFormatter::ReportFormatter(const ErrorDefinitions &definitions, const OutputFormat &format, bool terminalSafe)
    : format_(format),
      shape_(format.reportShape())
{
    const bool escape = terminalSafe && !format.escapesControls();
    for (std::size_t bit = 0; bit < bitParts_.size(); ++bit) {
        ActiveError error = activeError(int(bit), definitions);
        if (escape) {
            // A text is one line on a terminal, whatever it holds.
            if (error.text) {
                std::string text;
                appendTerminalSafe(text, *error.text);
                error.text = std::move(text);
            }
            for (std::string *detail : {&error.severity, &error.cause, &error.remedy})
                *detail = terminalSafeLines(*detail);
        }
        bitParts_[bit] = shape_.active(error);
        raised_[bit] = format.raisedEntry(error);
        cleared_[bit] = format.clearedEntry(error);
        scanActive_[bit] = format.scanActiveEntry(error);
    }
    for (std::size_t byte = 0; byte < byteParts_.size(); ++byte) {
        // Each bit's part stands in 128 of its byte's: a table's long
        // remedies are written bit by bit instead of filling memory.
        std::size_t partsSize = 0;
        for (std::size_t bit = 0; bit < 8; ++bit)
            partsSize += bitParts_[byte * 8 + bit].size();
        byBit_[byte] = partsSize > MAX_BYTE_PARTS_SOURCE;
    }
}

const std::string &ReportFormatter::bytePart(std::size_t byte, std::size_t bits) const
{
    // Built the first time a code needs it: one code from the command line
    // needs four of the 1,020, a stream soon has the ones it meets.
    std::string &part = byteParts_[byte][bits];
    if (part.empty()) {
        for (std::size_t bit = 0; bit < 8; ++bit) {
            if ((bits >> bit & 1) == 0)
                continue;
            if (!part.empty())
                part += shape_.betweenErrors;
            part += bitParts_[byte * 8 + bit];
        }
    }
    return part;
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
        first = false;
        if (!byBit_[byte]) {
            output.write(bytePart(byte, bits));
            continue;
        }
        for (std::size_t bit = 0; bit < 8; ++bit) {
            if ((bits >> bit & 1) == 0)
                continue;
            output.write(bitParts_[byte * 8 + bit]);
            if ((bits >> (bit + 1)) != 0)
                output.write(shape_.betweenErrors);
        }
    }
    output.write(shape_.end);
    output.write(shape_.lineEnd);
}

void ReportFormatter::writeChange(OutputStream &output, std::size_t line, std::string_view code,
    std::uint32_t value, std::uint32_t previous) const
{
    const std::array<char, CODE_DIGITS> digits = paddedCode(code);
    const Changes changes(value, previous, raised_, cleared_);
    format_.appendChange(output.buffer(), line, std::string_view(digits.data(), digits.size()), changes.raised(), changes.cleared());
}

void ReportFormatter::appendScanActive(
    std::string &out, std::size_t column, std::string_view code, std::uint32_t value) const
{
    const std::array<char, CODE_DIGITS> digits = paddedCode(code);
    std::array<std::string_view, ERROR_FLAG_COUNT> active;
    const std::size_t count = entriesOf(value, scanActive_, active);
    format_.appendScanActive(
        out, column, std::string_view(digits.data(), digits.size()), std::span(active.data(), count));
}

void ReportFormatter::appendScanChange(std::string &out, std::size_t column, std::string_view code,
    std::uint32_t value, std::uint32_t previous) const
{
    const std::array<char, CODE_DIGITS> digits = paddedCode(code);
    const Changes changes(value, previous, scanActive_, scanActive_);
    format_.appendScanChange(
        out, column, std::string_view(digits.data(), digits.size()), changes.raised(), changes.cleared());
}
