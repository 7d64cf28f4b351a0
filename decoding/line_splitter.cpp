/*
 * Collects the lines from a LineSplitter into a vector and stops the splitter once maxLines lines
 * are kept.
 */
#include "line_splitter.h"

std::vector<std::string> splitLines(std::string_view bytes, std::size_t maxLines, std::size_t maxLineBytes)
{
    std::vector<std::string> lines;
    const auto keep = [&lines, maxLines](std::string_view line) {
        if (lines.size() < maxLines)
            lines.emplace_back(line);
        // Returning false stops the splitter, so the bytes after the last kept line are not split.
        return lines.size() < maxLines;
    };
    if (maxLines == 0)
        return lines;
    LineSplitter splitter(maxLineBytes);
    splitter.feed(bytes, keep);
    splitter.finish(keep);
    return lines;
}
