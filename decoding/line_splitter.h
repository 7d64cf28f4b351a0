#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

// Finds the lines in bytes that arrive in pieces of any size: CR, LF and
// CR LF each end a line, LF CR ends one and starts an empty one, and a line
// end at the very end adds no line. A line's text is handed on as it
// arrives, in stretches, so that a reader keeps only what it needs of it.
class LineEnds {
public:
    // Calls onText(std::string_view text, bool endsLine) for each stretch of
    // a line's text (empty for an empty line), endsLine when the line ends
    // after it. Once onText returns false, nothing more is handed on.
    template <typename OnText> void feed(std::string_view bytes, OnText &&onText);
    // Ends a last line that has no line end.
    template <typename OnText> void finish(OnText &&onText);

private:
    bool lineOpen_ = false;
    bool afterCr_ = false;
    bool stopped_ = false;
};

// Whole lines, each cut to maxLineBytes.
class LineSplitter {
public:
    explicit LineSplitter(std::size_t maxLineBytes) : maxLineBytes_(maxLineBytes) { }

    // Calls onLine(std::string_view) for each line the bytes complete; the
    // view lasts until the call returns. Once onLine returns false, no later
    // byte makes a line.
    template <typename OnLine> void feed(std::string_view bytes, OnLine &&onLine)
    {
        ends_.feed(bytes,
            [this, &onLine](std::string_view text, bool endsLine) { return take(text, endsLine, onLine); });
    }
    // Calls onLine for the last line, if it has no line end.
    template <typename OnLine> void finish(OnLine &&onLine)
    {
        ends_.finish(
            [this, &onLine](std::string_view text, bool endsLine) { return take(text, endsLine, onLine); });
    }

private:
    template <typename OnLine> bool take(std::string_view text, bool endsLine, OnLine &onLine)
    {
        if (endsLine && current_.empty())
            return onLine(text.substr(0, maxLineBytes_)); // the whole line in one piece: no copy
        current_.append(text.substr(0, maxLineBytes_ - std::min(current_.size(), maxLineBytes_)));
        if (!endsLine)
            return true;
        const bool goesOn = onLine(std::string_view(current_));
        current_.clear();
        return goesOn;
    }

    LineEnds ends_;
    std::size_t maxLineBytes_;
    std::string current_;
};

template <typename OnText> void LineEnds::feed(std::string_view bytes, OnText &&onText)
{
    // Each kind of line end is looked for with memchr, which is vectorised,
    // and again only once the last one found is passed: a file of CR lines
    // is not searched to its end for an LF at every line.
    const char *const end = bytes.data() + bytes.size();
    const char *nextLf = nullptr; // the next found, or end; null: not looked for yet
    const char *nextCr = nullptr;
    const auto next = [end](const char *from, const char *&found, char lineEnd) {
        if (found == nullptr || found < from) {
            const void *at = std::memchr(from, lineEnd, std::size_t(end - from));
            found = at != nullptr ? static_cast<const char *>(at) : end;
        }
        return found;
    };
    while (!bytes.empty() && !stopped_) {
        if (afterCr_) {
            afterCr_ = false;
            if (bytes.front() == '\n') {
                bytes.remove_prefix(1);
                continue;
            }
        }
        const char *const found = std::min(next(bytes.data(), nextLf, '\n'), next(bytes.data(), nextCr, '\r'));
        if (found == end) {
            lineOpen_ = true;
            stopped_ = !onText(bytes, false);
            return;
        }
        const std::size_t lineEnd = std::size_t(found - bytes.data());
        afterCr_ = *found == '\r';
        const std::string_view text = bytes.substr(0, lineEnd);
        bytes.remove_prefix(lineEnd + 1);
        lineOpen_ = false;
        stopped_ = !onText(text, true);
    }
}

template <typename OnText> void LineEnds::finish(OnText &&onText)
{
    if (lineOpen_ && !stopped_)
        stopped_ = !onText(std::string_view(), true);
    lineOpen_ = false;
}

// At most maxLines lines of bytes, each cut to maxLineBytes.
[[nodiscard]] std::vector<std::string> splitLines(
    std::string_view bytes, std::size_t maxLines, std::size_t maxLineBytes);
