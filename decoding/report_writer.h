#pragma once

#include "byte_streams.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

enum class ReportFormat { Plain, Json };

// The terminal mode's engine. Decodes codes given one by one or read one per
// line from a stream, and writes a report for each in one format: blanks and
// tabs around a code are no part of it, a line of nothing else is skipped.
// A code that cannot be decoded is a message (plain) or its own JSON object;
// a read or write error is a message that ends the run.
class ReportWriter {
public:
    enum class Outcome { AllDecoded, SomeUndecodable, RunFailed };

    // terminalSafe: plain reports show control characters in texts escaped.
    ReportWriter(const std::vector<std::string> &cellTexts, ReportFormat format, bool terminalSafe,
        OutputStream &output, MessageStream &messages);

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
    bool decodeStreamLine(std::string_view line);
    bool decodeLine(std::string_view line, std::size_t lineNumber);
    void writeReport(std::string_view code, std::uint32_t value);
    void reportUndecodable(std::string_view code, std::size_t lineNumber);
    bool checkOutput();
    void reportWriteError();
    bool streamFailed(std::string_view what, int error);

    ReportFormat format_;
    OutputStream &output_;
    MessageStream &messages_;
    static constexpr std::size_t BYTE_VALUES = 256;
    // The part of a report for each value of each of the code's four bytes,
    // built once for the run.
    std::array<std::array<std::string, BYTE_VALUES>, 4> byteParts_;
    std::unique_ptr<Stream> stream_;
    bool someUndecodable_ = false;
    bool runFailed_ = false;
    bool writeErrorReported_ = false;
};
