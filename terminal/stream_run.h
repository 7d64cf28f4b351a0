#pragma once

#include "byte_streams.h"

#include <functional>
#include <string_view>

// What every engine of the terminal shares (ReportWriter, LogScanner,
// HistoryWriter): the loop that reads a stream to its end, the check of the
// output after each piece, and the run's outcome. An engine adds what it
// does with the bytes.
class StreamRun {
public:
    enum class Outcome { AllDecoded, SomeUndecodable, RunFailed };
    enum class Read { Ended, Stopped, Failed };

    StreamRun(OutputStream &output, MessageStream &messages) : output_(output), messages_(messages) { }

    // Reads fd until its end, handing each piece to feed (false: the run
    // cannot go on). Each result is written out before the next read would
    // wait, so that a live pipe or a terminal sees it at once, while a file
    // is written in large blocks. A read error is told (naming name, where
    // there is one) and makes the outcome a failure; whether the run goes on
    // with another input is the engine's choice.
    Read readStream(
        int fd, bool closed, std::string_view name, const std::function<bool(std::string_view)> &feed);
    // Writes out a full buffer; false once a write failed (told once).
    bool checkOutput();
    // Writes out what is left, and says how the run went.
    Outcome finish();

    void noteUndecodable() { someUndecodable_ = true; }
    [[nodiscard]] bool failed() const { return runFailed_; }
    [[nodiscard]] OutputStream &output() { return output_; }
    [[nodiscard]] MessageStream &messages() { return messages_; }

private:
    void reportWriteError();

    OutputStream &output_;
    MessageStream &messages_;
    bool someUndecodable_ = false;
    bool runFailed_ = false;
    bool readFailed_ = false;
    bool writeErrorReported_ = false;
};
