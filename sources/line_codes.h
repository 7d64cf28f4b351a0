#pragma once

#include "source.h"

#include "line_splitter.h"

#include <cstddef>
#include <functional>
#include <string_view>

class SourceHealth;

// Where codes sit in a line: calls found(text) for each code in it, in the
// line's order. The one seam between a line source and the rule that finds
// codes (the default rule or a user's pattern).
using CodeFinder =
    std::function<void(std::string_view line, const std::function<void(std::string_view code)> &found)>;

// A line source's bytes as lines (LF, CR LF or a lone CR), and the codes in
// them, handed to the source's listener with the time they were read.
class LineCodes {
public:
    // Longer lines are cut here, so that memory stays flat.
    static constexpr std::size_t MAX_LINE_BYTES = std::size_t{1} << 20;

    LineCodes(CodeFinder finder, SourceHealth &health);

    void feed(std::string_view bytes, SeenTime seen);
    // The last line, though it has no line end; the next bytes start a new one.
    void endStream(SeenTime seen);
    // Forgets a line begun: what followed it is gone (a file cut short).
    void dropOpenLine();

private:
    bool takeLine(std::string_view line, SeenTime seen);

    CodeFinder finder_;
    SourceHealth &health_;
    LineSplitter splitter_{MAX_LINE_BYTES};
};
