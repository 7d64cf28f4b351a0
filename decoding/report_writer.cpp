/*
 * Decodes error codes into reports, one code at a time or one per line of a stream, as plain text
 * or JSON. The constructor builds the finished text of the active errors for each of a code's four
 * bytes and each of their 256 values, so writeReport only looks texts up and appends them. Stream
 * bytes pass through ByteOrderMarkFilter, then LineSplitter, then decodeLine. The Stream state is
 * made on the first feed and dropped by endStream. Output gathers in output_ and is written when
 * it is full, when input would wait, and in finish; runFailed_ stops the run after a read or write
 * error.
 */
#include "report_writer.h"

#include "error_code_decoder.h"
#include "error_report.h"
#include "line_splitter.h"
#include "text_encoding.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <system_error>

#include <poll.h>
#include <unistd.h>

namespace {

// A code is 8 digits; a longer line is undecodable anyway, and a cut keeps
// memory flat whatever arrives.
constexpr std::size_t MAX_CODE_LINE_BYTES = 1024;
constexpr std::size_t READ_BYTES = std::size_t{64} * 1024;

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

std::string_view withoutBlanks(std::string_view text)
{
    // Most codes have no blanks, so the common case returns without searching.
    if (text.empty() || (!isBlank(text.front()) && !isBlank(text.back())))
        return text;
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    // " \t12345678 " gives "12345678".
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// Whether a read would return at once; an error counts, so that the read reports it.
bool inputReady(int fd)
{
    pollfd request{fd, POLLIN, 0};
    // A timeout of 0 makes poll return at once; its -1 is nonzero, so it counts as ready too.
    return ::poll(&request, 1, 0) != 0;
}

void waitForInput(int fd)
{
    // Blocks until the descriptor is readable; the result is ignored because the read that follows
    // reports any failure.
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
            // When the first two bytes match the mark and the third does not, those two are handed
            // on first and then the rest, so no byte is lost.
            if (bytes.front() != UTF8_BYTE_ORDER_MARK[matched_]) {
                done_ = true;
                feed(UTF8_BYTE_ORDER_MARK.substr(0, matched_));
                break;
            }
            bytes.remove_prefix(1);
            // done_ turns true once the whole mark has matched, and the mark is dropped.
            done_ = ++matched_ == UTF8_BYTE_ORDER_MARK.size();
        }
        if (done_ && !bytes.empty())
            feed(bytes);
    }
    template <typename Feed> void finish(Feed &&feed)
    {
        // A stream that ends partway through the mark keeps those bytes as text.
        if (!done_)
            feed(UTF8_BYTE_ORDER_MARK.substr(0, matched_));
        done_ = true;
    }

private:
    std::size_t matched_ = 0;
    bool done_ = false;
};

} // namespace

ReportWriter::ReportWriter(const std::vector<std::string> &cellTexts, ReportFormat format, bool terminalSafe,
    OutputStream &output, MessageStream &messages)
    : format_(format),
      output_(output),
      messages_(messages)
{
    std::array<std::string, ERROR_FLAG_COUNT> bitParts;
    for (std::size_t bit = 0; bit < bitParts.size(); ++bit) {
        const ActiveError error = activeError(int(bit), cellTexts);
        if (format_ == ReportFormat::Json) {
            bitParts[bit] = formatJsonActive(error);
        } else if (terminalSafe) {
            const std::string line = formatPlainActiveLine(error);
            // The line's last character is kept out of appendTerminalSafe and a plain newline is
            // put in its place.
            appendTerminalSafe(bitParts[bit], std::string_view(line).substr(0, line.size() - 1));
            bitParts[bit] += '\n';
        } else {
            bitParts[bit] = formatPlainActiveLine(error);
        }
    }
    // Every combination of the 8 bits of each byte, so that a code costs at
    // most four appends however many bits it has.
    for (std::size_t byte = 0; byte < byteParts_.size(); ++byte) {
        // bits 0 stays empty because writeReport skips zero bytes. For byte 1, bits 5 (binary 101)
        // joins the texts of bits 8 and 10.
        for (std::size_t bits = 1; bits < BYTE_VALUES; ++bits) {
            std::string &part = byteParts_[byte][bits];
            for (std::size_t bit = 0; bit < 8; ++bit) {
                if ((bits >> bit & 1) == 0)
                    continue;
                // Objects are separated by commas within one part; writeReport adds the commas
                // between parts.
                if (format_ == ReportFormat::Json && !part.empty())
                    part += ',';
                part += bitParts[byte * 8 + bit];
            }
        }
    }
}

bool ReportWriter::decode(std::string_view code)
{
    // Line number 0 marks a code that was not read from a stream, so its message gets no line
    // prefix.
    return decodeLine(code, 0);
}

bool ReportWriter::decodeLine(std::string_view line, std::size_t lineNumber)
{
    // Only the first MAX_CODE_LINE_BYTES bytes count. The stream splitter cuts one byte later, so
    // a line over the cap can still be told from one that fits exactly.
    const std::string_view code = withoutBlanks(line.substr(0, MAX_CODE_LINE_BYTES));
    // A blank line is skipped, but a line longer than the cap is not, even when its kept part is
    // all blanks; it goes on to parseErrorCode.
    if (code.empty() && line.size() <= MAX_CODE_LINE_BYTES)
        return true;
    if (const std::optional<std::uint32_t> value = parseErrorCode(code))
        writeReport(code, *value);
    else
        reportUndecodable(code, lineNumber);
    return checkOutput();
}

void ReportWriter::writeReport(std::string_view code, std::uint32_t value)
{
    // The 8 digits in one piece: a code is short, and each append costs.
    const std::array<char, CODE_DIGITS> digits = paddedCode(code);
    const std::string_view digitsView(digits.data(), digits.size());
    const bool json = format_ == ReportFormat::Json;

    if (json) {
        output_.append(R"({"code":")");
        output_.append(digitsView);
        output_.append(R"(","active":[)");
    } else {
        output_.append(digitsView);
        output_.append('\n');
        // A zero code gets NO_ACTIVE_ERRORS_LINE in plain form and an empty array in JSON; the
        // loop below adds nothing for it.
        if (value == 0)
            output_.append(NO_ACTIVE_ERRORS_LINE);
    }
    bool first = true;
    for (std::size_t byte = 0; byte < byteParts_.size(); ++byte) {
        // A value of 0x00000300 gives bits 3 for byte 1, so byteParts_[1][3] is appended.
        const std::size_t bits = (value >> (8 * byte)) & 0xFF;
        if (bits == 0)
            continue;
        if (json && !first)
            output_.append(',');
        output_.append(byteParts_[byte][bits]);
        first = false;
    }
    if (json)
        output_.append("]}\n");
}

void ReportWriter::reportUndecodable(std::string_view code, std::size_t lineNumber)
{
    someUndecodable_ = true;
    const std::string message = invalidCodeMessage(code);
    if (format_ == ReportFormat::Json) {
        ErrorReport report;
        report.input = std::string(code);
        report.failure = message;
        output_.append(formatJsonReport(report));
        output_.append('\n');
    } else {
        messages_.say(lineNumber == 0 ? message : "line " + std::to_string(lineNumber) + ": " + message);
    }
}

bool ReportWriter::checkOutput()
{
    // A false result from writeIfFull is treated as a write failure. A true one still passes on a
    // failure already recorded in runFailed_.
    if (output_.writeIfFull())
        return !runFailed_;
    reportWriteError();
    return false;
}

void ReportWriter::reportWriteError()
{
    // Reported once per run, however many later writes fail.
    if (writeErrorReported_)
        return;
    writeErrorReported_ = true;
    runFailed_ = true;
    messages_.say("write error: " + output_.failure());
}

bool ReportWriter::streamFailed(std::string_view what, int error)
{
    // error is an errno value, turned into the system's own text for it.
    messages_.say(std::string(what) + ": " + std::generic_category().message(error));
    runFailed_ = true;
    return false;
}

// Where the stream now being read stands.
struct ReportWriter::Stream {
    // One byte over MAX_CODE_LINE_BYTES, so decodeLine can tell a line cut here from one that
    // fitted.
    LineSplitter splitter{MAX_CODE_LINE_BYTES + 1};
    ByteOrderMarkFilter byteOrderMark;
    std::size_t lineNumber = 0;
};

ReportWriter::~ReportWriter() = default;

bool ReportWriter::feed(std::string_view bytes)
{
    // The first feed after endStream starts a fresh stream, with line numbers counting from 1
    // again.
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
    // The filter's held bytes go into the splitter before the splitter ends its last line.
    stream_->splitter.finish([this](std::string_view line) { return decodeStreamLine(line); });
    stream_.reset();
    return !runFailed_;
}

void ReportWriter::splitStream(std::string_view bytes)
{
    stream_->splitter.feed(bytes, [this](std::string_view line) { return decodeStreamLine(line); });
}

bool ReportWriter::decodeStreamLine(std::string_view line)
{
    return decodeLine(line, ++stream_->lineNumber);
}

bool ReportWriter::decodeStream(int fd, bool closed)
{
    // A closed descriptor is reported as EBADF without any read.
    if (closed)
        return streamFailed("read error", EBADF);
    std::vector<char> buffer(READ_BYTES);
    for (;;) {
        // Pending output is written only when the next read would block, so a live reader sees
        // each report while ready input keeps output gathering into large blocks.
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
                // Waits for input instead of spinning on EAGAIN.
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
    // Undecodable codes only set someUndecodable_; a read or write failure outranks them.
    if (runFailed_)
        return Outcome::RunFailed;
    return someUndecodable_ ? Outcome::SomeUndecodable : Outcome::AllDecoded;
}
