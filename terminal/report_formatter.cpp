/*
 * Builds each error bit's ActiveError from the definitions, escaped for a terminal when asked, and
 * turns code values into reports, change lists and scan entries through an OutputFormat and its
 * ReportShape. Entries of each kind are made per bit by build(), which marks them in built_.
 * write() prints a value byte by byte, either as a cached joined part for that byte's bits or bit
 * by bit where a byte's texts are too large to cache. Raised and cleared bits come from comparing
 * a value with the one before it.
 */
#include "report_formatter.h"

#include "error_code_decoder.h"
#include "error_report.h"
#include "text_encoding.h"

#include <algorithm>
#include <utility>

namespace {

// Each line of text made terminal-safe, its line breaks kept: a table's
// remedy may span lines, which the plain report indents.
std::string terminalSafeLines(std::string_view text)
{
    // The loop runs while at <= size, so the text after the last break (empty for "a\n") still
    // passes through appendTerminalSafe; "a\r\nb" becomes safe "a", the kept "\r\n", then safe
    // "b".
    std::string safe;
    for (std::size_t at = 0; at <= text.size();) {
        const std::size_t end = std::min(text.find_first_of("\r\n", at), text.size());
        appendTerminalSafe(safe, text.substr(at, end - at));
        if (end == text.size())
            break;
        // A "\r\n" pair is kept as one break, and a lone "\r" or "\n" as one byte.
        const std::size_t lineEnd = text.compare(end, 2, "\r\n") == 0 ? 2 : 1;
        safe += text.substr(end, lineEnd);
        at = end + lineEnd;
    }
    return safe;
}

} // namespace

// The cell texts are turned into definitions first, then handled like any other definitions.
ReportFormatter::ReportFormatter(
    const std::vector<std::string> &cellTexts, const OutputFormat &format, bool terminalSafe)
    : ReportFormatter(definitionsFromLines(cellTexts), format, terminalSafe)
{
}

ReportFormatter::ReportFormatter(const ErrorDefinitions &definitions, const OutputFormat &format, bool terminalSafe)
    : format_(format),
      shape_(format.reportShape())
{
    // Escaping is skipped where the format's own escaping already keeps a terminal safe.
    const bool escape = terminalSafe && !format.escapesControls();
    for (std::size_t bit = 0; bit < errors_.size(); ++bit) {
        ActiveError error = activeError(int(bit), definitions);
        if (escape) {
            // A text is one line on a terminal, whatever it holds.
            if (error.text) {
                std::string text;
                appendTerminalSafe(text, *error.text);
                error.text = std::move(text);
            }
            // Severity, cause and remedy keep their line breaks, with each line between them
            // escaped.
            for (std::string *detail : {&error.severity, &error.cause, &error.remedy})
                *detail = terminalSafeLines(*detail);
        }
        errors_[bit] = std::move(error);
    }
    for (std::size_t byte = 0; byte < byBit_.size(); ++byte) {
        // Each bit's part stands in 128 of its byte's: a table's long
        // remedies are written bit by bit instead of filling memory.
        std::size_t partsSize = 0;
        for (std::size_t bit = byte * 8; bit < byte * 8 + 8; ++bit) {
            const ActiveError &error = errors_[bit];
            // An absent text counts as zero bytes.
            partsSize += error.text.value_or(std::string()).size() + error.severity.size() + error.cause.size()
                + error.remedy.size();
        }
        // A byte whose eight bits hold more than MAX_BYTE_PARTS_SOURCE bytes of text is marked to
        // be written bit by bit.
        byBit_[byte] = partsSize > MAX_BYTE_PARTS_SOURCE;
    }
}

// Makes one entry of the given kind for one bit, then sets that bit in built_[kind] to record that
// it is made; ENTRY_KINDS is a count, so it makes nothing.
void ReportFormatter::build(Entry kind, std::size_t bit) const
{
    std::string &entry = entries_[kind][bit];
    const ActiveError &error = errors_[bit];
    switch (kind) {
    case Part: entry = shape_.active(error); break;
    case Raised: entry = format_.raisedEntry(error); break;
    case Cleared: entry = format_.clearedEntry(error); break;
    case ScanActive: entry = format_.scanActiveEntry(error); break;
    case ENTRY_KINDS: break;
    }
    built_[kind] |= std::uint32_t{1} << bit;
}

std::size_t ReportFormatter::entriesOf(
    std::uint32_t bits, Entry kind, std::array<std::string_view, ERROR_FLAG_COUNT> &found) const
{
    std::size_t count = 0;
    // bits &= bits - 1 clears the lowest set bit, and __builtin_ctz gives its index: bits 0b1010
    // yield bit 1's entry, then bit 3's, and a count of 2.
    for (; bits != 0; bits &= bits - 1)
        found[count++] = entry(kind, std::size_t(__builtin_ctz(bits)));
    return count;
}

ReportFormatter::Changes ReportFormatter::changes(
    std::uint32_t value, std::uint32_t previous, Entry raised, Entry cleared) const
{
    Changes found;
    // Raised bits are set now but not before, and cleared bits the reverse: value 0b0110 after
    // 0b0011 raises bit 2 and clears bit 0.
    found.raisedCount = entriesOf(value & ~previous, raised, found.raised);
    found.clearedCount = entriesOf(previous & ~value, cleared, found.cleared);
    return found;
}

const std::string &ReportFormatter::bytePart(std::size_t byte, std::size_t bits) const
{
    std::string &part = (*byteParts_)[byte][bits];
    // A part is joined on its first use and then reused; bits hold set bits in order, separated by
    // betweenErrors.
    if (part.empty()) {
        for (std::size_t bit = 0; bit < 8; ++bit) {
            if ((bits >> bit & 1) == 0)
                continue;
            if (!part.empty())
                part += shape_.betweenErrors;
            part += entry(Part, byte * 8 + bit);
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
    // A zero value writes the shape's none text, and the byte loop then writes nothing.
    if (value == 0)
        output.write(shape_.none);
    // The || stops keepsByteParts from being called once the table exists.
    const bool byteParts = byteParts_ || keepsByteParts();
    bool first = true;
    for (std::size_t byte = 0; byte < byBit_.size(); ++byte) {
        // For value 0x00000300, byte 1 gives bits 3, which stand for bits 8 and 9.
        const std::size_t bits = (value >> (8 * byte)) & 0xFF;
        if (bits == 0)
            continue;
        if (!first)
            output.write(shape_.betweenErrors);
        first = false;
        // Bytes marked in byBit_ are always written bit by bit, so their long texts never enter
        // the table.
        if (byteParts && !byBit_[byte])
            output.write(bytePart(byte, bits));
        else
            writeBitByBit(output, byte, bits);
    }
    output.write(shape_.end);
    output.write(shape_.lineEnd);
}

// std::exchange returns the old flag: false on the first code, so no table; true on a later one,
// which allocates the table. Because write stops calling here once the table exists, it is
// allocated only once.
bool ReportFormatter::keepsByteParts() const
{
    // A table of byte parts pays from the second code on.
    if (std::exchange(wroteACode_, true))
        byteParts_ = std::make_unique<ByteParts>();
    return byteParts_ != nullptr;
}

void ReportFormatter::writeBitByBit(OutputStream &output, std::size_t byte, std::size_t bits) const
{
    for (std::size_t bit = 0; bit < 8; ++bit) {
        if ((bits >> bit & 1) == 0)
            continue;
        output.write(entry(Part, byte * 8 + bit));
        // A separator follows a bit only when higher bits of the byte remain: for bits 0b101, bit
        // 0 is followed by one, since 0b101 >> 1 is nonzero, and bit 2 by none.
        if ((bits >> (bit + 1)) != 0)
            output.write(shape_.betweenErrors);
    }
}

// The change is built in the reused change_ buffer, then written with one call.
void ReportFormatter::writeChange(OutputStream &output, std::size_t line, std::string_view code,
    std::uint32_t value, std::uint32_t previous) const
{
    const std::array<char, CODE_DIGITS> digits = paddedCode(code);
    const Changes found = changes(value, previous, Raised, Cleared);
    change_.clear();
    format_.appendChange(change_, line, std::string_view(digits.data(), digits.size()),
        std::span(found.raised.data(), found.raisedCount), std::span(found.cleared.data(), found.clearedCount));
    output.write(change_);
}

void ReportFormatter::writeTimedChange(OutputStream &output, std::string_view unit, std::string_view time,
    std::uint32_t value, std::uint32_t previous) const
{
    // Unlike writeChange, the digits are made from the value itself and not from the code's text.
    const std::array<char, CODE_DIGITS> digits = upperCaseDigits(value);
    const Changes found = changes(value, previous, Raised, Cleared);
    change_.clear();
    format_.appendTimedChange(change_, unit, time, std::string_view(digits.data(), digits.size()),
        std::span(found.raised.data(), found.raisedCount),
        std::span(found.cleared.data(), found.clearedCount));
    output.write(change_);
}

void ReportFormatter::appendScanActive(
    std::string &out, std::size_t column, std::string_view code, std::uint32_t value) const
{
    const std::array<char, CODE_DIGITS> digits = paddedCode(code);
    std::array<std::string_view, ERROR_FLAG_COUNT> active;
    const std::size_t count = entriesOf(value, ScanActive, active);
    format_.appendScanActive(
        out, column, std::string_view(digits.data(), digits.size()), std::span(active.data(), count));
}

void ReportFormatter::appendScanChange(std::string &out, std::size_t column, std::string_view code,
    std::uint32_t value, std::uint32_t previous) const
{
    const std::array<char, CODE_DIGITS> digits = paddedCode(code);
    // Both raised and cleared bits use their ScanActive text; the format marks which is which, as
    // plain does with + and -.
    const Changes found = changes(value, previous, ScanActive, ScanActive);
    format_.appendScanChange(out, column, std::string_view(digits.data(), digits.size()),
        std::span(found.raised.data(), found.raisedCount), std::span(found.cleared.data(), found.clearedCount));
}
