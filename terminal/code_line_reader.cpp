#include "code_line_reader.h"

#include "error_code_decoder.h"
#include "text_encoding.h"

#include <algorithm>
#include <utility>

CodeLineReader::CodeLineReader(Take take) : take_(std::move(take))
{
}

bool CodeLineReader::feed(std::string_view bytes)
{
    // The mark may arrive in pieces; bytes that only began like one are given back.
    while (!pastByteOrderMark_ && !bytes.empty()) {
        if (bytes.front() != UTF8_BYTE_ORDER_MARK[byteOrderMarkMatched_]) {
            pastByteOrderMark_ = true;
            feedLines(UTF8_BYTE_ORDER_MARK.substr(0, byteOrderMarkMatched_));
            break;
        }
        bytes.remove_prefix(1);
        pastByteOrderMark_ = ++byteOrderMarkMatched_ == UTF8_BYTE_ORDER_MARK.size();
    }
    if (pastByteOrderMark_ && !bytes.empty())
        feedLines(bytes);
    return goesOn_;
}

bool CodeLineReader::finish()
{
    if (!pastByteOrderMark_) {
        pastByteOrderMark_ = true;
        feedLines(UTF8_BYTE_ORDER_MARK.substr(0, byteOrderMarkMatched_));
    }
    lineEnds_.finish([this](std::string_view text, bool endsLine) { return takeText(text, endsLine); });
    return goesOn_;
}

void CodeLineReader::feedLines(std::string_view bytes)
{
    lineEnds_.feed(bytes, [this](std::string_view text, bool endsLine) { return takeText(text, endsLine); });
}

bool CodeLineReader::takeText(std::string_view text, bool endsLine)
{
    if (!lineStarted_) {
        if (endsLine) {
            // The usual case: the whole line, or its code, in one piece; no copy.
            const CodeLine line{withoutBlanksAround(text), true, ++lineNumber_};
            goesOn_ = line.code.empty() || take_(line);
            return goesOn_;
        }
        const std::size_t first = text.find_first_not_of(" \t");
        if (first == std::string_view::npos)
            return true;
        text.remove_prefix(first);
        lineStarted_ = true;
    }
    kept_.append(text.substr(0, KEPT_BYTES - std::min(kept_.size(), KEPT_BYTES)));
    const std::size_t last = text.find_last_not_of(" \t");
    if (last != std::string_view::npos)
        codeEnd_ = lineLength_ + last + 1;
    lineLength_ += text.size();
    if (!endsLine)
        return true;
    const CodeLine line{
        std::string_view(kept_).substr(0, std::min(codeEnd_, kept_.size())), codeEnd_ <= kept_.size(), ++lineNumber_};
    goesOn_ = take_(line);
    clearLine();
    return goesOn_;
}

void CodeLineReader::clearLine()
{
    kept_.clear();
    lineStarted_ = false;
    codeEnd_ = 0;
    lineLength_ = 0;
}
