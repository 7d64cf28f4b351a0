#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

// Finds the lines in bytes that arrive in pieces of any size: LF, CR LF and
// a lone CR each end a line; LF after CR ends nothing more; a line end at
// the very end adds no line. A line's text is handed on as it arrives, in
// stretches, so that a reader keeps only what it needs of it, and the line
// end's own bytes with it, so that a filter copies a log as it came:
//
//     LineEnds ends;
//     ends.feed(bytes, [](std::string_view text, std::string_view lineEnd, bool endsLine) { ... });
//
// onPart gets a stretch of a line's text, and, when endsLine, the bytes that
// end it ("\n", "\r\n" or "\r"). A line is ended at its CR at once, so that a
// live console's lines are not held back; when the LF of its CR LF comes in
// the next piece, it is handed as onPart({}, "\n", false): bytes of the line
// end before, no new line. Once onPart returns false, nothing more is handed.
class LineEnds {
public:
    template <typename OnPart> void feed(std::string_view bytes, OnPart &&onPart)
    {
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
                    stopped_ = !onPart(std::string_view(), bytes.substr(0, 1), false);
                    bytes.remove_prefix(1);
                    continue;
                }
            }
            const char *const found =
                std::min(next(bytes.data(), nextLf, '\n'), next(bytes.data(), nextCr, '\r'));
            if (found == end) {
                lineOpen_ = true;
                stopped_ = !onPart(bytes, std::string_view(), false);
                return;
            }
            const auto length = std::size_t(found - bytes.data());
            std::size_t endLength = 1;
            if (*found == '\r') {
                if (length + 1 < bytes.size())
                    endLength = bytes[length + 1] == '\n' ? 2 : 1;
                else
                    afterCr_ = true;
            }
            lineOpen_ = false;
            stopped_ = !onPart(bytes.substr(0, length), bytes.substr(length, endLength), true);
            bytes.remove_prefix(length + endLength);
        }
    }

    // Ends a last line that has no line end: onPart({}, {}, true).
    template <typename OnPart> void finish(OnPart &&onPart)
    {
        if (lineOpen_ && !stopped_)
            stopped_ = !onPart(std::string_view(), std::string_view(), true);
        lineOpen_ = false;
    }
    // Whether a line has begun and not ended (its end is the stream's).
    [[nodiscard]] bool lineOpen() const { return lineOpen_; }
    // A new stream: nothing of the last one's line end is waited for.
    void reset()
    {
        lineOpen_ = false;
        afterCr_ = false;
        stopped_ = false;
    }

protected:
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
        ends_.feed(bytes, [this, &onLine](std::string_view text, std::string_view, bool endsLine) {
            return take(text, endsLine, onLine);
        });
    }
    // Calls onLine for the last line, if it has no line end.
    template <typename OnLine> void finish(OnLine &&onLine)
    {
        ends_.finish([this, &onLine](std::string_view text, std::string_view, bool endsLine) {
            return take(text, endsLine, onLine);
        });
    }

private:
    template <typename OnLine> bool take(std::string_view text, bool endsLine, OnLine &onLine)
    {
        if (!endsLine && text.empty())
            return true; // the LF of a CR LF split between pieces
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

// At most maxLines lines of bytes, each cut to maxLineBytes.
[[nodiscard]] std::vector<std::string> splitLines(
    std::string_view bytes, std::size_t maxLines, std::size_t maxLineBytes);
