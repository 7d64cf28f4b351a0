#pragma once

#include "line_splitter.h"

#include <algorithm>
#include <cstring>
#include <string_view>

// A log's lines as LineEnds finds them, with a feed for whole blocks of
// lines, for a reader that searches a block faster than line by line.
class LogLineEnds : public LineEnds {
public:
    using LineEnds::feed;

    // As feed(bytes, onPart), but the lines that begin and end in bytes are
    // handed at once, as one stretch, to onLines(std::string_view lines)
    // (lines ends with a line end, and may end at a CR whose LF comes next).
    // A line open before or after them goes to onPart as feed() hands it.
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
};
