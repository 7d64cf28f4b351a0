#include "watch_printer.h"

#include "terminal_texts.h"
#include "timestamp.h"

WatchPrinter::WatchPrinter(
    const ReportFormatter &formatter, OutputStream &output, MessageStream &messages, bool history)
    : formatter_(formatter),
      output_(output),
      messages_(messages)
{
    if (history) {
        history_.emplace([this](const HistoryEpisode &episode) {
            piece_.clear();
            formatter_.format().appendEpisode(piece_, {}, episode, formatter_.error(episode.bit));
            output_.write(piece_);
        });
    }
}

void WatchPrinter::codeSeen(std::uint32_t code, SeenTime seen)
{
    if (history_) {
        history_->feed(LogTime::fromSystemClock(seen, localOffsetAt(seen)), code);
        first_ = false;
        writeOut();
        return;
    }
    if (!first_ && code == previous_)
        return;
    time_.clear();
    appendTimestamp(time_, seen);
    formatter_.writeTimedChange(output_, time_, code, first_ ? 0 : previous_);
    first_ = false;
    previous_ = code;
    writeOut();
}

void WatchPrinter::notACode(std::string_view text, SeenTime)
{
    messages_.say(TerminalTexts::invalidCode(text));
}

void WatchPrinter::lineSkipped(std::string_view why, SeenTime)
{
    messages_.say(why);
}

void WatchPrinter::sourceEvent(const SourceEvent &event)
{
    time_.clear();
    appendTimestamp(time_, event.time);
    piece_.clear();
    formatter_.format().appendSourceEvent(piece_, time_, TerminalTexts::sourceEventName(event.kind),
        event.kind == SourceEvent::Kind::Lost ? TerminalTexts::lostReason(event) : std::string());
    output_.write(piece_);
    writeOut();
}

void WatchPrinter::writeOut()
{
    if (failed_ || output_.flush())
        return;
    failed_ = true;
    messages_.say(TerminalTexts::writeError(output_.failure()));
}

bool WatchPrinter::finish()
{
    if (history_ && !failed_) {
        // Still active until now, not only until the last code.
        if (first_ == false || history_->code() != 0) {
            const SeenTime now = std::chrono::system_clock::now();
            history_->feed(LogTime::fromSystemClock(now, localOffsetAt(now)), history_->code());
        }
        for (const ErrorSummary &summary : history_->summaries()) {
            piece_.clear();
            formatter_.format().appendSummary(piece_, {}, summary, formatter_.error(summary.bit));
            output_.write(piece_);
        }
    }
    writeOut();
    return !failed_;
}
