#pragma once

#include "byte_streams.h"
#include "report_formatter.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// The terminal mode's engine. Decodes codes given one by one or read one per
// line from a stream, and writes a report for each in one format: blanks and
// tabs around a code are no part of it, a line of nothing else is skipped.
// A code that cannot be decoded is a message (plain) or its own JSON object;
// a read or write error is a message that ends the run.
class ReportWriter {
public:
    enum class Outcome { AllDecoded, SomeUndecodable, RunFailed };

    // Each report in formatter's format.
    ReportWriter(const ReportFormatter &formatter, OutputStream &output, MessageStream &messages);

    // Each returns false once the run cannot go on.
    bool decode(std::string_view code);
    // Reads until the end of the stream. Each report is written out before
    // the next read would wait, so that a live pipe or a terminal sees it
    // at once, while a file is written in large blocks.
    bool decodeStream(int fd, bool closed = false);
    // The same for a stream's bytes as they arrive, in pieces of any size,
    // then its end.
    bool feed(std::string_view bytes);
    bool endStream();
    // Writes out what is left.
    Outcome finish();

    ReportWriter(const ReportWriter &) = delete;
    ReportWriter &operator=(const ReportWriter &) = delete;
    ~ReportWriter();

private:
    struct Stream;

    void splitStream(std::string_view bytes);
    // A stretch of a line's text, and whether the line ends after it.
    bool takeText(std::string_view text, bool endsLine);
    // whole: nothing of the code was left out (a stream keeps only the start
    // of a very long one). lineNumber: 0 for an argument.
    bool decodeCode(std::string_view code, bool whole, std::size_t lineNumber);
    void reportUndecodable(const std::string &code, std::size_t lineNumber);
    bool checkOutput();
    void reportWriteError();
    bool streamFailed(std::string_view what, int error);

    const ReportFormatter &formatter_;
    OutputStream &output_;
    MessageStream &messages_;
    std::unique_ptr<Stream> stream_;
    bool someUndecodable_ = false;
    bool runFailed_ = false;
    bool writeErrorReported_ = false;
};
