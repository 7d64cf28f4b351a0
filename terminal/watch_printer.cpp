/*
 * Turns a source's callbacks into live output for --watch. Codes go through take(), which either
 * feeds a HistoryWriter (with --history) or compares each unit's code with its last one and writes
 * only changes through the ReportFormatter. Each write is followed by writeOut(), which flushes at
 * once; on the first failure it reports it and sets failed_, after which codes and bad lines are
 * dropped. finish() closes the run and lets the history engine write its summaries. The time_ and
 * piece_ buffers are cleared and reused for each event rather than built anew.
 */
#include "watch_printer.h"

#include "terminal_texts.h"
#include "timestamp.h"

WatchPrinter::WatchPrinter(const ReportFormatter &formatter, OutputStream &output, MessageStream &messages,
    bool history, bool terminalSafe)
    : formatter_(formatter),
      output_(output),
      messages_(messages),
      // As the report's texts are: a device's name is the stream's bytes.
      units_(terminalSafe && !formatter.format().escapesControls())
{
    // The HistoryWriter exists only for --history and shares this printer's output and messages
    // streams; take() checks for it before the per-unit path.
    if (history)
        history_.emplace(formatter, terminalSafe, output, messages, nullptr, nullptr, nullptr);
}

void WatchPrinter::codeSeen(std::uint32_t code, SeenTime seen)
{
    take({}, code, seen);
}

void WatchPrinter::unitCodeSeen(std::string_view unit, std::uint32_t code, SeenTime seen)
{
    take(unit, code, seen);
}

void WatchPrinter::take(std::string_view name, std::uint32_t code, SeenTime seen)
{
    if (failed_)
        return;
    if (history_) {
        // A failed write is told there, once.
        failed_ = !history_->feedCode(name, LogTime::fromSystemClock(seen, localOffsetAt(seen)), code);
        writeOut();
        return;
    }
    bool isNew = false;
    Unit &unit = units_.named(name, isNew);
    // A unit's first code is always written, with 0 as its previous state; after that, equal codes
    // are skipped. Example: 0x4 is written against 0, a second 0x4 is skipped, then 0x6 is written
    // against 0x4.
    if (!unit.first && code == unit.previous)
        return;
    time_.clear();
    appendTimestamp(time_, seen);
    formatter_.writeTimedChange(output_, unit.name, time_, code, unit.first ? 0 : unit.previous);
    unit.first = false;
    unit.previous = code;
    writeOut();
}

void WatchPrinter::notACode(std::string_view text, SeenTime seen)
{
    tellNotACode({}, text, seen);
}

void WatchPrinter::unitNotACode(std::string_view unit, std::string_view text, SeenTime seen)
{
    tellNotACode(unit, text, seen);
}

void WatchPrinter::tellNotACode(std::string_view unit, std::string_view text, SeenTime seen)
{
    if (failed_)
        return;
    // Echoed as --changes echoes it: a long one only in part.
    const std::string echo = TerminalTexts::echoedCode(text);
    std::string reason;
    TerminalTexts::appendInvalidCode(reason, echo);
    time_.clear();
    appendTimestamp(time_, seen);
    piece_.clear();
    std::string message;
    const OutputFormat &format = formatter_.format();
    if (history_) // as --history tells one: a message, with its time for a line
        format.OutputFormat::appendTimedFailure(piece_, message, unit, time_, echo, reason);
    else
        format.appendTimedFailure(piece_, message, unit, time_, echo, reason);
    output_.write(piece_);
    // A format may leave message empty, and then nothing goes to the messages stream.
    if (!message.empty())
        messages_.say(message);
    writeOut();
}

void WatchPrinter::lineSkipped(std::string_view why, SeenTime)
{
    // A skipped line goes to the messages stream alone, with no time and no check of failed_.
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
    // After the first failure this returns at once, so the write error is said only once.
    if (failed_ || output_.flush())
        return;
    failed_ = true;
    messages_.say(TerminalTexts::writeError(output_.failure()));
}

bool WatchPrinter::finish()
{
    if (history_ && !failed_) {
        // Still active until now, not only until the last code; the
        // summaries, and a failed write told once.
        const SeenTime now = std::chrono::system_clock::now();
        history_->seenAllAt(LogTime::fromSystemClock(now, localOffsetAt(now)));
        // RunFailed from the history's finish() counts as lost output; without history, the final
        // flush alone decides the result.
        failed_ = history_->finish() == HistoryWriter::Outcome::RunFailed;
        return !failed_;
    }
    writeOut();
    return !failed_;
}
