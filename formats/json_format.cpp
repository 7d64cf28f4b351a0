// The JSON format: one object a line (JSON Lines), for jq and scripts.
#include "output_format.h"

#include "error_code_decoder.h"
#include "text_encoding.h"

#include <array>
#include <string>

// Copies byte by byte, so utf8 must already be UTF-8; bytes of 0x80 and up pass through raw,
// except the lead byte of a C1 control.
void appendJsonString(std::string &out, std::string_view utf8)
{
    static constexpr std::string_view HEX = "0123456789abcdef";
    out += '"';
    for (std::size_t at = 0; at < utf8.size(); ++at) {
        const char c = utf8[at];
        if (c == '\xC2' && at + 1 < utf8.size()
            && (static_cast<unsigned char>(utf8[at + 1]) & 0xE0) == 0x80) {
            const auto codePoint = static_cast<unsigned char>(utf8[++at]);
            out += "\\u00";
            out += HEX[codePoint >> 4];
            out += HEX[codePoint & 0xF];
            continue;
        }
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (static_cast<unsigned char>(c) < 0x20) {
                out += "\\u00";
                out += HEX[static_cast<unsigned char>(c) >> 4];
                out += HEX[static_cast<unsigned char>(c) & 0xF];
            } else {
                out += c;
            }
        }
    }
    out += '"';
}

namespace {

// Outside input may be any bytes; JSON must be UTF-8.
void appendJsonBytes(std::string &out, std::string_view bytes)
{
    // Replacing bad bytes with U+FFFD first meets appendJsonString's need for UTF-8.
    appendJsonString(out, utf8WithReplacements(bytes));
}

void appendJsonMember(std::string &out, std::string_view name, std::string_view value)
{
    // An empty value drops the member, key and all; the leading comma needs a member before it, as
    // bit is in activeObject.
    if (value.empty())
        return;
    out += ",\"";
    out += name;
    out += "\":";
    appendJsonString(out, value);
}

// "text" null for no text; "severity", "cause" and "remedy" only where given.
std::string activeObject(const ActiveError &error)
{
    // bit goes in as a bare number and the mask text in quotes as maskText gives it, while the
    // error text goes through appendJsonString.
    std::string json = "{\"bit\":" + std::to_string(error.bit);
    json += R"(,"mask":")" + maskText(error.mask) + R"(","text":)";
    if (error.text)
        appendJsonString(json, *error.text);
    else
        json += "null";
    appendJsonMember(json, "severity", error.severity);
    appendJsonMember(json, "cause", error.cause);
    appendJsonMember(json, "remedy", error.remedy);
    json += '}';
    return json;
}

// In ReportShape order: with none empty, a code without active errors reads
// {"code":"<digits>","active":[]}, and one with errors lists their objects joined by commas; then
// comes a newline, and the format's escaping counts as terminal-safe.
constexpr ReportShape JSON_REPORT{R"({"code":")", R"(","active":[)", activeObject, ",", "", "]}", "\n", true};

// name as RFC 3339 ("time":"..."), or where the log has no time its line:
// "line":N for the time itself, "<name>_line":N for another.
void appendJsonTime(std::string &out, std::string_view name, const LogTime &time)
{
    out += ",\"";
    if (time.hasTime()) {
        out += name;
        out += "\":\"";
        time.appendText(out);
        out += '"';
        return;
    }
    // Without a time the key names the line: "time" becomes "line", and any other name gets a
    // prefix, so "raised" writes "raised_line":42.
    if (name != "time")
        (out += name) += '_';
    out += "line\":";
    out += std::to_string(time.line());
}

// name_seconds (a number, to the millisecond) or name_lines; nothing for an
// unknown time.
void appendJsonDuration(std::string &out, std::string_view name, const LogDuration &duration)
{
    // An unknown duration writes nothing, not even a comma.
    if (duration.kind == LogDuration::Kind::Unknown)
        return;
    out += ",\"";
    out += name;
    if (duration.kind == LogDuration::Kind::Lines) {
        out += "_lines\":";
        out += std::to_string(duration.amount);
        return;
    }
    out += "_seconds\":";
    // Milliseconds become seconds with up to three decimals: 1500 gives 1.5, 2050 gives 2.05, 3000
    // gives 3.
    out += std::to_string(duration.amount / 1000);
    if (const std::int64_t millis = duration.amount % 1000; millis != 0) {
        // Adding 1000 and dropping the first digit pads the fraction to three digits (50 gives
        // "050"); trailing zeros go next, and since millis is not 0, at least one digit is left.
        std::string fraction = std::to_string(1000 + millis).substr(1);
        while (fraction.back() == '0')
            fraction.pop_back();
        (out += '.') += fraction;
    }
}

void appendJsonUnit(std::string &out, std::string_view unit)
{
    if (unit.empty())
        return;
    out += R"(,"unit":)";
    appendJsonBytes(out, unit);
}

// Each record is one object on its own line, except scan entries, which are bare objects that
// appendScanLine puts in its codes array.
class JsonFormat final : public OutputFormat {
public:
    const ReportShape &reportShape() const override { return JSON_REPORT; }

    void appendFailure(std::string &out, std::string &, std::size_t, std::string_view input,
        std::string_view reason) const override
    {
        // The line and the message buffer go unused: a failure is written to out as the same
        // object as an undecodable code.
        appendUndecodable(out, input, reason);
    }

    void appendEncoded(std::string &out, std::uint32_t code) const override
    {
        out += "{\"bits\":[";
        bool first = true;
        // Bits are listed from 0 up, so code 5 gives "bits":[0,2].
        for (int bit = 0; bit < ERROR_FLAG_COUNT; ++bit) {
            if ((code >> bit & 1U) == 0)
                continue;
            if (!first)
                out += ',';
            out += std::to_string(bit);
            first = false;
        }
        const std::array<char, CODE_DIGITS> digits = upperCaseDigits(code);
        out += "],\"code\":\"";
        out.append(digits.begin(), digits.end());
        out += "\"}\n";
    }

    // Raised and cleared entries are alike; the arrays they go into tell them apart.
    std::string raisedEntry(const ActiveError &error) const override { return activeObject(error); }
    std::string clearedEntry(const ActiveError &error) const override { return activeObject(error); }

    void appendChange(std::string &out, std::size_t line, std::string_view digits,
        std::span<const std::string_view> raised, std::span<const std::string_view> cleared) const override
    {
        out += '{';
        if (line != 0) {
            out += R"("line":)";
            out += std::to_string(line);
            out += ',';
        }
        appendChangeMembers(out, digits, raised, cleared);
    }

    void appendTimedChange(std::string &out, std::string_view unit, std::string_view time,
        std::string_view digits, std::span<const std::string_view> raised,
        std::span<const std::string_view> cleared) const override
    {
        out += R"({"time":")";
        out += time;
        out += '"';
        appendJsonUnit(out, unit);
        // appendJsonUnit brings its own leading comma and appendChangeMembers none, so this comma
        // goes between them.
        out += ',';
        appendChangeMembers(out, digits, raised, cleared);
    }

    // A change's code, raised and cleared entries, and the object's end.
    static void appendChangeMembers(std::string &out, std::string_view digits,
        std::span<const std::string_view> raised, std::span<const std::string_view> cleared)
    {
        out += R"("code":")";
        out += digits;
        out += R"(","raised":[)";
        appendJoined(out, raised);
        out += R"(],"cleared":[)";
        appendJoined(out, cleared);
        out += "]}\n";
    }

    void appendSourceEvent(std::string &out, std::string_view time, std::string_view event,
        std::string_view reason) const override
    {
        out += R"({"time":")";
        out += time;
        out += R"(","event":")";
        out += event;
        out += '"';
        // A reason is written only when there is one, as outside bytes.
        if (!reason.empty()) {
            out += R"(,"reason":)";
            appendJsonBytes(out, reason);
        }
        out += "}\n";
    }

    void appendTimedFailure(std::string &out, std::string &, std::string_view unit, std::string_view time,
        std::string_view input, std::string_view reason) const override
    {
        out += R"({"time":")";
        out += time;
        out += '"';
        appendJsonUnit(out, unit);
        out += R"(,"input":)";
        appendJsonBytes(out, input);
        out += R"(,"error":)";
        appendJsonBytes(out, reason);
        out += "}\n";
    }

    std::string scanActiveEntry(const ActiveError &error) const override { return activeObject(error); }

    // Entries are gathered per line and written with that line by appendScanLine.
    bool scansInLine() const override { return false; }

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

    bool appendScanFailure(
        std::string &out, std::size_t column, std::string_view input, std::string_view message) const override
    {
        appendEntryStart(out, column);
        out += R"(,"input":)";
        appendJsonBytes(out, input);
        out += R"(,"error":)";
        appendJsonBytes(out, message);
        out += '}';
        // A failure is always an entry in the line's codes array here.
        return true;
    }

    void appendScanLine(std::string &out, std::string_view file, std::string_view unit, std::size_t line,
        std::string_view text, std::string_view entries) const override
    {
        // file and unit each carry their own trailing comma, so line follows whichever came
        // before.
        out += '{';
        if (!file.empty()) {
            out += R"("file":)";
            appendJsonBytes(out, file);
            out += ',';
        }
        if (!unit.empty()) {
            out += R"("unit":)";
            appendJsonBytes(out, unit);
            out += ',';
        }
        out += R"("line":)";
        out += std::to_string(line);
        out += R"(,"text":)";
        appendJsonBytes(out, text);
        out += R"(,"codes":[)";
        // entries is already JSON, built by the appendScan functions, so it goes in unescaped.
        out += entries;
        out += "]}\n";
    }

    std::string episodeLead(
        std::string_view unit, HistoryEpisode::Change change, const ActiveError &error) const override
    {
        // The object stays open: appendEpisodeTime adds the time member and appendEpisodeEnd
        // closes it with the line end.
        std::string lead =
            change == HistoryEpisode::Change::Raised ? R"({"episode":"raised")" : R"({"episode":"cleared")";
        appendJsonUnit(lead, unit);
        lead += R"(,"error":)";
        lead += activeObject(error);
        return lead;
    }

    void appendEpisodeTime(std::string &out, const LogTime &at) const override
    {
        appendJsonTime(out, "time", at);
    }

    void appendEpisodeEnd(std::string &out, const HistoryEpisode &episode) const override
    {
        // Only a cleared episode tells when it was raised and how long it lasted.
        if (episode.change == HistoryEpisode::Change::Cleared) {
            appendJsonTime(out, "raised", episode.raisedAt);
            appendJsonDuration(out, "after", episode.after);
        }
        out += "}\n";
    }

    void appendSummary(std::string &out, std::string_view unit, const ErrorSummary &summary,
        const ActiveError &error) const override
    {
        // The error's own object nests under "summary"; the unit, count, times and durations
        // follow at the top level.
        out += R"({"summary":)";
        out += activeObject(error);
        appendJsonUnit(out, unit);
        out += R"(,"episodes":)";
        out += std::to_string(summary.episodes);
        appendJsonTime(out, "first_raised", summary.firstRaised);
        // last_cleared is written only when it is set; total and longest vanish when unknown.
        if (summary.lastCleared)
            appendJsonTime(out, "last_cleared", *summary.lastCleared);
        appendJsonDuration(out, "total", summary.total);
        appendJsonDuration(out, "longest", summary.longest);
        out += summary.stillActive ? R"(,"active":true})" : R"(,"active":false})";
        out += '\n';
    }

protected:
    void appendUndecodable(std::string &out, std::string_view input, std::string_view failure) const override
    {
        // Its own line, as report() expects, with input and failure both treated as outside bytes.
        out += "{\"input\":";
        appendJsonBytes(out, input);
        out += ",\"error\":";
        appendJsonBytes(out, failure);
        out += "}\n";
    }

private:
    static void appendEntryStart(std::string &out, std::size_t column)
    {
        // out is one line's entry buffer: every entry but the first gets a comma, so the buffer
        // must be empty when a line begins.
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
        // Entries are JSON already; with none, the brackets stay empty.
        for (std::size_t i = 0; i < entries.size(); ++i) {
            if (i > 0)
                out += ',';
            out += entries[i];
        }
    }
};

} // namespace

const OutputFormat &jsonOutput()
{
    // One instance is built on the first call and shared by reference.
    static const JsonFormat format;
    return format;
}
