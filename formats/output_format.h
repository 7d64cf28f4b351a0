#pragma once

#include "error_history.h"
#include "error_report.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

// A decoded code's report in one format, spelled once for the format's own
// report() and for the terminal's fast tables built from it: beforeCode, the
// 8 digits, afterCode, then each active error (joined by betweenErrors) or
// none, then end and lineEnd.
struct ReportShape {
    std::string_view beforeCode;
    std::string_view afterCode;
    std::string (*active)(const ActiveError &error);
    std::string_view betweenErrors;
    std::string_view none;
    std::string_view end;
    std::string_view lineEnd;
    bool escapesControls; // its own escaping already keeps a terminal safe
};

// How one output format words each thing a front end prints: a code's
// report, input that cannot be read, an encoded code, a change between codes
// and the codes found in a log line. Each format lives in a file of its own
// and is chosen once (the terminal by its row in the option table; the
// window's copied report is the plain one). Every piece is appended to a
// string, so that no format knows where its bytes go.
class OutputFormat {
public:
    virtual ~OutputFormat() = default;

    [[nodiscard]] virtual const ReportShape &reportShape() const = 0;
    // Its own escaping already keeps a terminal safe.
    [[nodiscard]] bool escapesControls() const { return reportShape().escapesControls; }

    // A code's report, line end included: its active errors, or for an
    // undecodable one its input and failure.
    [[nodiscard]] std::string report(const ErrorReport &report) const;

    // A code or bit that cannot be read, with a front end's reason; line 0
    // for an argument. Appended to out as output, or, where the format keeps
    // its output for reports, to message as a message of its own.
    virtual void appendFailure(std::string &out, std::string &message, std::size_t line,
        std::string_view input, std::string_view reason) const = 0;

    // The code in which some bits are set (--encode).
    virtual void appendEncoded(std::string &out, std::uint32_t code) const = 0;

    // --changes: an error raised or cleared since the code before, and a code
    // with its changes (entries as these two functions built them).
    [[nodiscard]] virtual std::string raisedEntry(const ActiveError &error) const = 0;
    [[nodiscard]] virtual std::string clearedEntry(const ActiveError &error) const = 0;
    virtual void appendChange(std::string &out, std::size_t line, std::string_view digits,
        std::span<const std::string_view> raised, std::span<const std::string_view> cleared) const = 0;

    // --watch: a change stamped with the time it was seen (RFC 3339), of a
    // device (--unit-pattern; empty: the one), and what happened to the
    // source (an event's name and, for a loss, why).
    virtual void appendTimedChange(std::string &out, std::string_view unit, std::string_view time,
        std::string_view digits, std::span<const std::string_view> raised,
        std::span<const std::string_view> cleared) const = 0;
    virtual void appendSourceEvent(
        std::string &out, std::string_view time, std::string_view event, std::string_view reason) const = 0;
    // --watch: text found where a code should be that is none, stamped with
    // the time it was seen, of a device (empty: the one); as appendFailure,
    // to out as output or to message. By default a message, as a format
    // that keeps its output for reports does.
    virtual void appendTimedFailure(std::string &out, std::string &message, std::string_view unit,
        std::string_view time, std::string_view input, std::string_view reason) const;

    // --scan. A code found in a log line is told by an entry: its active
    // errors, or its changes, or why it cannot be decoded; the entries of
    // errors come from the functions above for changes, and this one:
    [[nodiscard]] virtual std::string scanActiveEntry(const ActiveError &error) const = 0;
    // Whether the line is copied with each code's entry right after it; else
    // the line and its entries are written together once the line ends.
    [[nodiscard]] virtual bool scansInLine() const = 0;
    // column: of the code's first digit in its line, from 1.
    virtual void appendScanActive(std::string &out, std::size_t column, std::string_view digits,
        std::span<const std::string_view> active) const = 0;
    virtual void appendScanChange(std::string &out, std::size_t column, std::string_view digits,
        std::span<const std::string_view> raised, std::span<const std::string_view> cleared) const = 0;
    // False when the failure is no entry but a message of its own.
    virtual bool appendScanFailure(
        std::string &out, std::size_t column, std::string_view input, std::string_view message) const = 0;
    // A line with at least one entry, where entries are not in the line;
    // file: the named input it came from, or empty; unit: the device the line
    // is from (--unit-pattern), or empty.
    virtual void appendScanLine(std::string &out, std::string_view file, std::string_view unit,
        std::size_t line, std::string_view text, std::string_view entries) const = 0;

    // --history: an error raised or cleared, as it happens, and at the end
    // each error's summary; error: the bit's entry as reports show it; unit:
    // the device it came from (--unit-pattern), or empty.
    void appendEpisode(std::string &out, std::string_view unit, const HistoryEpisode &episode,
        const ActiveError &error) const
    {
        out += episodeLead(unit, episode.change, error);
        appendEpisodeTime(out, episode.at);
        appendEpisodeEnd(out, episode);
    }
    // An episode's line in three pieces, so that a stream of them builds each
    // bit's lead once and each time's text once: what comes before the time,
    // the time, and the rest, line end included.
    [[nodiscard]] virtual std::string episodeLead(
        std::string_view unit, HistoryEpisode::Change change, const ActiveError &error) const = 0;
    virtual void appendEpisodeTime(std::string &out, const LogTime &at) const = 0;
    virtual void appendEpisodeEnd(std::string &out, const HistoryEpisode &episode) const = 0;
    // The rest of a cleared episode that lasted after, put at at in at most
    // EPISODE_END_BYTES, and its end returned; null where the format has no
    // such short form for it.
    static constexpr std::size_t EPISODE_END_BYTES = 64;
    [[nodiscard]] virtual char *putClearedEnd(char * /*at*/, const LogDuration & /*after*/) const
    {
        return nullptr;
    }
    virtual void appendSummary(std::string &out, std::string_view unit, const ErrorSummary &summary,
        const ActiveError &error) const = 0;

protected:
    // An undecodable code's report, line end included.
    virtual void appendUndecodable(
        std::string &out, std::string_view input, std::string_view failure) const = 0;
};

[[nodiscard]] const OutputFormat &plainOutput();
[[nodiscard]] const OutputFormat &jsonOutput();

// A JSON string of UTF-8 text, C1 controls escaped too, so that JSON on a
// terminal carries none raw: the JSON format's, for anyone who writes JSON.
void appendJsonString(std::string &out, std::string_view utf8);
