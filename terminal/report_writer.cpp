#include "report_writer.h"

#include "error_code_decoder.h"
#include "error_report.h"
#include "line_splitter.h"
#include "text_encoding.h"

#include <algorithm>
#include <cerrno>
#include <system_error>

#include <poll.h>
#include <unistd.h>

namespace {

// A code is 8 digits; anything longer is undecodable, and is echoed only
// this far, so that memory stays flat whatever arrives.
constexpr std::size_t MAX_ECHO_BYTES = 1024;
constexpr std::size_t READ_BYTES = std::size_t{64} * 1024;

// What a message or JSON shows of an undecodable code; whole: nothing of it
// was left out.
std::string echoOf(std::string_view code, bool whole)
{
    if (whole && code.size() <= MAX_ECHO_BYTES)
        return std::string(code);
    return std::string(cutAtCharacter(code, MAX_ECHO_BYTES)) + "...";
}

// A line of a stream as it arrives in pieces. The blanks around the code go
// before anything is kept, so that what is kept of a long line is its code's
// start, never another code.
class CodeLine {
public:
    void add(std::string_view piece)
    {
        if (!started_) {
            const std::size_t first = piece.find_first_not_of(" \t");
            if (first == std::string_view::npos)
                return;
            piece.remove_prefix(first);
            started_ = true;
        }
        kept_.append(piece.substr(0, KEPT_BYTES - std::min(kept_.size(), KEPT_BYTES)));
        const std::size_t last = piece.find_last_not_of(" \t");
        if (last != std::string_view::npos)
            codeEnd_ = length_ + last + 1;
        length_ += piece.size();
    }
    [[nodiscard]] bool started() const { return started_; }
    // The code, or as much of it as was kept.
    [[nodiscard]] std::string_view code() const
    {
        return std::string_view(kept_).substr(0, std::min(codeEnd_, kept_.size()));
    }
    [[nodiscard]] bool whole() const { return codeEnd_ <= kept_.size(); }
    void clear()
    {
        kept_.clear();
        started_ = false;
        codeEnd_ = 0;
        length_ = 0;
    }

private:
    // Enough to echo, and to see whether the echo's cut splits a character.
    static constexpr std::size_t KEPT_BYTES = MAX_ECHO_BYTES + 3;
    std::string kept_;
    bool started_ = false;
    std::size_t codeEnd_ = 0; // past the code's last byte, counted from its first
    std::size_t length_ = 0;  // of the line, from the code's first byte
};

// Whether a read would return at once; an error counts, so that the read reports it.
bool inputReady(int fd)
{
    pollfd request{fd, POLLIN, 0};
    return ::poll(&request, 1, 0) != 0;
}

void waitForInput(int fd)
{
    pollfd request{fd, POLLIN, 0};
    (void)::poll(&request, 1, -1);
}

// Drops a UTF-8 byte order mark at the very start of a stream, even when it
// arrives in pieces; bytes that only began like one are given back.
class ByteOrderMarkFilter {
public:
    template <typename Feed> void feed(std::string_view bytes, Feed &&feed)
    {
        while (!done_ && !bytes.empty()) {
            if (bytes.front() != UTF8_BYTE_ORDER_MARK[matched_]) {
                done_ = true;
                feed(UTF8_BYTE_ORDER_MARK.substr(0, matched_));
                break;
            }
            bytes.remove_prefix(1);
            done_ = ++matched_ == UTF8_BYTE_ORDER_MARK.size();
        }
        if (done_ && !bytes.empty())
            feed(bytes);
    }
    template <typename Feed> void finish(Feed &&feed)
    {
        if (!done_)
            feed(UTF8_BYTE_ORDER_MARK.substr(0, matched_));
        done_ = true;
    }

private:
    std::size_t matched_ = 0;
    bool done_ = false;
};

} // namespace

ReportWriter::ReportWriter(const ReportFormatter &formatter, OutputStream &output, MessageStream &messages)
    : formatter_(formatter),
      output_(output),
      messages_(messages)
{
}

bool ReportWriter::decode(std::string_view code)
{
    // An argument is one code: an empty or blank one is an undecodable code.
    return decodeCode(withoutBlanksAround(code), true, 0);
}

bool ReportWriter::decodeCode(std::string_view code, bool whole, std::size_t lineNumber)
{
    const std::optional<std::uint32_t> value = whole ? parseErrorCode(code) : std::nullopt;
    if (value)
        formatter_.write(output_, code, *value);
    else
        reportUndecodable(echoOf(code, whole), lineNumber);
    return checkOutput();
}

void ReportWriter::reportUndecodable(const std::string &code, std::size_t lineNumber)
{
    someUndecodable_ = true;
    const std::string message = invalidCodeMessage(code);
    if (formatter_.format() == ReportFormat::Json) {
        ErrorReport report;
        report.input = code;
        report.failure = message;
        output_.append(formatJsonReport(report));
        output_.append('\n');
    } else {
        messages_.say(lineNumber == 0 ? message : "line " + std::to_string(lineNumber) + ": " + message);
    }
}

bool ReportWriter::checkOutput()
{
    if (output_.writeIfFull())
        return !runFailed_;
    reportWriteError();
    return false;
}

void ReportWriter::reportWriteError()
{
    if (writeErrorReported_)
        return;
    writeErrorReported_ = true;
    runFailed_ = true;
    messages_.say("write error: " + output_.failure());
}

bool ReportWriter::streamFailed(std::string_view what, int error)
{
    messages_.say(std::string(what) + ": " + std::generic_category().message(error));
    runFailed_ = true;
    return false;
}

// Where the stream now being read stands.
struct ReportWriter::Stream {
    LineEnds lineEnds;
    CodeLine line; // a line that arrives in more than one piece
    ByteOrderMarkFilter byteOrderMark;
    std::size_t lineNumber = 0;
};

ReportWriter::~ReportWriter() = default;

bool ReportWriter::feed(std::string_view bytes)
{
    if (!stream_)
        stream_ = std::make_unique<Stream>();
    stream_->byteOrderMark.feed(bytes, [this](std::string_view text) { splitStream(text); });
    return !runFailed_;
}

bool ReportWriter::endStream()
{
    if (!stream_)
        return !runFailed_;
    stream_->byteOrderMark.finish([this](std::string_view text) { splitStream(text); });
    stream_->lineEnds.finish(
        [this](std::string_view text, bool endsLine) { return takeText(text, endsLine); });
    stream_.reset();
    return !runFailed_;
}

void ReportWriter::splitStream(std::string_view bytes)
{
    stream_->lineEnds.feed(
        bytes, [this](std::string_view text, bool endsLine) { return takeText(text, endsLine); });
}

bool ReportWriter::takeText(std::string_view text, bool endsLine)
{
    CodeLine &line = stream_->line;
    if (!endsLine) {
        line.add(text);
        return true;
    }
    const std::size_t lineNumber = ++stream_->lineNumber;
    if (!line.started()) {
        // The usual case: the whole line, or its code, in one piece; no copy.
        const std::string_view code = withoutBlanksAround(text);
        return code.empty() || decodeCode(code, true, lineNumber);
    }
    line.add(text);
    const bool goesOn = decodeCode(line.code(), line.whole(), lineNumber);
    line.clear();
    return goesOn;
}

bool ReportWriter::decodeStream(int fd, bool closed)
{
    if (closed)
        return streamFailed("read error", EBADF);
    std::vector<char> buffer(READ_BYTES);
    for (;;) {
        if (output_.hasPending() && !inputReady(fd) && !output_.flush())
            return checkOutput();
        const ssize_t count = ::read(fd, buffer.data(), buffer.size());
        if (count == 0)
            break;
        if (count < 0) {
            if (errno == EINTR)
                continue;
            // Standard input left non-blocking by whoever started us.
            if (errno == EAGAIN || errno == EWOULDBLOCK) {
                waitForInput(fd);
                continue;
            }
            return streamFailed("read error", errno);
        }
        if (!feed(std::string_view(buffer.data(), std::size_t(count))))
            return false;
    }
    return endStream();
}

ReportWriter::Outcome ReportWriter::finish()
{
    // What was decoded before a read error still counts.
    if (!output_.flush())
        reportWriteError();
    if (runFailed_)
        return Outcome::RunFailed;
    return someUndecodable_ ? Outcome::SomeUndecodable : Outcome::AllDecoded;
}
