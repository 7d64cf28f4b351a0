#pragma once

#include "byte_streams.h"
#include "code_pattern.h"
#include "error_code_decoder.h"
#include "error_history.h"
#include "line_code_finder.h"
#include "log_line_ends.h"
#include "named_units.h"
#include "report_formatter.h"
#include "stream_run.h"
#include "time_reader.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// --history over logs: each code found in a line (by a LineCodeFinder) is
// fed, with the line's time, to an ErrorHistory, whose episodes are written
// as they happen, and whose summaries are written at the end. A line's time
// is its own (TimeReader), else that of the last line that had one; before
// any, its line number, counted on across the inputs. With a unit pattern,
// each unit (the pattern's first group in the line) has a history of its own.
class HistoryWriter {
public:
    using Outcome = StreamRun::Outcome;
    static constexpr std::size_t HELD_LINE_BYTES = std::size_t{1} << 20;

    // Patterns: null for none (the default code rule, the stamps at a line's
    // start, a single unit).
    // terminalSafe: a unit's name is shown with its control characters escaped.
    HistoryWriter(const ReportFormatter &formatter, bool terminalSafe, OutputStream &output,
        MessageStream &messages, const CodePattern *pattern, const CodePattern *timePattern,
        const CodePattern *unitPattern);

    // A new input, named in messages (empty: standard input); reference:
    // when it was last written, for stamps without a year.
    void startInput(std::string_view name, std::chrono::system_clock::time_point reference);
    // As LogScanner's: an input that cannot be read is told, and the run
    // goes on with the next one.
    bool readStream(
        int fd, bool closed, std::string_view name, std::chrono::system_clock::time_point reference);
    bool feed(std::string_view bytes);
    bool endStream();
    // A code seen by a live source (--watch --history), at the time it was
    // seen; unit: the device's name, or empty. Episodes are written as for a
    // log's codes, and finish() writes the summaries (on Ctrl+C too).
    bool feedCode(std::string_view unit, const LogTime &at, std::uint32_t code);
    // A live source's end: each unit's code seen once more, at at, so that an
    // error still active counts as active until then.
    void seenAllAt(const LogTime &at);
    // Writes each unit's summaries, and says how the run went.
    Outcome finish();

    HistoryWriter(const HistoryWriter &) = delete;
    HistoryWriter &operator=(const HistoryWriter &) = delete;
    ~HistoryWriter() = default;

private:
    // A piece of an episode's line, kept in a block that is copied whole: a
    // short one, as most leads and times are, goes out without a call.
    class Piece {
    public:
        static constexpr std::size_t BLOCK = 48;
        void assign(std::string_view text)
        {
            size_ = text.size();
            if (size_ <= BLOCK)
                std::memcpy(block_.data(), text.data(), size_);
            else
                long_ = text;
        }
        [[nodiscard]] std::size_t size() const { return size_; }
        // The bytes put() may write.
        [[nodiscard]] std::size_t width() const { return std::max(size_, BLOCK); }
        // Puts the text at at, where BLOCK bytes more may be written over.
        char *put(char *at) const
        {
            if (size_ <= BLOCK) [[likely]]
                std::memcpy(at, block_.data(), BLOCK);
            else
                std::memcpy(at, long_.data(), size_);
            return at + size_;
        }

    private:
        std::array<char, BLOCK> block_{};
        std::size_t size_ = 0;
        std::string long_; // a text longer than the block
    };

    struct Unit {
        std::string name; // as the output shows it
        ErrorHistory history;
        // Each bit's episode leads, raised then cleared.
        std::array<Piece, 2 * ERROR_FLAG_COUNT> leads;
        std::size_t leadWidth = 0; // the widest lead's
    };

    bool takePart(std::string_view text, bool endsLine);
    void readLine(std::string_view line);
    // Whole lines at once, with the default rule and the stamps at a line's start.
    void readLines(std::string_view lines);
    // A line read: counted, its time read or kept for a code; false when
    // too long to read (told). line loses a byte order mark.
    bool startLine(std::string_view &line);
    void takeCode(std::string_view line, std::uint32_t code);
    void endLine(std::string_view line);
    void keepPending();
    Unit &unitOf(std::string_view line);
    Unit &unitNamed(std::string_view name);
    void sayAboutLine(std::string_view what);
    // A unit's code at a time, its episodes written.
    void feedUnit(Unit &unit, const LogTime &at, std::uint32_t code);
    void writeEpisode(const Unit &unit, const HistoryEpisode &episode);
    void writeEpisodeEnd(char *at, const HistoryEpisode &episode);
    void buildTimeText(const LogTime &at);

    const ReportFormatter &formatter_;
    const OutputFormat &format_;
    StreamRun run_;
    OutputStream &output_;
    MessageStream &messages_;
    LineCodeFinder finder_;
    const CodePattern *timePattern_;
    const CodePattern *unitPattern_;
    std::optional<TimeReader> times_;
    std::optional<LogTime> lastTime_;
    // The start of the last line whose stamp is not read yet, as long as the
    // longest stamp (2026-12-17T21:43:09.123456789+01:00) and what ends it.
    static constexpr std::size_t LONGEST_STAMP = 40;
    std::string pendingStamp_;
    std::string_view pending_;  // that start: in pendingStamp_, or in the bytes being read
    std::size_t lineStart_ = 0; // of the line being read: after its blanks
    bool timeTaken_ = false;    // the line's time was read
    struct LineCode {
        std::size_t end; // where its digits end in the block
        std::uint32_t code;
    };
    std::vector<LineCode> codes_; // of a block being read
    CodeRule rule_;
    NamedUnits<Unit> units_;

    LogLineEnds lineEnds_;
    std::string held_; // a line's text that came in pieces
    bool lineOpen_ = false;
    bool tooLong_ = false;
    std::size_t lineNumber_ = 0;    // in the input
    std::uint64_t lineOrdinal_ = 0; // across the inputs
    std::string inputName_;
    std::string episode_;
    // The text of the time of the code being fed, once an episode needs it.
    Piece timeText_;
    Piece raisedTail_; // the time, and the rest of a raised episode then
    // Where the next episode's line goes, in room kept for the code's.
    char *cursor_ = nullptr;
    std::size_t lineWidth_ = 0; // the room a line may take
};
