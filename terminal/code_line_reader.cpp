#include "code_line_reader.h"

#include "error_code_decoder.h"
#include "text_encoding.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>

namespace {

// Repeats are compared in blocks of REPEATS_BYTES, then a word at a time.
constexpr std::size_t WORD_BYTES = sizeof(std::uint64_t);
constexpr std::size_t REPEATS_BYTES = 256;
// A longer line is not looked for again.
constexpr std::size_t MAX_REPEATED_LINE_BYTES = 64;

} // namespace

CodeLineReader::CodeLineReader(Take take, bool skipsRepeats)
    : take_(std::move(take)),
      skipsRepeats_(skipsRepeats)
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
    lineEnds_.finish(
        [this](std::string_view text, std::string_view, bool endsLine) { return takeText(text, endsLine); });
    return goesOn_;
}

void CodeLineReader::feedLines(std::string_view bytes)
{
    if (!skipsRepeats_) {
        lineEnds_.feed(bytes, [this](std::string_view text, std::string_view, bool endsLine) {
            return takeText(text, endsLine);
        });
        return;
    }
    while (!bytes.empty() && goesOn_) {
        if (atLineStart_ && repeatedLength_ != 0) {
            const std::size_t skipped = repeatsAtStart(bytes);
            lineNumber_ += skipped / repeatedLength_;
            bytes.remove_prefix(skipped);
            if (bytes.empty())
                return;
        }
        const void *lineFeed = std::memchr(bytes.data(), '\n', bytes.size());
        const std::size_t length = lineFeed != nullptr
            ? std::size_t(static_cast<const char *>(lineFeed) - bytes.data()) + 1
            : bytes.size();
        feedLine(bytes.substr(0, length));
        bytes.remove_prefix(length);
    }
}

void CodeLineReader::feedLine(std::string_view bytes)
{
    // Only a line read whole from its first byte, and alone, is its own repeat:
    // a line end inside (a CR) would make these bytes two lines.
    const bool wholeLine = atLineStart_ && bytes.ends_with('\n');
    const std::size_t linesBefore = lineNumber_;
    repeatWanted_ = false;
    lineEnds_.feed(bytes,
        [this](std::string_view text, std::string_view, bool endsLine) { return takeText(text, endsLine); });
    atLineStart_ = bytes.ends_with('\n');
    if (!repeatWanted_)
        return; // nothing taken: what repeated the code before still does
    repeatWanted_ = false;
    repeated_.clear();
    repeatedLength_ = 0;
    if (!wholeLine || lineNumber_ != linesBefore + 1 || bytes.size() > MAX_REPEATED_LINE_BYTES)
        return;
    // Whole repeats, then a word more, so that a word can be read at any
    // phase; doubled, since this is done for each change.
    repeatedLength_ = bytes.size();
    const std::size_t size =
        bytes.size() * std::max<std::size_t>(1, REPEATS_BYTES / bytes.size()) + WORD_BYTES;
    repeated_.reserve(size);
    repeated_ += bytes;
    while (repeated_.size() < size)
        repeated_.append(repeated_, 0, std::min(repeated_.size(), size - repeated_.size()));
}

std::size_t CodeLineReader::repeatsAtStart(std::string_view bytes) const
{
    // Whole periods first, each in one comparison; then word by word up to
    // the first byte that differs, where repeated_'s byte at phase is the
    // one that each byte at the same place in a repeat has.
    const std::size_t period = repeated_.size() - WORD_BYTES;
    std::size_t at = 0;
    while (bytes.size() - at >= period && std::memcmp(bytes.data() + at, repeated_.data(), period) == 0)
        at += period;
    std::size_t phase = 0;
    while (bytes.size() - at >= WORD_BYTES) {
        std::uint64_t read = 0;
        std::uint64_t expected = 0;
        std::memcpy(&read, bytes.data() + at, WORD_BYTES);
        std::memcpy(&expected, repeated_.data() + phase, WORD_BYTES);
        if (read != expected)
            break;
        at += WORD_BYTES;
        phase += WORD_BYTES;
        if (phase >= period)
            phase -= period;
    }
    while (at < bytes.size() && bytes[at] == repeated_[phase]) {
        ++at;
        if (++phase == period)
            phase = 0;
    }
    return at - at % repeatedLength_;
}

bool CodeLineReader::takeText(std::string_view text, bool endsLine)
{
    if (!endsLine && text.empty())
        return goesOn_; // the LF of a CR LF split between pieces
    if (!lineStarted_) {
        if (endsLine) {
            // The usual case: the whole line, or its code, in one piece; no copy.
            const CodeLine line{withoutBlanksAround(text), true, ++lineNumber_};
            goesOn_ = line.code.empty() || take_(line);
            return goesOn_;
        }
        const std::string_view code = withoutBlanksAround(text);
        if (code.empty())
            return true;
        text.remove_prefix(std::size_t(code.data() - text.data()));
        lineStarted_ = true;
    }
    kept_.append(text.substr(0, KEPT_BYTES - std::min(kept_.size(), KEPT_BYTES)));
    // Blanks and tabs alone leave the code's end where it was.
    if (const std::string_view code = withoutBlanksAround(text); !code.empty())
        codeEnd_ = lineLength_ + std::size_t(code.data() - text.data()) + code.size();
    lineLength_ += text.size();
    if (!endsLine)
        return true;
    const CodeLine line{std::string_view(kept_).substr(0, std::min(codeEnd_, kept_.size())),
        codeEnd_ <= kept_.size(), ++lineNumber_};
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
