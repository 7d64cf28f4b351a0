#include "log_scanner.h"

#include "terminal_texts.h"

#include "error_code_decoder.h"
#include "text_encoding.h"

#include <cstring>

namespace {

constexpr std::size_t MAX_ECHO_BYTES = 1024; // as ReportWriter echoes a code

} // namespace

LogScanner::LogScanner(const ReportFormatter &formatter, OutputStream &output, MessageStream &messages,
    bool changes, const CodePattern *pattern, const CodePattern *unitPattern)
    : formatter_(formatter),
      run_(output, messages),
      format_(formatter.format()),
      output_(output),
      messages_(messages),
      changes_(changes),
      pattern_(pattern),
      unitPattern_(changes ? unitPattern : nullptr),
      holdsLines_(pattern != nullptr || unitPattern_ != nullptr || !formatter.format().scansInLine()),
      finder_(pattern)
{
}

void LogScanner::appendEntry(
    std::string &out, std::size_t column, std::string_view text, std::string_view code)
{
    const std::optional<std::uint32_t> value = parseErrorCode(code);
    if (!value) {
        run_.noteUndecodable();
        std::string echo(cutAtCharacter(text, MAX_ECHO_BYTES));
        if (echo.size() < text.size())
            echo += "...";
        message_.clear();
        TerminalTexts::appendInvalidCode(message_, echo);
        if (!format_.appendScanFailure(out, column, echo, message_))
            sayAboutLine(message_);
        return;
    }
    if (!changes_) {
        formatter_.appendScanActive(out, column, code, *value);
        return;
    }
    if (*value == previous_)
        return;
    formatter_.appendScanChange(out, column, code, *value, previous_);
    previous_ = *value;
}

void LogScanner::feedThrough(std::string_view bytes)
{
    std::size_t copied = 0;
    rule_.feed(bytes, [this, bytes, &copied](std::size_t end, std::string_view digits) {
        output_.write(bytes.substr(copied, end - copied));
        copied = end;
        entries_.clear();
        appendEntry(entries_, 0, digits, digits);
        output_.write(entries_);
    });
    output_.write(bytes.substr(copied));
}

bool LogScanner::feed(std::string_view bytes)
{
    if (!holdsLines_) {
        feedThrough(bytes);
        return checkOutput();
    }
    lineEnds_.feed(bytes, [this](std::string_view text, std::string_view lineEnd, bool endsLine) {
        return takeHeld(text, lineEnd, endsLine);
    });
    return !run_.failed();
}

bool LogScanner::takeHeld(std::string_view part, std::string_view lineEnd, bool endsLine)
{
    if (!endsLine && part.empty()) {
        // The LF of a CR LF whose line was ended at its CR.
        if (format_.scansInLine())
            output_.write(lineEnd);
        return checkOutput();
    }
    lineOpen_ = true;
    // The cap counts the line's text.
    if (!tooLong_ && held_.size() + part.size() > HELD_LINE_BYTES) {
        tooLong_ = true;
        if (format_.scansInLine())
            output_.write(held_);
        held_.clear();
        held_.shrink_to_fit();
    }
    if (!tooLong_)
        held_ += part;
    else if (format_.scansInLine())
        output_.write(part);
    if (endsLine) {
        lineEnd_ = lineEnd;
        scanHeldLine();
    }
    return checkOutput();
}

void LogScanner::sayAboutLine(std::string_view what)
{
    std::string text = inputName_.empty() ? std::string() : inputName_ + ": ";
    text += "line " + std::to_string(lineNumber_) + ": ";
    text += what;
    messages_.say(text);
}

void LogScanner::startInput(std::string_view name)
{
    inputName_ = name;
    lineNumber_ = 0;
}

std::uint32_t *LogScanner::codeOfUnit(std::string_view line)
{
    unit_ = {};
    if (unitPattern_ == nullptr)
        return nullptr;
    bool found = false;
    unitPattern_->forEachCode(line, [&](std::size_t at, std::size_t length) {
        if (!found)
            unit_ = line.substr(at, length);
        found = true;
    });
    // A log holds a few units: looked for one by one.
    for (auto &[name, code] : unitCodes_) {
        if (name == unit_)
            return &code;
    }
    return &unitCodes_.emplace_back(std::string(unit_), 0).second;
}

void LogScanner::scanHeldLine()
{
    ++lineNumber_;
    const bool inLine = format_.scansInLine();
    std::string_view text = held_;
    std::size_t start = 0;
    if (lineNumber_ == 1 && text.starts_with(UTF8_BYTE_ORDER_MARK))
        start = UTF8_BYTE_ORDER_MARK.size();
    text.remove_prefix(start);
    std::string whyNotSearched;
    found_.clear();
    if (!tooLong_) {
        whyNotSearched = finder_.forEachCode(text, [this](const FoundCode &code) { found_.push_back(code); });
        if (!whyNotSearched.empty() && inLine)
            output_.write(held_);
    }
    if (tooLong_) {
        run_.noteUndecodable();
        if (inLine)
            output_.write(lineEnd_);
        sayAboutLine("longer than " + std::to_string(HELD_LINE_BYTES) + " bytes; not scanned");
    } else if (!whyNotSearched.empty()) {
        run_.noteUndecodable();
        if (inLine)
            output_.write(lineEnd_);
        sayAboutLine(whyNotSearched);
    } else {
        entries_.clear();
        std::size_t copied = 0;
        std::uint32_t *unitCode = found_.empty() ? nullptr : codeOfUnit(text);
        if (unitCode != nullptr)
            previous_ = *unitCode;
        for (const FoundCode &code : found_) {
            const std::size_t before = entries_.size();
            appendEntry(entries_, code.column, code.text, code.digits);
            if (!inLine || entries_.size() == before)
                continue;
            output_.write(std::string_view(held_).substr(copied, start + code.end - copied));
            copied = start + code.end;
            output_.write(std::string_view(entries_).substr(before));
        }
        if (unitCode != nullptr)
            *unitCode = previous_;
        if (inLine) {
            output_.write(std::string_view(held_).substr(copied));
            output_.write(lineEnd_);
        } else if (!entries_.empty()) {
            scanLine_.clear();
            format_.appendScanLine(scanLine_, inputName_, unit_, lineNumber_, text, entries_);
            output_.write(scanLine_);
        }
    }
    held_.clear();
    lineEnd_ = {};
    lineOpen_ = false;
    tooLong_ = false;
}

bool LogScanner::endStream()
{
    if (holdsLines_) {
        if (lineOpen_)
            scanHeldLine();
        lineEnds_.reset();
    } else {
        rule_.endRun(0, [this](std::size_t, std::string_view digits) {
            entries_.clear();
            appendEntry(entries_, 0, digits, digits);
            output_.write(entries_);
        });
    }
    rule_.endEscape();
    return checkOutput();
}

bool LogScanner::scanStream(int fd, bool closed, std::string_view name)
{
    startInput(name);
    // An input that cannot be read is told, and the next one is read all the same.
    switch (run_.readStream(fd, closed, inputName_, [this](std::string_view bytes) { return feed(bytes); })) {
    case StreamRun::Read::Ended:
    case StreamRun::Read::Failed: return endStream();
    case StreamRun::Read::Stopped: break;
    }
    return false;
}

LogScanner::Outcome LogScanner::finish()
{
    return run_.finish();
}
