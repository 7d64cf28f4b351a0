#pragma once

#include <algorithm>
#include <cstring>
#include <string_view>

// The lines of a log that arrives in pieces of any size, by LineEnds' rule
// (decoding/line_splitter.h): LF, CR LF and a lone CR each end a line; LF
// after CR ends nothing more. Unlike LineEnds, the line end's own bytes are
// handed on too, so that a filter copies a log as it came:
//
//     LogLineEnds ends;
//     ends.feed(bytes, [](std::string_view text, std::string_view lineEnd, bool endsLine) { ... });
//
// onPart gets a stretch of a line's text, and, when endsLine, the bytes that
// end it ("\n", "\r\n" or "\r"). A line is ended at its CR at once, so that a
// live console's lines are not held back; when the LF of its CR LF comes in
// the next piece, it is handed as onPart({}, "\n", false): bytes of the line
// end before, no new line. Once onPart returns false, nothing more is handed.
class LogLineEnds {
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

    // As feed(bytes, onPart), but the lines that begin and end in bytes are
    // handed at once, as one stretch, to onLines(std::string_view lines)
    // (lines ends with a line end, and may end at a CR whose LF comes next),
    // for a reader that searches a block faster than line by line. A line
    // open before or after them goes to onPart as feed() hands it.
    template <typename OnPart, typename OnLines>
    void feed(std::string_view bytes, OnPart &&onPart, OnLines &&onLines)
    {
        if (lineOpen_ || afterCr_) {
            // The open line up to its end, and an LF after a CR.
            std::size_t head = bytes.find_first_of("\r\n");
            if (head != std::string_view::npos)
                head += bytes.compare(head, 2, "\r\n") == 0 ? 2 : 1;
            feed(bytes.substr(0, head), onPart);
            bytes.remove_prefix(std::min(head, bytes.size()));
        }
        if (stopped_ || bytes.empty())
            return;
        std::size_t whole = bytes.size();
        if (const void *lf = memrchr(bytes.data(), '\n', bytes.size()))
            whole = std::size_t(static_cast<const char *>(lf) - bytes.data());
        const std::size_t crFrom = whole == bytes.size() ? 0 : whole;
        if (const void *cr = memrchr(bytes.data() + crFrom, '\r', bytes.size() - crFrom))
            whole = std::size_t(static_cast<const char *>(cr) - bytes.data());
        if (whole != bytes.size()) {
            ++whole; // past the line end
            // An LF may follow a CR at the very end in the next piece.
            afterCr_ = whole == bytes.size() && bytes.back() == '\r';
            lineOpen_ = false;
            stopped_ = !onLines(bytes.substr(0, whole));
            bytes.remove_prefix(whole);
        }
        if (!stopped_ && !bytes.empty())
            feed(bytes, onPart);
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

private:
    bool lineOpen_ = false;
    bool afterCr_ = false;
    bool stopped_ = false;
};
