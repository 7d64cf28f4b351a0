#include "history_writer.h"

#include "terminal_texts.h"

#include "error_code_decoder.h"
#include "text_encoding.h"

#include <bit>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

// Where the line from at ends: at its first LF or CR (lines ends with one).
std::size_t lineEndFrom(std::string_view lines, std::size_t at)
{
#ifdef __SSE2__
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i cr = _mm_set1_epi8('\r');
    for (; lines.size() - at >= 16; at += 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i *>(lines.data() + at));
        const auto ends =
            unsigned(_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(block, lf), _mm_cmpeq_epi8(block, cr))));
        if (ends != 0)
            return at + unsigned(__builtin_ctz(ends));
    }
#endif
    while (lines[at] != '\n' && lines[at] != '\r')
        ++at;
    return at;
}

// Whether text holds, at start, what begins a stamp with its year
// (2026-12-...), which is read only when a code needs it.
bool datedStampAt(std::string_view text, std::size_t start)
{
    return text.size() > start + 10 && text[start] >= '0' && text[start] <= '9' && text[start + 4] == '-'
        && text[start + 7] == '-';
}

} // namespace

HistoryWriter::HistoryWriter(const ReportFormatter &formatter, bool terminalSafe, OutputStream &output,
    MessageStream &messages, const CodePattern *pattern, const CodePattern *timePattern,
    const CodePattern *unitPattern)
    : formatter_(formatter),
      format_(formatter.format()),
      run_(output, messages),
      output_(output),
      messages_(messages),
      finder_(pattern),
      timePattern_(timePattern),
      unitPattern_(unitPattern),
      // As the report's texts are: a unit's name is the log's bytes.
      units_(terminalSafe && !formatter.format().escapesControls())
{
}

void HistoryWriter::startInput(std::string_view name, std::chrono::system_clock::time_point reference)
{
    inputName_ = name;
    lineNumber_ = 0;
    times_.emplace(reference, timePattern_);
}

bool HistoryWriter::readStream(
    int fd, bool closed, std::string_view name, std::chrono::system_clock::time_point reference)
{
    startInput(name, reference);
    switch (run_.readStream(fd, closed, inputName_, [this](std::string_view bytes) { return feed(bytes); })) {
    case StreamRun::Read::Ended:
    case StreamRun::Read::Failed: return endStream();
    case StreamRun::Read::Stopped: break;
    }
    return false;
}

bool HistoryWriter::feed(std::string_view bytes)
{
    const auto onPart = [this](std::string_view text, std::string_view, bool endsLine) {
        return takePart(text, endsLine);
    };
    if (timePattern_ == nullptr && finder_.pattern() == nullptr) {
        lineEnds_.feed(bytes, onPart, [this](std::string_view lines) {
            readLines(lines);
            return run_.checkOutput();
        });
    } else {
        lineEnds_.feed(bytes, onPart);
    }
    return !run_.failed();
}

bool HistoryWriter::takePart(std::string_view text, bool endsLine)
{
    if (!endsLine && text.empty())
        return true; // the LF of a CR LF split between pieces
    if (endsLine && !lineOpen_) {
        readLine(text); // whole in one piece: no copy
        return run_.checkOutput();
    }
    lineOpen_ = true;
    if (!tooLong_ && held_.size() + text.size() > HELD_LINE_BYTES) {
        tooLong_ = true;
        held_.clear();
        held_.shrink_to_fit();
    }
    if (!tooLong_)
        held_ += text;
    if (endsLine) {
        readLine(held_);
        held_.clear();
        lineOpen_ = false;
    }
    return run_.checkOutput();
}

void HistoryWriter::sayAboutLine(std::string_view what)
{
    std::string text = inputName_.empty() ? std::string() : inputName_ + ": ";
    text += "line " + std::to_string(lineNumber_) + ": ";
    text += what;
    messages_.say(text);
}

HistoryWriter::Unit &HistoryWriter::unitOf(std::string_view line)
{
    if (unitPattern_ == nullptr && !units_.empty())
        return units_.front(); // the only one
    std::string_view name;
    if (unitPattern_ != nullptr) {
        bool found = false;
        unitPattern_->forEachCode(line, [&](std::size_t at, std::size_t length) {
            if (!found)
                name = line.substr(at, length);
            found = true;
        });
    }
    return unitNamed(name);
}

void HistoryWriter::buildTimeText(const LogTime &at)
{
    episode_.clear();
    format_.appendEpisodeTime(episode_, at);
    timeText_.assign(episode_);
    // A raised episode's rest holds nothing but its time.
    format_.appendEpisodeEnd(episode_, HistoryEpisode{HistoryEpisode::Change::Raised, 0, at, at, {}});
    raisedTail_.assign(episode_);
}

void HistoryWriter::feedUnit(Unit &unit, const LogTime &at, std::uint32_t code)
{
    const int changes = std::popcount(code ^ unit.history.code());
    if (changes == 0) {
        unit.history.feed(at, code, [](const HistoryEpisode &) {});
        return;
    }
    // A code changes many bits at one time: the time's text is built once,
    // and room kept for every line at once.
    buildTimeText(at);
    lineWidth_ =
        unit.leadWidth + std::max(timeText_.width(), raisedTail_.width()) + OutputFormat::EPISODE_END_BYTES;
    cursor_ = output_.room(std::size_t(changes) * lineWidth_);
    unit.history.feed(
        at, code, [ this, &unit ](const HistoryEpisode &episode) __attribute__((always_inline)) {
            writeEpisode(unit, episode);
        });
    output_.wrote(cursor_);
}

void HistoryWriter::writeEpisodeEnd(char *at, const HistoryEpisode &episode)
{
    output_.wrote(at);
    episode_.clear();
    format_.appendEpisodeEnd(episode_, episode);
    output_.write(episode_);
    cursor_ = output_.room(ERROR_FLAG_COUNT * lineWidth_); // as much as any code's lines
}

// Inline: it runs for every episode, and the episode is then never built whole.
[[gnu::always_inline]] inline void HistoryWriter::writeEpisode(
    const Unit &unit, const HistoryEpisode &episode)
{
    const bool raised = episode.change == HistoryEpisode::Change::Raised;
    const Piece &lead = unit.leads[std::size_t(episode.bit) * 2 + (raised ? 0 : 1)];
    char *at = (raised ? raisedTail_ : timeText_).put(lead.put(cursor_));
    if (raised) {
        cursor_ = at;
        return;
    }
    if (char *end = format_.putClearedEnd(at, episode.after)) [[likely]]
        cursor_ = end;
    else
        writeEpisodeEnd(at, episode);
}

bool HistoryWriter::feedCode(std::string_view unit, const LogTime &at, std::uint32_t code)
{
    feedUnit(unitNamed(unit), at, code);
    return run_.checkOutput();
}

void HistoryWriter::seenAllAt(const LogTime &at)
{
    for (Unit &unit : units_)
        unit.history.feed(at, unit.history.code()); // the same code: no episode
}

HistoryWriter::Unit &HistoryWriter::unitNamed(std::string_view name)
{
    bool isNew = false;
    Unit &unit = units_.named(name, isNew);
    if (isNew) {
        for (int bit = 0; bit < ERROR_FLAG_COUNT; ++bit) {
            for (const auto change : {HistoryEpisode::Change::Raised, HistoryEpisode::Change::Cleared}) {
                Piece &lead =
                    unit.leads[std::size_t(bit) * 2 + (change == HistoryEpisode::Change::Raised ? 0 : 1)];
                lead.assign(format_.episodeLead(unit.name, change, formatter_.error(bit)));
                unit.leadWidth = std::max(unit.leadWidth, lead.width());
            }
        }
    }
    return unit;
}

bool HistoryWriter::startLine(std::string_view &line)
{
    ++lineNumber_;
    ++lineOrdinal_;
    if (tooLong_) {
        tooLong_ = false;
        run_.noteUndecodable();
        sayAboutLine("longer than " + std::to_string(HELD_LINE_BYTES) + " bytes; not read");
        return false;
    }
    if (lineNumber_ == 1 && line.starts_with(UTF8_BYTE_ORDER_MARK))
        line.remove_prefix(UTF8_BYTE_ORDER_MARK.size());
    // Most lines hold no code: a stamp with its year (a digit first) is only
    // kept, and read when a code needs it. syslog's stamps are read at once,
    // so that their years count on in order; a pattern may be anywhere.
    std::size_t start = 0;
    while (start < line.size() && (line[start] == ' ' || line[start] == '\t'))
        ++start;
    lineStart_ = start;
    timeTaken_ = timePattern_ != nullptr || !datedStampAt(line, start);
    if (timeTaken_) {
        if (std::optional<LogTime> time = times_->read(line)) {
            lastTime_ = *time;
            pending_ = {};
        }
    }
    return true;
}

void HistoryWriter::takeCode(std::string_view line, std::uint32_t code)
{
    if (!timeTaken_) {
        timeTaken_ = true;
        if (std::optional<LogTime> time = times_->read(line)) {
            lastTime_ = *time;
        } else if (!pending_.empty()) {
            if (std::optional<LogTime> kept = times_->read(pending_))
                lastTime_ = *kept;
        }
        pending_ = {};
    }
    feedUnit(unitOf(line), lastTime_.value_or(LogTime::atLine(lineOrdinal_)), code);
}

void HistoryWriter::endLine(std::string_view line)
{
    if (!timeTaken_)
        pending_ = line.substr(lineStart_, LONGEST_STAMP);
}

void HistoryWriter::keepPending()
{
    // A view into bytes about to go: copied, as long as a stamp is.
    if (!pending_.empty() && pending_.data() != pendingStamp_.data()) {
        pendingStamp_.assign(pending_);
        pending_ = pendingStamp_;
    }
}

void HistoryWriter::readLine(std::string_view line)
{
    if (!startLine(line))
        return;
    const std::string why = finder_.forEachCode(line, [&](const FoundCode &code) {
        const std::optional<std::uint32_t> value = parseErrorCode(code.digits);
        if (!value) {
            run_.noteUndecodable();
            std::string message;
            TerminalTexts::appendInvalidCode(message, TerminalTexts::echoedCode(code.text));
            sayAboutLine(message);
            return;
        }
        takeCode(line, *value);
    });
    if (!why.empty()) {
        run_.noteUndecodable();
        sayAboutLine(why);
    }
    endLine(line);
    keepPending();
}

void HistoryWriter::readLines(std::string_view lines)
{
    // The codes of a block of whole lines are found first, as --scan finds
    // them in a stream; a line is then only counted, and its start kept,
    // unless it holds a code. No run or escape sequence spans the block's
    // last line end.
    codes_.clear();
    rule_.reset();
    rule_.feed(lines, [this](std::size_t end, std::string_view digits) {
        // The rule's 8 digits always make a code.
        codes_.push_back({end, parseErrorCode(digits).value_or(0)});
    });
    std::size_t next = 0;
    std::size_t at = 0;
    // Without a CR in the block, a line ends at its LF, which memchr() finds
    // many bytes at a time.
    const bool crs = lines.find('\r') != std::string_view::npos;
    while (at < lines.size()) {
        const std::size_t end = crs
            ? lineEndFrom(lines, at)
            : std::size_t(static_cast<const char *>(std::memchr(lines.data() + at, '\n', lines.size() - at))
                - lines.data());
        const std::size_t start = at;
        at = end + (lines[end] == '\r' && end + 1 < lines.size() && lines[end + 1] == '\n' ? 2 : 1);
        // Most lines hold no code and begin with a stamp with its year: as
        // startLine() and endLine() would, counted and their stamp kept.
        const std::size_t length = end - start;
        if ((next == codes_.size() || codes_[next].end > end) && lineNumber_ != 0 && length <= HELD_LINE_BYTES
            && datedStampAt(std::string_view(lines.data() + start, length), 0)) {
            ++lineNumber_;
            ++lineOrdinal_;
            pending_ = lines.substr(start, std::min(length, LONGEST_STAMP));
            continue;
        }
        std::string_view line = lines.substr(start, length);
        tooLong_ = line.size() > HELD_LINE_BYTES;
        const bool read = startLine(line);
        for (; next < codes_.size() && codes_[next].end <= end; ++next) {
            if (read)
                takeCode(line, codes_[next].code);
        }
        endLine(line);
    }
    keepPending();
}

bool HistoryWriter::endStream()
{
    if (lineOpen_) {
        readLine(held_);
        held_.clear();
        lineOpen_ = false;
    }
    lineEnds_.reset();
    return run_.checkOutput();
}

HistoryWriter::Outcome HistoryWriter::finish()
{
    for (const Unit &unit : units_) {
        for (const ErrorSummary &summary : unit.history.summaries()) {
            episode_.clear();
            format_.appendSummary(episode_, unit.name, summary, formatter_.error(summary.bit));
            output_.write(episode_);
            if (!run_.checkOutput())
                break;
        }
    }
    return run_.finish();
}
