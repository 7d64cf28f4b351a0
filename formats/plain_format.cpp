// The plain format: what a person reads in a terminal, and what a script
// reads line by line; the window copies its reports too.
#include "output_format.h"

#include "digits.h"
#include "error_code_decoder.h"

#include <array>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// An indented "name: value" line; each line break of the value starts a
// line indented further, so that no line of it reads as a bit's.
void appendDetailLine(std::string &out, std::string_view name, std::string_view value)
{
    // An empty value writes nothing, not even the name, so a missing severity, cause or remedy
    // leaves no line at all.
    if (value.empty())
        return;
    out += "  ";
    out += name;
    out += ": ";
    // Copies the value byte by byte. Each line end, whether CR, LF or the pair CR LF, becomes one
    // line break followed by four blanks. For example, "a\r\nb" under the name "cause" gives "
    // cause: a\n    b\n".
    for (std::size_t at = 0; at < value.size(); ++at) {
        if (value[at] != '\r' && value[at] != '\n') {
            out += value[at];
            continue;
        }
        // CR LF counts as one break: stepping over its LF here keeps it from adding a second,
        // empty indented line.
        if (value[at] == '\r' && at + 1 < value.size() && value[at + 1] == '\n')
            ++at;
        out += "\n    ";
    }
    out += '\n';
}

// "<bit> 0x<mask> <text>", the text "(no text)" when none defines the bit,
// then the details a table gives, each line with its line end.
std::string activeLine(const ActiveError &error)
{
    // The text has three cases: no text at all gives " (no text)", an empty text adds nothing
    // after the mask, and any other text follows after one blank.
    std::string line = std::to_string(error.bit) + ' ' + maskText(error.mask);
    if (!error.text)
        line += " (no text)";
    else if (!error.text->empty())
        line += ' ' + *error.text;
    line += '\n';
    // Details follow the name line in a fixed order (severity, cause, remedy), each skipped when
    // empty.
    appendDetailLine(line, "severity", error.severity);
    appendDetailLine(line, "cause", error.cause);
    appendDetailLine(line, "remedy", error.remedy);
    return line;
}

// "at 2026-12-17T21:43:09" or, where the log has no time, "at line 12".
void appendAt(std::string &out, const LogTime &time)
{
    // A log without clock times is placed by its line number instead.
    if (time.hasTime()) {
        out += "at ";
        time.appendText(out);
    } else {
        out += "at line ";
        out += std::to_string(time.line());
    }
}

// Room for the longest text putDuration writes; putClearedEnd's static_assert counts on it
// together with EPISODE_END_BYTES.
constexpr std::size_t DURATION_BYTES = 40;

// putDuration() of a minute or more.
char *putLongDuration(char *at, const LogDuration &duration)
{
    // putTwo always writes two zero-padded digits, so every unit after the leading one reads like
    // "2m05s".
    const auto putTwo = [&at](unsigned value) { at = Digits::putTwo(at, value); };
    // The leading unit is written unpadded: one digit under 10, two under 100, and otherwise
    // to_chars with 20 bytes of room, enough for any 64-bit value.
    const auto putNumber = [&at](std::uint64_t value) {
        if (value < 10) {
            *at++ = char('0' + value);
        } else if (value < 100) {
            at = Digits::putTwo(at, unsigned(value));
        } else {
            at = std::to_chars(at, at + 20, value).ptr;
        }
    };
    // Splits milliseconds into whole seconds and a remainder, then each larger unit the same way,
    // the leading unit keeping whatever exceeds its range. For example, 3,723,004 ms is 3723 s and
    // 4 ms, then 62 min and 3 s, then 1 h and 2 min. That gives "1h02m03s", or "1h02m03.004s" when
    // milliseconds are shown.
    const auto amount = std::uint64_t(duration.amount);
    const std::uint64_t allSeconds = amount / 1000;
    const auto millis = unsigned(amount - allSeconds * 1000);
    // Under a minute the seconds lead unpadded, as in putDuration.
    if (allSeconds < 60) {
        putNumber(allSeconds);
    } else {
        const std::uint64_t allMinutes = allSeconds / 60;
        const auto seconds = unsigned(allSeconds - allMinutes * 60);
        if (allMinutes < 60) {
            putNumber(allMinutes);
        } else {
            const std::uint64_t allHours = allMinutes / 60;
            const auto minutes = unsigned(allMinutes - allHours * 60);
            if (allHours < 24) {
                putNumber(allHours);
            } else {
                // From one day on, days lead unpadded and the hours follow padded: 90,000,000 ms
                // is 25 h, written "1d01h00m00s".
                putNumber(allHours / 24);
                *at++ = 'd';
                putTwo(unsigned(allHours % 24));
            }
            *at++ = 'h';
            putTwo(minutes);
        }
        *at++ = 'm';
        putTwo(seconds);
    }
    // Milliseconds are always three zero-padded digits after the point, so 5 ms reads ".005".
    if (duration.showsMillis) {
        *at++ = '.';
        at = Digits::putThree(at, millis);
    }
    *at++ = 's';
    return at;
}

// A duration in milliseconds as "1.250s", "2m05s", "1h02m03s" or
// "3d04h05m06s", into a buffer of DURATION_BYTES at at; returns its end.
// A history tells one for every cleared error: under a minute, as most
// are, it takes a short way.
inline char *putDuration(char *at, const LogDuration &duration)
{
    const auto amount = std::uint64_t(duration.amount); // never negative
    // Below 60,000 ms only seconds (at most two digits) and milliseconds are needed, so the unit
    // breakdown is skipped.
    if (amount >= 60'000) [[unlikely]]
        return putLongDuration(at, duration);
    const auto millis = unsigned(amount);
    const unsigned seconds = millis / 1000;
    // For example, 59,999 ms gives 59 through putTwo and 999 through putThree: "59.999s". And
    // 7,250 ms gives "7.250s", or "7s" when milliseconds are not shown.
    if (seconds < 10)
        *at++ = char('0' + seconds);
    else
        at = Digits::putTwo(at, seconds);
    if (duration.showsMillis) {
        *at++ = '.';
        at = Digits::putThree(at, millis - seconds * 1000);
    }
    *at++ = 's';
    return at;
}

// As putDuration(), any kind: "3 lines", "an unknown time".
void appendDuration(std::string &out, const LogDuration &duration)
{
    // Any kind other than Unknown and Lines is written by putDuration as milliseconds.
    if (duration.kind == LogDuration::Kind::Unknown) {
        out += "an unknown time";
        return;
    }
    if (duration.kind == LogDuration::Kind::Lines) {
        out += std::to_string(duration.amount);
        // Singular only for exactly one: "1 line", but "0 lines" and "3 lines".
        out += duration.amount == 1 ? " line" : " lines";
        return;
    }
    std::array<char, DURATION_BYTES> text; // NOLINT: written before it is read
    // The end pointer putDuration returns marks how many of the DURATION_BYTES bytes it wrote.
    out.append(text.data(), std::size_t(putDuration(text.data(), duration) - text.data()));
}

// "<bit> 0x<mask> <text>" as a report's line, without its details.
void appendErrorName(std::string &out, const ActiveError &error)
{
    // The same name as activeLine's first line, but without its line end or details, so the caller
    // can go on writing on the same line.
    out += std::to_string(error.bit);
    out += ' ';
    out += maskText(error.mask);
    if (!error.text)
        out += " (no text)";
    else if (!error.text->empty())
        (out += ' ') += *error.text;
}

void appendUnit(std::string &out, std::string_view unit)
{
    // An empty unit adds nothing, so output without a unit carries no prefix at all.
    if (unit.empty())
        return;
    out += "unit ";
    out += unit;
    out += ": ";
}

// Pieces copied into room made once: a code may have 32 entries, and an
// append each costs more than their bytes.
class Filler {
public:
    // The constructor grows out by size at once; copy then fills that room from the old end. The
    // caller must copy pieces totalling exactly size: fewer leave the zero bytes that resize put
    // there, and more would write beyond the room.
    Filler(std::string &out, std::size_t size) : out_(out), at_(out.size()) { out.resize(at_ + size); }
    void copy(std::string_view piece)
    {
        piece.copy(out_.data() + at_, piece.size());
        at_ += piece.size();
    }

private:
    std::string &out_;
    std::size_t at_;
};

std::size_t sizeOf(std::span<const std::string_view> pieces)
{
    // The total bytes of the pieces, used to size a Filler in advance.
    std::size_t size = 0;
    for (const std::string_view piece : pieces)
        size += piece.size();
    return size;
}

// The plain report's ReportShape: activeLine formats each entry, and "No active errors" is among
// its texts.
constexpr ReportShape PLAIN_REPORT{"", "\n", activeLine, "", "No active errors\n", "", "", false};

class PlainFormat final : public OutputFormat {
public:
    const ReportShape &reportShape() const override { return PLAIN_REPORT; }

    void appendFailure(std::string &, std::string &message, std::size_t line, std::string_view,
        std::string_view reason) const override
    {
        if (line != 0) {
            message += "line ";
            message += std::to_string(line);
            message += ": ";
        }
        message += reason;
    }

    void appendEncoded(std::string &out, std::uint32_t code) const override
    {
        // upperCaseDigits gives exactly CODE_DIGITS characters, written as they are and followed
        // by a line end.
        const std::array<char, CODE_DIGITS> digits = upperCaseDigits(code);
        out.append(digits.begin(), digits.end());
        out += '\n';
    }

    // Raised entries start "+ " and cleared ones "- ", each followed by the full activeLine,
    // details included.
    std::string raisedEntry(const ActiveError &error) const override { return "+ " + activeLine(error); }
    std::string clearedEntry(const ActiveError &error) const override { return "- " + activeLine(error); }

    void appendChange(std::string &out, std::size_t, std::string_view digits,
        std::span<const std::string_view> raised, std::span<const std::string_view> cleared) const override
    {
        // The size is the digits, 1 byte for their line end, and every entry. The entries already
        // carry their own line ends, as raisedEntry and clearedEntry make them.
        Filler filler(out, digits.size() + 1 + sizeOf(raised) + sizeOf(cleared));
        filler.copy(digits);
        filler.copy("\n");
        for (const std::string_view entry : raised)
            filler.copy(entry);
        for (const std::string_view entry : cleared)
            filler.copy(entry);
    }

    void appendTimedChange(std::string &out, std::string_view unit, std::string_view time,
        std::string_view digits, std::span<const std::string_view> raised,
        std::span<const std::string_view> cleared) const override
    {
        // start marks where this change begins, so that with a unit only its own lines are
        // rebuilt.
        const std::size_t start = out.size();
        out += time;
        out += ' ';
        appendChange(out, 0, digits, raised, cleared);
        if (unit.empty())
            return;
        // Every line names the device, so that grep finds all of one.
        std::string lines = out.substr(start);
        out.resize(start);
        for (std::size_t from = 0; from < lines.size();) {
            // Each line is taken to end in '\n', as appendChange's digits line and entries do; the
            // last line's break ends the loop.
            const std::size_t end = lines.find('\n', from);
            appendUnit(out, unit);
            out.append(lines, from, end - from + 1);
            from = end + 1;
        }
    }

    void appendSourceEvent(std::string &out, std::string_view time, std::string_view event,
        std::string_view reason) const override
    {
        // Writes "time event: reason", leaving out ": reason" when the reason is empty.
        out += time;
        out += ' ';
        out += event;
        if (!reason.empty()) {
            out += ": ";
            out += reason;
        }
        out += '\n';
    }

    std::string scanActiveEntry(const ActiveError &error) const override
    {
        // The error's text alone, "bit N" when that text is empty, or "bit N: no text" when there
        // is none.
        if (!error.text)
            return "bit " + std::to_string(error.bit) + ": no text";
        return error.text->empty() ? "bit " + std::to_string(error.bit) : *error.text;
    }

    // Plain scans write their entries on the scanned text's own line, as appendScanLine does.
    bool scansInLine() const override { return true; }

    void appendScanActive(std::string &out, std::size_t, std::string_view,
        std::span<const std::string_view> active) const override
    {
        // For example, the entries "A" and "B" give " [2 active: A; B]".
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
        // Raised entries are marked "+" and cleared ones "-", the two groups split by "; " only
        // when both are present: one of each gives " [+A; -B]".
        out += " [";
        appendJoined(out, raised, "+");
        if (!raised.empty() && !cleared.empty())
            out += "; ";
        appendJoined(out, cleared, "-");
        out += ']';
    }

    bool appendScanFailure(std::string &, std::size_t, std::string_view, std::string_view) const override
    {
        // Writes nothing for a scan failure and answers false.
        return false;
    }

    void appendScanLine(std::string &out, std::string_view, std::string_view, std::size_t,
        std::string_view text, std::string_view entries) const override
    {
        // The scanned text followed by its entries, with no line end added here.
        out += text;
        out += entries;
    }

    std::string episodeLead(
        std::string_view unit, HistoryEpisode::Change change, const ActiveError &error) const override
    {
        std::string lead;
        appendUnit(lead, unit);
        lead += change == HistoryEpisode::Change::Raised ? "raised " : "cleared ";
        appendErrorName(lead, error);
        lead += ' ';
        return lead;
    }

    void appendEpisodeTime(std::string &out, const LogTime &at) const override { appendAt(out, at); }

    void appendEpisodeEnd(std::string &out, const HistoryEpisode &episode) const override
    {
        // Only a clearing carries a duration; a raise ends its line at once.
        if (episode.change != HistoryEpisode::Change::Cleared) {
            out += '\n';
            return;
        }
        std::array<char, EPISODE_END_BYTES> text; // NOLINT: written before it is read
        // putClearedEnd writes millisecond durations straight into the buffer. For other kinds it
        // returns null, and appendDuration writes " after 3 lines" or " after an unknown time".
        if (const char *end = putClearedEnd(text.data(), episode.after)) {
            out.append(text.data(), std::size_t(end - text.data()));
            return;
        }
        out += " after ";
        appendDuration(out, episode.after);
        out += '\n';
    }

    char *putClearedEnd(char *at, const LogDuration &after) const override
    {
        // Writes " after <duration>\n" into a caller's buffer of EPISODE_END_BYTES and returns its
        // end, or nullptr for any kind but milliseconds. The static_assert checks that " after ",
        // the longest duration and the line end fit.
        if (after.kind != LogDuration::Kind::Milliseconds)
            return nullptr;
        static constexpr std::string_view AFTER = " after ";
        static_assert(AFTER.size() + DURATION_BYTES + 1 <= EPISODE_END_BYTES);
        std::memcpy(at, AFTER.data(), AFTER.size());
        at = putDuration(at + AFTER.size(), after);
        *at++ = '\n';
        return at;
    }

    void appendSummary(std::string &out, std::string_view unit, const ErrorSummary &summary,
        const ActiveError &error) const override
    {
        appendUnit(out, unit);
        out += "summary ";
        appendErrorName(out, error);
        out += ": ";
        out += std::to_string(summary.episodes);
        out += summary.episodes == 1 ? " episode, first raised " : " episodes, first raised ";
        appendAt(out, summary.firstRaised);
        // "last cleared" appears only when lastCleared holds a value.
        if (summary.lastCleared) {
            out += ", last cleared ";
            appendAt(out, *summary.lastCleared);
        }
        out += ", active ";
        appendDuration(out, summary.total);
        out += " in all, longest ";
        appendDuration(out, summary.longest);
        if (summary.stillActive)
            out += ", still active";
        out += '\n';
    }

protected:
    void appendUndecodable(std::string &out, std::string_view input, std::string_view failure) const override
    {
        // The input as given on one line, then the failure on the next.
        out += input;
        out += '\n';
        out += failure;
        out += '\n';
    }

private:
    static void appendJoined(
        std::string &out, std::span<const std::string_view> entries, std::string_view mark)
    {
        constexpr std::string_view SEPARATOR = "; ";
        // An empty list writes nothing, which also keeps entries.size() - 1 from wrapping below
        // zero.
        if (entries.empty())
            return;
        // Each entry gets mark before it and "; " between entries. For "A" and "B" with mark "+",
        // the size is 2·1 + 2·1 + 2 = 6, giving "+A; +B".
        Filler filler(
            out, (entries.size() - 1) * SEPARATOR.size() + entries.size() * mark.size() + sizeOf(entries));
        for (std::size_t i = 0; i < entries.size(); ++i) {
            if (i > 0)
                filler.copy(SEPARATOR);
            filler.copy(mark);
            filler.copy(entries[i]);
        }
    }
};

} // namespace

const OutputFormat &plainOutput()
{
    // A function-local static, built on the first call and returned as the same object every time.
    static const PlainFormat format;
    return format;
}
