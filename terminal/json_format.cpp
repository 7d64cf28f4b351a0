// The JSON format: one object a line (JSON Lines), for jq and scripts.
#include "output_format.h"

#include "text_encoding.h"

#include <string>

namespace {

// Every write ends with a newline, so each report, change or scan line is one JSON object on its
// own line.
class JsonFormat final : public OutputFormat {
public:
    const ReportShape &report() const override { return JSON_REPORT; }

    // The failure goes out as an ErrorReport with only input and failure set. The message stream
    // and the number are not used.
    void writeFailure(OutputStream &output, MessageStream &, std::size_t, std::string_view input,
        std::string_view message) const override
    {
        ErrorReport report;
        report.input = input;
        report.failure = message;
        output.write(formatJsonReport(report));
        output.write('\n');
    }

    void writeEncoded(OutputStream &output, std::uint32_t code) const override
    {
        output.write(formatJsonEncoded(code));
        output.write('\n');
    }

    std::string raisedEntry(const ActiveError &error) const override { return formatJsonActive(error); }
    std::string clearedEntry(const ActiveError &error) const override { return formatJsonActive(error); }

    void writeChange(OutputStream &output, std::size_t line, std::string_view digits,
        std::span<const std::string_view> raised, std::span<const std::string_view> cleared) const override
    {
        output.write('{');
        if (line != 0) {
            output.write(R"("line":)");
            output.write(std::to_string(line));
            output.write(',');
        }
        output.write(R"("code":")");
        output.write(digits);
        output.write(R"(","raised":[)");
        writeJoined(output, raised);
        output.write(R"(],"cleared":[)");
        writeJoined(output, cleared);
        output.write("]}\n");
    }

    std::string scanActiveEntry(const ActiveError &error) const override { return formatJsonActive(error); }

    // False makes the scanner hold each line and gather its entries with the appendScan methods,
    // then hand them to writeScanLine as one object instead of echoing the line.
    bool scansInLine() const override { return false; }

    // Entries pile up in out, comma-separated. Each looks like
    // {"at":5,"code":"0000002A","active":[...]}.
    void appendScanActive(std::string &out, std::size_t column, std::string_view digits,
        std::span<const std::string_view> active) const override
    {
        appendCodeStart(out, column, digits);
        out += R"(,"active":[)";
        appendJoined(out, active);
        out += "]}";
    }

    void appendScanChange(std::string &out, std::size_t column, std::string_view digits,
        std::span<const std::string_view> raised, std::span<const std::string_view> cleared) const override
    {
        appendCodeStart(out, column, digits);
        out += R"(,"raised":[)";
        appendJoined(out, raised);
        out += R"(],"cleared":[)";
        appendJoined(out, cleared);
        out += "]}";
    }

    // Returns true because the failure becomes an entry of the line, so the caller need not also
    // tell it in messages. Input and message are made valid UTF-8 before they are escaped.
    bool appendScanFailure(std::string &out, std::size_t column, std::string_view input,
        std::string_view message) const override
    {
        appendEntryStart(out, column);
        out += R"(,"input":)";
        appendJsonString(out, utf8WithReplacements(input));
        out += R"(,"error":)";
        appendJsonString(out, utf8WithReplacements(message));
        out += '}';
        return true;
    }

    // An empty file leaves out the "file" key. The object's head is built in a string and written,
    // then the comma-joined entries go out as given between the brackets.
    void writeScanLine(OutputStream &output, std::string_view file, std::size_t line, std::string_view text,
        std::string_view entries) const override
    {
        std::string object = "{";
        if (!file.empty()) {
            object += R"("file":)";
            appendJsonString(object, utf8WithReplacements(file));
            object += ',';
        }
        object += R"("line":)" + std::to_string(line) + R"(,"text":)";
        appendJsonString(object, utf8WithReplacements(text));
        object += R"(,"codes":[)";
        output.write(object);
        output.write(entries);
        output.write("]}\n");
    }

private:
    // A comma goes in only when out already holds an entry, so the first entry starts bare.
    static void appendEntryStart(std::string &out, std::size_t column)
    {
        if (!out.empty())
            out += ',';
        out += R"({"at":)";
        out += std::to_string(column);
    }

    static void appendCodeStart(std::string &out, std::size_t column, std::string_view digits)
    {
        appendEntryStart(out, column);
        out += R"(,"code":")";
        out += digits;
        out += '"';
    }

    static void appendJoined(std::string &out, std::span<const std::string_view> entries)
    {
        for (std::size_t i = 0; i < entries.size(); ++i) {
            if (i > 0)
                out += ',';
            out += entries[i];
        }
    }

    static void writeJoined(OutputStream &output, std::span<const std::string_view> entries)
    {
        for (std::size_t i = 0; i < entries.size(); ++i) {
            if (i > 0)
                output.write(',');
            output.write(entries[i]);
        }
    }
};

} // namespace

// A single static instance, built on first use, is shared by every caller.
const OutputFormat &jsonOutput()
{
    static const JsonFormat format;
    return format;
}
