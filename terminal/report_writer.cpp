#include "report_writer.h"

#include "terminal_texts.h"

#include "error_code_decoder.h"
#include "error_report.h"
#include "error_text_file.h"
#include "text_encoding.h"

#include <algorithm>

namespace {

// A code is 8 digits; anything longer is undecodable, and is echoed only
// so far, so that memory stays flat whatever arrives.
static_assert(CodeLineReader::KEPT_BYTES >= TerminalTexts::MAX_ECHO_BYTES + LONGEST_CHARACTER_TAIL);

} // namespace

ReportWriter::ReportWriter(
    const ReportFormatter &formatter, OutputStream &output, MessageStream &messages, bool changes)
    : formatter_(formatter),
      run_(output, messages),
      output_(output),
      messages_(messages),
      changes_(changes)
{
}

bool ReportWriter::decode(std::string_view code)
{
    // An argument is one code: an empty or blank one is an undecodable code.
    return decodeLine({withoutBlanksAround(code), true, 0});
}

bool ReportWriter::decodeLine(const CodeLine &line)
{
    // A stream that repeats its code, the usual case for --changes, is
    // compared by its bytes before anything is parsed.
    if (changes_ && lastCodeSize_ != 0 && line.code == std::string_view(lastCode_.data(), lastCodeSize_)) {
        skipRepeatsOf(line);
        return checkOutput();
    }
    const std::optional<std::uint32_t> value = line.whole ? parseErrorCode(line.code) : std::nullopt;
    if (!value) {
        reportUndecodable(line);
    } else if (!changes_) {
        formatter_.write(output_, line.code, *value);
    } else {
        if (*value != previous_)
            formatter_.writeChange(output_, line.number, line.code, *value, previous_);
        previous_ = *value;
        lastCodeSize_ = line.code.size();
        std::copy(line.code.begin(), line.code.end(), lastCode_.begin());
        skipRepeatsOf(line);
    }
    return checkOutput();
}

void ReportWriter::skipRepeatsOf(const CodeLine &line)
{
    // A stream's line that repeats this one says nothing new.
    if (line.number != 0 && stream_)
        stream_->skipRepeatsOfThisLine();
}

void ReportWriter::reportUndecodable(const CodeLine &line)
{
    run_.noteUndecodable();
    // What a message or JSON shows of the code: a long one only in part.
    echo_.clear();
    if (line.whole && line.code.size() <= TerminalTexts::MAX_ECHO_BYTES) {
        echo_ += line.code;
    } else {
        echo_ += cutAtCharacter(line.code, TerminalTexts::MAX_ECHO_BYTES);
        echo_ += "...";
    }
    reason_.clear();
    TerminalTexts::appendInvalidCode(reason_, echo_);
    failure_.clear();
    message_.clear();
    formatter_.format().appendFailure(failure_, message_, line.number, echo_, reason_);
    output_.write(failure_);
    if (!message_.empty())
        messages_.say(message_);
}

bool ReportWriter::feed(std::string_view bytes)
{
    if (!stream_)
        stream_.emplace([this](const CodeLine &line) { return decodeLine(line); }, changes_);
    return stream_->feed(bytes) && !run_.failed();
}

bool ReportWriter::endStream()
{
    if (stream_)
        stream_->finish();
    stream_.reset();
    return !run_.failed();
}

bool ReportWriter::decodeStream(int fd, bool closed)
{
    const StreamRun::Read read =
        run_.readStream(fd, closed, {}, [this](std::string_view bytes) { return feed(bytes); });
    return read == StreamRun::Read::Ended ? endStream() : false;
}

ReportWriter::Outcome ReportWriter::finish()
{
    return run_.finish();
}
