#include "history_writer.h"

#include "terminal_texts.h"

#include "error_code_decoder.h"
#include "text_encoding.h"

namespace {

constexpr std::size_t MAX_ECHO_BYTES = 1024; // as ReportWriter echoes a code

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
      terminalSafe_(terminalSafe && !formatter.format().escapesControls())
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
    lineEnds_.feed(bytes,
        [this](std::string_view text, std::string_view, bool endsLine) { return takePart(text, endsLine); });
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

bool HistoryWriter::feedCode(std::string_view unit, const LogTime &at, std::uint32_t code)
{
    Unit &named = unitNamed(unit);
    writing_ = &named;
    named.history->feed(at, code);
    return run_.checkOutput();
}

HistoryWriter::Unit &HistoryWriter::unitNamed(std::string_view name)
{
    // A unit's name as shown; a log holds a few.
    std::string shown;
    if (terminalSafe_)
        appendTerminalSafe(shown, name);
    else
        shown = name;
    for (Unit &unit : units_) {
        if (unit.name == shown)
            return unit;
    }
    Unit &unit = units_.emplace_back();
    unit.name = std::move(shown);
    unit.history = std::make_unique<ErrorHistory>(
        [this](const HistoryEpisode &episode) { writeEpisode(*writing_, episode); });
    return unit;
}

void HistoryWriter::writeEpisode(Unit &unit, const HistoryEpisode &episode)
{
    // A code changes many bits at one time: each piece is built once.
    const std::size_t lead =
        std::size_t(episode.bit) * 2 + (episode.change == HistoryEpisode::Change::Cleared);
    if ((unit.built >> lead & 1) == 0) {
        unit.leads[lead] = format_.episodeLead(unit.name, episode.change, formatter_.error(episode.bit));
        unit.built |= std::uint64_t{1} << lead;
    }
    if (!timeTextBuilt_ || !(episode.at == timeShown_)) {
        timeText_.clear();
        format_.appendEpisodeTime(timeText_, episode.at);
        timeShown_ = episode.at;
        timeTextBuilt_ = true;
    }
    output_.write(unit.leads[lead]);
    output_.write(timeText_);
    episode_.clear();
    format_.appendEpisodeEnd(episode_, episode);
    output_.write(episode_);
}

void HistoryWriter::readLine(std::string_view line)
{
    ++lineNumber_;
    ++lineOrdinal_;
    if (tooLong_) {
        tooLong_ = false;
        run_.noteUndecodable();
        sayAboutLine("longer than " + std::to_string(HELD_LINE_BYTES) + " bytes; not read");
        return;
    }
    if (lineNumber_ == 1 && line.starts_with(UTF8_BYTE_ORDER_MARK))
        line.remove_prefix(UTF8_BYTE_ORDER_MARK.size());
    // Most lines hold no code: a stamp with its year (a digit first) is only
    // kept, and read when a code needs it. syslog's stamps are read at once,
    // so that their years count on in order; a pattern may be anywhere.
    const std::size_t start = line.find_first_not_of(" \t");
    const bool yearStamp = timePattern_ == nullptr && start != std::string_view::npos
        && line.size() > start + 10 && line[start] >= '0' && line[start] <= '9' && line[start + 4] == '-'
        && line[start + 7] == '-';
    bool timeTaken = false;
    if (!yearStamp) {
        if (std::optional<LogTime> time = times_->read(line)) {
            lastTime_ = *time;
            pendingStamp_.clear();
        }
        timeTaken = true;
    }
    const auto takeTime = [&] {
        if (timeTaken)
            return;
        timeTaken = true;
        if (std::optional<LogTime> time = times_->read(line)) {
            lastTime_ = *time;
        } else if (!pendingStamp_.empty()) {
            if (std::optional<LogTime> kept = times_->read(pendingStamp_))
                lastTime_ = *kept;
        }
        pendingStamp_.clear();
    };
    const std::string why = finder_.forEachCode(line, [&](const FoundCode &code) {
        const std::optional<std::uint32_t> value = parseErrorCode(code.digits);
        if (!value) {
            run_.noteUndecodable();
            std::string echo(cutAtCharacter(code.text, MAX_ECHO_BYTES));
            if (echo.size() < code.text.size())
                echo += "...";
            std::string message;
            TerminalTexts::appendInvalidCode(message, echo);
            sayAboutLine(message);
            return;
        }
        takeTime();
        Unit &unit = unitOf(line);
        writing_ = &unit;
        unit.history->feed(lastTime_.value_or(LogTime::atLine(lineOrdinal_)), *value);
    });
    if (!why.empty()) {
        run_.noteUndecodable();
        sayAboutLine(why);
    }
    if (!timeTaken)
        pendingStamp_.assign(line.substr(start, LONGEST_STAMP));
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
        for (const ErrorSummary &summary : unit.history->summaries()) {
            episode_.clear();
            format_.appendSummary(episode_, unit.name, summary, formatter_.error(summary.bit));
            output_.write(episode_);
            if (!run_.checkOutput())
                break;
        }
    }
    return run_.finish();
}
