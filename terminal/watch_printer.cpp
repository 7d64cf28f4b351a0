#include "watch_printer.h"

#include "terminal_texts.h"
#include "timestamp.h"

WatchPrinter::WatchPrinter(const ReportFormatter &formatter, OutputStream &output, MessageStream &messages)
    : formatter_(formatter),
      output_(output),
      messages_(messages)
{
}

void WatchPrinter::codeSeen(std::uint32_t code, SeenTime seen)
{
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
    writeOut();
    return !failed_;
}
