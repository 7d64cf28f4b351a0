#pragma once

#include "byte_streams.h"
#include "code_pattern.h"
#include "code_rule.h"
#include "line_code_finder.h"
#include "log_line_ends.h"
#include "report_formatter.h"
#include "report_writer.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The engine of --scan, a filter for logs: copies each line and tells, for
// each code found in it, its active errors (or what changed since the code
// found before), by the rule of a LineCodeFinder: CodeRule's, or a
// CodePattern. Lines end as LogLineEnds finds them.
//
// With the default rule and a format that writes entries in the line, the
// bytes go straight through, so a line may be of any length. Otherwise each
// line is held until it ends, up to HELD_LINE_BYTES; a longer line is passed
// on unscanned and reported, as is a line a pattern gave up on.
class LogScanner {
public:
    using Outcome = ReportWriter::Outcome;
    static constexpr std::size_t HELD_LINE_BYTES = std::size_t{1} << 20;

    // pattern: null for the default rule; unitPattern: with changes, each
    // unit (its first group in a line) compared with its own code before.
    LogScanner(const ReportFormatter &formatter, OutputStream &output, MessageStream &messages, bool changes,
        const CodePattern *pattern, const CodePattern *unitPattern = nullptr);

    // A new input: its lines are counted from 1 again, and messages and JSON
    // objects name it (empty: standard input, named in neither).
    void startInput(std::string_view name);
    // As ReportWriter's: a stream read to its end, live, or fed in pieces;
    // but an input that cannot be read is reported and the run goes on with
    // the next one (finish() tells the failure).
    bool scanStream(int fd, bool closed = false, std::string_view name = {});
    bool feed(std::string_view bytes);
    bool endStream();
    Outcome finish();

    LogScanner(const LogScanner &) = delete;
    LogScanner &operator=(const LogScanner &) = delete;
    ~LogScanner() = default;

private:
    void feedThrough(std::string_view bytes);
    void streamThrough(std::string_view bytes);
    // A JSON-lines log's line: its codes' entries in a key added to the object.
    static bool isJsonObject(std::string_view text);
    // The key added: "qort5", or where the object holds that key already, the
    // first of "qort5_2", "qort5_3", ... that it does not.
    static std::string annotationKey(std::string_view object);
    void writeJsonLine(std::size_t start, std::string_view text);
    bool takeHeld(std::string_view part, std::string_view lineEnd, bool endsLine);
    void scanHeldLine();
    // The last code of the line's unit, where units are told apart (unit_ names it).
    std::uint32_t *codeOfUnit(std::string_view line);
    // A message about the line just read, after its input's name and number.
    void sayAboutLine(std::string_view what);
    // False when the code cannot be decoded and was told as a message.
    void appendEntry(std::string &out, std::size_t column, std::string_view text, std::string_view digits);
    bool checkOutput() { return run_.checkOutput(); }

    const ReportFormatter &formatter_;
    StreamRun run_;
    const OutputFormat &format_;
    OutputStream &output_;
    MessageStream &messages_;
    bool changes_;
    const CodePattern *pattern_;
    const CodePattern *unitPattern_;
    // With a unit pattern: each unit's last code, in the order first seen.
    std::vector<std::pair<std::string, std::uint32_t>> unitCodes_;
    std::string_view unit_; // the held line's unit
    bool holdsLines_;
    std::uint32_t previous_ = 0;

    CodeRule rule_; // the default rule, streamed through
    LineCodeFinder finder_;
    LogLineEnds lineEnds_;

    std::string held_;         // a line's text, without its end
    bool jsonHeld_ = false;    // streaming: a line that starts with { is held
    bool atLineStart_ = true;  // streaming: the next byte starts a line
    std::string jsonEntries_;  // a JSON line's entries, as a JSON array
    std::string_view lineEnd_; // the held line's end, while it is scanned
    bool lineOpen_ = false;
    bool tooLong_ = false;
    std::size_t lineNumber_ = 0;
    std::string inputName_;
    std::vector<FoundCode> found_; // a held line's codes
    std::string entries_;
    std::string scanLine_; // a line with its entries, where they are not in the line
    std::string message_;
};
