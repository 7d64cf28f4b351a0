/*
 * Runs the read loop that every engine shares and keeps the run's outcome. readStream hands each
 * piece to the engine's feed and writes output out before a read would wait. checkOutput and
 * finish turn a write failure into one message and a failed outcome, and a read error becomes a
 * failed outcome too.
 */
#include "stream_run.h"

#include "terminal_texts.h"

#include <system_error>

StreamRun::Read StreamRun::readStream(
    int fd, bool closed, std::string_view name, const std::function<bool(std::string_view)> &feed)
{
    InputStream input(fd, closed);
    // After each piece the output is checked unless output_.readerStays() holds. Before a wait,
    // pending output is flushed, and a failed flush falls back to checkOutput.
    const bool read = input.readAll(
        [this, &feed](
            std::string_view bytes) { return feed(bytes) && (output_.readerStays() || checkOutput()); },
        [this] { return !output_.hasPending() || output_.flush() || checkOutput(); });
    if (input.error() != 0) {
        messages_.say(TerminalTexts::readError(name, std::generic_category().message(input.error())));
        readFailed_ = true;
        return Read::Failed;
    }
    return read ? Read::Ended : Read::Stopped;
}

bool StreamRun::checkOutput()
{
    if (output_.writeIfFull())
        return !runFailed_;
    reportWriteError();
    return false;
}

void StreamRun::reportWriteError()
{
    runFailed_ = true;
    if (writeErrorReported_)
        return;
    writeErrorReported_ = true;
    messages_.say(TerminalTexts::writeError(output_.failure()));
}

StreamRun::Outcome StreamRun::finish()
{
    // What was decoded before a read error still counts.
    if (!output_.flush())
        reportWriteError();
    if (runFailed_ || readFailed_)
        return Outcome::RunFailed;
    return someUndecodable_ ? Outcome::SomeUndecodable : Outcome::AllDecoded;
}
