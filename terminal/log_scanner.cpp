/*
 * Finds error codes in log bytes and writes a decoded entry for each. When the format echoes lines
 * and neither a code nor a unit pattern is given, bytes stream through feedThrough: codes found by
 * rule_ are annotated in place, and only lines starting with '{' are held. Otherwise lineEnds_
 * splits the bytes into lines, which are held up to HELD_LINE_BYTES; scanHeldLine finds codes with
 * finder_ and writes them inside the echoed line, into a JSON object's new key, or as a separate
 * scan line. With changes, a code equal to the previous one (per unit, with a unit pattern) adds
 * nothing. Each input goes startInput, feed, endStream (scanStream does all three), and finish
 * ends the run.
 */
#include "log_scanner.h"

#include "terminal_texts.h"

#include "error_code_decoder.h"
#include "text_encoding.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr std::size_t SCAN_ECHO_BYTES = 1024; // as ReportWriter echoes a code

} // namespace

// The unit pattern is kept only with changes, where it separates each unit's previous code. Lines
// are held when any pattern is given or when the format does not write inside the line.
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

// Callers tell whether an entry was added by comparing out's size before and after. An undecodable
// code is counted and echoed, cut at a character to SCAN_ECHO_BYTES with "..." added. Its message
// becomes an entry, or is told about the line when the format declines. With changes, previous_
// moves to each new code.
void LogScanner::appendEntry(
    std::string &out, std::size_t column, std::string_view text, std::string_view code)
{
    const std::optional<std::uint32_t> value = parseErrorCode(code);
    if (!value) {
        run_.noteUndecodable();
        std::string echo(cutAtCharacter(text, SCAN_ECHO_BYTES));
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

// Each code's callback first writes the bytes between the last copy and end, then the entry. For
// example, "x 0000002A y" with end 10 writes "x 0000002A", the entry, then " y". atLineStart_
// carries into the next block's brace check; an empty block leaves it as it was.
void LogScanner::streamThrough(std::string_view bytes)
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
    if (!bytes.empty())
        atLineStart_ = bytes.back() == '\n' || bytes.back() == '\r';
}

void LogScanner::feedThrough(std::string_view bytes)
{
    // Bytes stream through, but for a line that starts with { (a JSON-lines
    // log): it is held until it ends, so that its codes are told in a key
    // added to the object rather than inside its strings.
    while (!bytes.empty()) {
        if (jsonHeld_) {
            const std::size_t end = bytes.find_first_of("\r\n");
            // With no line end yet, std::min counts the whole block. Past the cap, the held text
            // streams out as an ordinary line, and the loop goes on in stream mode.
            if (held_.size() + std::min(end, bytes.size()) > HELD_LINE_BYTES) {
                // Too long to hold: annotated in the line, as any other.
                jsonHeld_ = false;
                const std::string held = std::move(held_);
                held_.clear();
                streamThrough(held);
                continue;
            }
            if (end == std::string_view::npos) {
                held_ += bytes;
                return;
            }
            held_ += bytes.substr(0, end);
            // CR LF counts as one two-byte end; a lone CR or LF counts as one byte.
            const std::size_t endLength = bytes.compare(end, 2, "\r\n") == 0 ? 2 : 1;
            lineEnd_ = bytes.substr(end, endLength);
            scanHeldLine();
            jsonHeld_ = false;
            atLineStart_ = true;
            bytes.remove_prefix(end + endLength);
            continue;
        }
        std::size_t brace = std::string_view::npos;
        for (std::size_t from = 0;;) {
            const void *found = std::memchr(bytes.data() + from, '{', bytes.size() - from);
            if (found == nullptr)
                break;
            const auto at = std::size_t(static_cast<const char *>(found) - bytes.data());
            // A brace is held only at a line's start: the block's first byte when the previous
            // block ended a line, or a byte right after CR or LF. Braces elsewhere stream through.
            if (at == 0 ? atLineStart_ : bytes[at - 1] == '\n' || bytes[at - 1] == '\r') {
                brace = at;
                break;
            }
            from = at + 1;
        }
        streamThrough(bytes.substr(0, brace));
        if (brace == std::string_view::npos)
            return;
        rule_.endEscape();
        jsonHeld_ = true;
        bytes.remove_prefix(brace);
    }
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
    // An empty part that ends no line is passed on only when lines are echoed, and holds no text.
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

// lineNumber_ restarts per input, and scanHeldLine raises it before use, so the first line is 1.
void LogScanner::startInput(std::string_view name)
{
    atLineStart_ = true;
    inputName_ = name;
    lineNumber_ = 0;
}

namespace {

bool isJsonBlank(char c)
{
    return c == ' ' || c == '\t';
}

} // namespace

namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool isHexDigit(char c)
{
    return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// A JSON string from the quote at at: past its closing quote, or false.
bool skipJsonString(std::string_view text, std::size_t &at)
{
    for (++at; at < text.size(); ++at) {
        const char c = text[at];
        if (c == '"') {
            ++at;
            return true;
        }
        if (static_cast<unsigned char>(c) < 0x20)
            return false;
        if (c != '\\')
            continue;
        if (++at == text.size())
            return false;
        if (text[at] == 'u') {
            // At most 4 bytes remaining from the 'u' means fewer than four follow it.
            if (text.size() - at <= 4)
                return false;
            for (std::size_t digit = 1; digit <= 4; ++digit)
                if (!isHexDigit(text[at + digit]))
                    return false;
            at += 4;
        } else if (std::string_view("\"\\/bfnrt").find(text[at]) == std::string_view::npos) {
            return false;
        }
    }
    return false;
}

// Digits from at, past them; false where there is none.
bool skipDigits(std::string_view text, std::size_t &at)
{
    const std::size_t from = at;
    while (at < text.size() && isDigit(text[at]))
        ++at;
    return at > from;
}

// A JSON number from at: -? (0 | [1-9][0-9]*) (. [0-9]+)? ([eE] [+-]? [0-9]+)?
bool skipJsonNumber(std::string_view text, std::size_t &at)
{
    if (text[at] == '-')
        ++at;
    if (at < text.size() && text[at] == '0')
        ++at;
    else if (!skipDigits(text, at))
        return false;
    if (at < text.size() && text[at] == '.' && !skipDigits(text, ++at))
        return false;
    if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
        ++at;
        if (at < text.size() && (text[at] == '+' || text[at] == '-'))
            ++at;
        if (!skipDigits(text, at))
            return false;
    }
    return true;
}

} // namespace

bool LogScanner::isJsonObject(std::string_view text)
{
    // One JSON object and nothing else but blanks after it, read in one pass
    // with the open objects and arrays on a stack of our own: however deep
    // a line nests, it costs its length and no recursion.
    if (!text.starts_with('{'))
        return false;
    // FirstKey and FirstValue sit right after an opening brace or bracket, where it may close at
    // once. Otherwise they fall to Key or Value without consuming the byte. Running out of text
    // before the outer object closes is false.
    enum class Expect { Value, FirstKey, Key, Colon, FirstValue, AfterValue };
    Expect expect = Expect::Value;
    std::string open; // '{' or '[' for each one not closed yet
    std::size_t at = 0;
    while (true) {
        while (at < text.size() && isJsonBlank(text[at]))
            ++at;
        if (at == text.size())
            return false;
        const char c = text[at];
        if (expect == Expect::FirstKey || expect == Expect::FirstValue) {
            if (c == (expect == Expect::FirstKey ? '}' : ']')) {
                expect = Expect::AfterValue;
            } else {
                expect = expect == Expect::FirstKey ? Expect::Key : Expect::Value;
                continue;
            }
        }
        switch (expect) {
        case Expect::Key:
            if (c != '"' || !skipJsonString(text, at))
                return false;
            expect = Expect::Colon;
            continue;
        case Expect::Colon:
            if (c != ':')
                return false;
            ++at;
            expect = Expect::Value;
            continue;
        case Expect::Value:
            if (c == '{' || c == '[') {
                open += c;
                ++at;
                expect = c == '{' ? Expect::FirstKey : Expect::FirstValue;
                continue;
            }
            if (c == '"') {
                if (!skipJsonString(text, at))
                    return false;
            } else if (c == '-' || isDigit(c)) {
                if (!skipJsonNumber(text, at))
                    return false;
            } else {
                // Any other byte is tried as a literal: 't' against true, 'f' against false,
                // anything else against null.
                const std::string_view rest = text.substr(at);
                const std::string_view word = c == 't' ? "true" : c == 'f' ? "false" : "null";
                if (!rest.starts_with(word))
                    return false;
                at += word.size();
            }
            expect = Expect::AfterValue;
            continue;
        case Expect::AfterValue:
            if (c == ',') {
                ++at;
                expect = open.back() == '{' ? Expect::Key : Expect::Value;
                continue;
            }
            // A closer must match the innermost open entry, so "{]" or "[}" fails.
            if (c != (open.back() == '{' ? '}' : ']'))
                return false;
            break;
        case Expect::FirstKey:
        case Expect::FirstValue: break; // taken above
        }
        // c closes the innermost object or array.
        open.pop_back();
        ++at;
        if (open.empty()) {
            while (at < text.size() && isJsonBlank(text[at]))
                ++at;
            return at == text.size();
        }
        expect = Expect::AfterValue;
    }
}

// Keys are collected only at depth 1 and only when a colon follows, with escapes decoded so that
// an escaped spelling still counts. The result is NAME, or the first of NAME_2, NAME_3 and so on
// that is free. For example, if NAME and NAME_2 are taken, it returns NAME_3.
std::string LogScanner::annotationKey(std::string_view object)
{
    // The object's own keys (at its top level, escapes read) that begin
    // with the name; its shape is checked already.
    static constexpr std::string_view NAME = "qort5";
    std::vector<std::string> taken;
    std::size_t depth = 0;
    for (std::size_t at = 0; at < object.size(); ++at) {
        const char c = object[at];
        if (c == '{' || c == '[') {
            ++depth;
        } else if (c == '}' || c == ']') {
            --depth;
        } else if (c == '"') {
            std::string key;
            for (++at; at < object.size() && object[at] != '"'; ++at) {
                if (object[at] != '\\') {
                    key += object[at];
                    continue;
                }
                const char escaped = object[++at];
                if (escaped == 'u') {
                    const std::uint32_t code = parseErrorCode(object.substr(at + 1, 4)).value_or(0x80);
                    at += 4;
                    // A non-ASCII escape becomes byte 0xff, which no key built from NAME and
                    // digits contains.
                    key += code < 0x80 ? char(code) : '\xff'; // beyond ASCII: no key of ours
                } else {
                    static constexpr std::string_view FROM = "bfnrt";
                    static constexpr std::string_view TO = "\b\f\n\r\t";
                    const std::size_t which = FROM.find(escaped);
                    key += which == std::string_view::npos ? escaped : TO[which];
                }
            }
            std::size_t after = at + 1;
            while (after < object.size() && isJsonBlank(object[after]))
                ++after;
            if (depth == 1 && after < object.size() && object[after] == ':' && key.starts_with(NAME))
                taken.push_back(std::move(key));
        }
    }
    const auto isTaken = [&taken](std::string_view key) {
        return std::find(taken.begin(), taken.end(), key) != taken.end();
    };
    std::string key(NAME);
    for (int number = 2; isTaken(key); ++number)
        key = std::string(NAME) + '_' + std::to_string(number);
    return key;
}

// With no entries the line goes out unchanged. Otherwise the new key is put before the last brace;
// start skips a byte order mark in held_. For example, {"a":1} becomes {"a":1,"KEY":[...]}, and {
// } becomes {"KEY":[...]} with no comma.
void LogScanner::writeJsonLine(std::size_t start, std::string_view text)
{
    if (jsonEntries_.empty()) {
        output_.write(held_);
        output_.write(lineEnd_);
        return;
    }
    jsonEntries_ += ']';
    // Before the object's last brace: a comma where it has members.
    const std::size_t close = start + text.rfind('}');
    std::size_t last = close;
    while (last > start && isJsonBlank(held_[last - 1]))
        --last;
    const bool empty = held_[last - 1] == '{';
    output_.write(std::string_view(held_).substr(0, close));
    output_.write(empty ? "\"" : ",\"");
    output_.write(annotationKey(text));
    output_.write("\":");
    output_.write(jsonEntries_);
    output_.write(std::string_view(held_).substr(close));
    output_.write(lineEnd_);
}

// unit_ is the unit pattern's first match in the line, or empty when it finds none. Each distinct
// name keeps its last code, starting at 0. The list is searched in order, and a new name is added
// at its end.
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
        // previous_ takes the unit's last code for this line and is stored back after it, so
        // changes are compared within one unit.
        if (unitCode != nullptr)
            previous_ = *unitCode;
        const bool jsonLine = inLine && !found_.empty() && isJsonObject(text);
        jsonEntries_.clear();
        for (const FoundCode &code : found_) {
            const std::size_t before = entries_.size();
            appendEntry(entries_, code.column, code.text, code.digits);
            if (!inLine || entries_.size() == before)
                continue;
            if (jsonLine) {
                jsonEntries_ += jsonEntries_.empty() ? "[" : ",";
                // Each JSON entry is one string: the code's text followed by the text its entry
                // added.
                appendJsonString(jsonEntries_, std::string(code.text).append(entries_, before));
                continue;
            }
            // code.end is counted in text; adding start turns it into an index in held_.
            output_.write(std::string_view(held_).substr(copied, start + code.end - copied));
            copied = start + code.end;
            output_.write(std::string_view(entries_).substr(before));
        }
        if (unitCode != nullptr)
            *unitCode = previous_;
        if (jsonLine) {
            writeJsonLine(start, text);
        } else if (inLine) {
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

// A last line without an end is scanned here. In stream mode, a run the rule still holds at the
// end is finished and annotated.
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

// A read that ended or failed still ends the stream, so a partial last line is written. Stopped,
// when feed returned false, returns false without ending it.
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
