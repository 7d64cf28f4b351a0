#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// Splits bytes into lines: CR, LF and CR LF each end a line, LF CR ends one
// and starts an empty one, and a line end at the very end adds no line.
// Fed in pieces, it gives the same lines as fed at once. A line longer than
// maxLineBytes is cut to that many bytes.
class LineSplitter {
public:
    explicit LineSplitter(std::size_t maxLineBytes) : maxLineBytes_(maxLineBytes) { }

    // Calls onLine(std::string_view) for each line the bytes complete; the
    // view lasts until the call returns. Once onLine returns false, no later
    // byte makes a line.
    template <typename OnLine> void feed(std::string_view bytes, OnLine &&onLine);
    // Calls onLine for the last line, if it has no line end.
    template <typename OnLine> void finish(OnLine &&onLine);

private:
    // A plain loop: lines are short, and find_first_of pays a call per byte.
    static std::size_t findLineEnd(std::string_view bytes)
    {
        for (std::size_t at = 0; at < bytes.size(); ++at) {
            if (bytes[at] == '\n' || bytes[at] == '\r')
                return at;
        }
        return std::string_view::npos;
    }
    void keep(std::string_view text);

    std::size_t maxLineBytes_;
    std::string current_;
    bool lineOpen_ = false;
    bool afterCr_ = false;
    bool stopped_ = false;
};

template <typename OnLine> void LineSplitter::feed(std::string_view bytes, OnLine &&onLine)
{
    while (!bytes.empty() && !stopped_) {
        if (afterCr_) {
            afterCr_ = false;
            if (bytes.front() == '\n') {
                bytes.remove_prefix(1);
                continue;
            }
        }
        const std::size_t lineEnd = findLineEnd(bytes);
        if (lineEnd == std::string_view::npos) {
            keep(bytes);
            return;
        }
        afterCr_ = bytes[lineEnd] == '\r';
        const std::string_view text = bytes.substr(0, lineEnd);
        bytes.remove_prefix(lineEnd + 1);
        if (lineOpen_) {
            keep(text);
            lineOpen_ = false;
            stopped_ = !onLine(std::string_view(current_));
            current_.clear();
        } else {
            stopped_ = !onLine(text.substr(0, maxLineBytes_));
        }
    }
}

template <typename OnLine> void LineSplitter::finish(OnLine &&onLine)
{
    if (lineOpen_ && !stopped_)
        onLine(std::string_view(current_));
    lineOpen_ = false;
    current_.clear();
}

// At most maxLines lines of bytes, each cut to maxLineBytes.
[[nodiscard]] std::vector<std::string> splitLines(
    std::string_view bytes, std::size_t maxLines, std::size_t maxLineBytes);
