#include "watch_printer.h"

#include "terminal_texts.h"
#include "timestamp.h"

WatchPrinter::WatchPrinter(const ReportFormatter &formatter, OutputStream &output, MessageStream &messages,
    bool history, bool terminalSafe)
    : formatter_(formatter),
      output_(output),
      messages_(messages),
      history_(history),
      // As the report's texts are: a device's name is the stream's bytes.
      units_(terminalSafe && !formatter.format().escapesControls())
{
}

WatchPrinter::Unit &WatchPrinter::unitNamed(std::string_view name)
{
    bool isNew = false;
    Unit &unit = units_.named(name, isNew);
    if (isNew && history_)
        unit.history.emplace();
    return unit;
}

void WatchPrinter::codeSeen(std::uint32_t code, SeenTime seen)
{
    take(units_.empty() ? unitNamed({}) : units_.front(), code, seen);
}

void WatchPrinter::unitCodeSeen(std::string_view unit, std::uint32_t code, SeenTime seen)
{
    take(unitNamed(unit), code, seen);
}

void WatchPrinter::take(Unit &unit, std::uint32_t code, SeenTime seen)
{
    if (unit.history) {
        unit.history->feed(LogTime::fromSystemClock(seen, localOffsetAt(seen)), code,
            [this, &unit](const HistoryEpisode &episode) {
                piece_.clear();
                formatter_.format().appendEpisode(piece_, unit.name, episode, formatter_.error(episode.bit));
                output_.write(piece_);
            });
        unit.first = false;
        writeOut();
        return;
    }
    if (!unit.first && code == unit.previous)
        return;
    time_.clear();
    appendTimestamp(time_, seen);
    formatter_.writeTimedChange(output_, unit.name, time_, code, unit.first ? 0 : unit.previous);
    unit.first = false;
    unit.previous = code;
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
    for (Unit &unit : units_) {
        if (!unit.history || failed_)
            continue;
        // Still active until now, not only until the last code.
        const SeenTime now = std::chrono::system_clock::now();
        unit.history->feed(LogTime::fromSystemClock(now, localOffsetAt(now)), unit.history->code());
        for (const ErrorSummary &summary : unit.history->summaries()) {
            piece_.clear();
            formatter_.format().appendSummary(piece_, unit.name, summary, formatter_.error(summary.bit));
            output_.write(piece_);
        }
    }
    writeOut();
    return !failed_;
}
