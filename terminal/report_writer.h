#pragma once

#include "byte_streams.h"
#include "code_line_reader.h"
#include "error_code_decoder.h"
#include "report_formatter.h"
#include "stream_run.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The terminal mode's engine: writes the report of each code, given one by
// one or read from a stream by a CodeLineReader, in one format, and keeps
// the run's outcome. Blanks and tabs around a code are no part of it. A code
// that cannot be decoded is a message (plain) or its own JSON object; a read
// or write error is a message that ends the run.
class ReportWriter {
public:
    using Outcome = StreamRun::Outcome;

    // Each report in formatter's format. changes: only what changed from one
    // code to the next (the first from 00000000); an undecodable code is
    // reported all the same, and the next is compared with the one before it.
    ReportWriter(
        const ReportFormatter &formatter, OutputStream &output, MessageStream &messages, bool changes = false);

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
    ~ReportWriter() = default;

private:
    // line.number: 0 for an argument.
    bool decodeLine(const CodeLine &line);
    // With changes, after a line that set or repeated the code compared with.
    void skipRepeatsOf(const CodeLine &line);
    void reportUndecodable(const CodeLine &line);
    bool checkOutput() { return run_.checkOutput(); }

    const ReportFormatter &formatter_;
    StreamRun run_;
    OutputStream &output_;
    MessageStream &messages_;
    bool changes_;
    std::uint32_t previous_ = 0;
    std::array<char, CODE_DIGITS> lastCode_{}; // the last decoded code's bytes, with --changes
    std::size_t lastCodeSize_ = 0;
    std::optional<CodeLineReader> stream_; // the stream now being read
    // Kept from one undecodable code to the next: no allocation for each.
    std::string echo_;
    std::string reason_;
    std::string failure_; // as output
    std::string message_; // as a message
};
