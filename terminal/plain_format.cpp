// The plain format: what a person reads in a terminal, and what a script
// reads line by line.
#include "output_format.h"

#include <string>

namespace {

// Prints reports by PLAIN_REPORT, sends failures to the message stream and never the output, and
// in --scan writes each code's entries in brackets right after it in the copied line.
class PlainFormat final : public OutputFormat {
public:
    const ReportShape &report() const override { return PLAIN_REPORT; }

    void writeFailure(OutputStream &, MessageStream &messages, std::size_t line, std::string_view,
        std::string_view message) const override
    {
        if (line == 0) {
            messages.say(message);
            return;
        }
        std::string text = "line " + std::to_string(line) + ": ";
        text += message;
        messages.say(text);
    }

    void writeEncoded(OutputStream &output, std::uint32_t code) const override
    {
        output.write(formatPlainEncoded(code));
    }

    std::string raisedEntry(const ActiveError &error) const override { return "+ " + formatPlainActiveLine(error); }
    std::string clearedEntry(const ActiveError &error) const override { return "- " + formatPlainActiveLine(error); }

    // The line number is not used: the digits go on a line of their own, then every raised entry,
    // then every cleared one.
    void writeChange(OutputStream &output, std::size_t, std::string_view digits,
        std::span<const std::string_view> raised, std::span<const std::string_view> cleared) const override
    {
        output.write(digits);
        output.write('\n');
        for (const std::string_view entry : raised)
            output.write(entry);
        for (const std::string_view entry : cleared)
            output.write(entry);
    }

    std::string scanActiveEntry(const ActiveError &error) const override
    {
        // A bit with no text becomes "bit 5: no text", one with an empty text just "bit 5".
        if (!error.text)
            return "bit " + std::to_string(error.bit) + ": no text";
        return error.text->empty() ? "bit " + std::to_string(error.bit) : *error.text;
    }

    bool scansInLine() const override { return true; }

    void appendScanActive(std::string &out, std::size_t, std::string_view,
        std::span<const std::string_view> active) const override
    {
        // Entries A and B give " [2 active: A; B]"; a code with none still gets " [no active
        // errors]".
        if (active.empty()) {
            out += " [no active errors]";
            return;
        }
        out += " [";
        out += std::to_string(active.size());
        out += " active: ";
        appendJoined(out, active, "");
        out += ']';
    }

    void appendScanChange(std::string &out, std::size_t, std::string_view,
        std::span<const std::string_view> raised, std::span<const std::string_view> cleared) const override
    {
        // Raised entries are marked + and cleared ones -, with "; " between the groups only when
        // both have some: raised A and cleared B give " [+A; -B]".
        out += " [";
        appendJoined(out, raised, "+");
        if (!raised.empty() && !cleared.empty())
            out += "; ";
        appendJoined(out, cleared, "-");
        out += ']';
    }

    // Leaves out untouched and returns false, so a failure found in a scan is told as a message of
    // its own.
    bool appendScanFailure(std::string &, std::size_t, std::string_view, std::string_view) const override
    {
        return false;
    }

    void writeScanLine(OutputStream &output, std::string_view, std::size_t, std::string_view text,
        std::string_view entries) const override
    {
        output.write(text);
        output.write(entries);
    }

private:
    // Appends the entries joined by "; ", each preceded by mark; for "ab" and "c" with mark "+",
    // size is (2-1)*2 + 2*1 + 3 = 7, giving "+ab; +c".
    static void appendJoined(std::string &out, std::span<const std::string_view> entries, std::string_view mark)
    {
        // Sized once and copied into: a log's code may have 32 entries, and
        // an append each costs more than the bytes.
        constexpr std::string_view SEPARATOR = "; ";
        // Returning here keeps entries.size() - 1 from wrapping below zero.
        if (entries.empty())
            return;
        std::size_t size = (entries.size() - 1) * SEPARATOR.size() + entries.size() * mark.size();
        for (const std::string_view entry : entries)
            size += entry.size();
        std::size_t at = out.size();
        // Resized once, then each part is copied in place at at, which ends exactly at the new
        // size.
        out.resize(at + size);
        const auto copy = [&out, &at](std::string_view part) {
            part.copy(out.data() + at, part.size());
            at += part.size();
        };
        for (std::size_t i = 0; i < entries.size(); ++i) {
            if (i > 0)
                copy(SEPARATOR);
            copy(mark);
            copy(entries[i]);
        }
    }
};

} // namespace

const OutputFormat &plainOutput()
{
    // Built on the first call and shared by every later one.
    static const PlainFormat format;
    return format;
}
