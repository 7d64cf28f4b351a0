#pragma once

#include "source.h"

#include "line_code_finder.h"
#include "line_splitter.h"

#include <cstddef>
#include <string_view>

class CodePattern;
class SourceHealth;

// Where a line stream's codes are (null: --scan's rule), and, where the
// stream holds several devices, the pattern whose first group names a line's
// device (null: one device). Kept alive by the caller.
struct LinePatterns {
    // Not explicit: a code pattern alone is a stream of one device.
    LinePatterns(const CodePattern *codePattern = nullptr, const CodePattern *unitPattern = nullptr)
        : code(codePattern),
          unit(unitPattern)
    {
    }
    const CodePattern *code;
    const CodePattern *unit;
};

// A line source's bytes as lines (LF, CR LF or a lone CR), and the codes in
// them (found as --scan finds them, or by the user's pattern), handed to the
// source's listener with the time they were read.
class LineCodes {
public:
    // Longer lines are cut here, so that memory stays flat.
    static constexpr std::size_t MAX_LINE_BYTES = std::size_t{1} << 20;

    LineCodes(LinePatterns patterns, SourceHealth &health);

    void feed(std::string_view bytes, SeenTime seen);
    // The last line, though it has no line end; the next bytes start a new one.
    void endStream(SeenTime seen);
    // Forgets a line begun: what followed it is gone (a file cut short).
    void dropOpenLine();

private:
    bool takeLine(std::string_view line, SeenTime seen);

    LineCodeFinder finder_;
    const CodePattern *unitPattern_;
    SourceHealth &health_;
    LineSplitter splitter_{MAX_LINE_BYTES};
};
