#include "log_scanner.h"

#include "terminal_texts.h"

#include "error_code_decoder.h"
#include "text_encoding.h"

#include <bit>
#include <cstring>
#include <system_error>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

constexpr std::size_t CODE_RUN = 8;         // a code's digits alone
constexpr std::size_t PREFIXED_CODE_RUN = 10; // after 0x
constexpr std::size_t SCAN_ECHO_BYTES = 1024; // as ReportWriter echoes a code
constexpr unsigned char ESCAPE = 0x1B;

// Word bytes make a code no code when right before or after it.
enum class ByteClass : std::uint8_t { Other, Word, Escape };
constexpr std::array<ByteClass, 256> BYTE_CLASSES = [] {
    std::array<ByteClass, 256> classes{};
    for (int c = 0; c < 256; ++c) {
        if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_')
            classes[std::size_t(c)] = ByteClass::Word;
    }
    classes[ESCAPE] = ByteClass::Escape;
    return classes;
}();

#ifndef __SSE2__
// A byte's top bit set in word where that byte is a hexadecimal digit. Each
// byte's range test is an addition that cannot carry into the next byte.
std::uint64_t hexDigitBytes(std::uint64_t word)
{
    constexpr std::uint64_t ONES = 0x0101010101010101;
    constexpr std::uint64_t TOPS = ONES * 0x80;
    const std::uint64_t low = word & ~TOPS; // non-ASCII bytes fail through ~word below
    const std::uint64_t digit = (low + ONES * (0x80 - '0')) & ~(low + ONES * (0x80 - '9' - 1));
    const std::uint64_t folded = low | ONES * 0x20;
    const std::uint64_t letter = (folded + ONES * (0x80 - 'a')) & ~(folded + ONES * (0x80 - 'f' - 1));
    return (digit | letter) & ~word & TOPS;
}
#endif

// One bit per byte of the 16 bytes at bytes, the first byte's lowest.
unsigned hexDigitMask(const unsigned char *bytes)
{
#ifdef __SSE2__
    // A range test each, as a signed comparison after shifting the range to the bottom.
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i *>(bytes));
    const __m128i digit = _mm_cmplt_epi8(
        _mm_add_epi8(block, _mm_set1_epi8(char(0x80 - '0'))), _mm_set1_epi8(char(-128 + 10)));
    const __m128i folded = _mm_or_si128(block, _mm_set1_epi8(0x20));
    const __m128i letter = _mm_cmplt_epi8(
        _mm_add_epi8(folded, _mm_set1_epi8(char(0x80 - 'a'))), _mm_set1_epi8(char(-128 + 6)));
    return unsigned(_mm_movemask_epi8(_mm_or_si128(digit, letter)));
#else
    unsigned mask = 0;
    for (std::size_t half = 0; half < 2; ++half) {
        std::uint64_t word = 0;
        for (std::size_t i = 0; i < 8; ++i)
            word |= std::uint64_t(bytes[half * 8 + i]) << (8 * i);
        mask |= unsigned(((hexDigitBytes(word) >> 7) * 0x0102040810204080) >> 56) << (half * 8);
    }
    return mask;
#endif
}

// The first of 8 hexadecimal digits in a row between from and limit, or limit.
const unsigned char *findEightHexDigits(const unsigned char *from, const unsigned char *limit)
{
    constexpr std::ptrdiff_t BLOCK = 16;
    unsigned before = 0; // the 16 bytes before at, as bits
    const unsigned char *at = from;
    for (; limit - at >= BLOCK; at += BLOCK) {
        const unsigned bytes = before | hexDigitMask(at) << BLOCK;
        // Bit i: the 8 bytes from at - 16 + i are all digits.
        unsigned eight = bytes & bytes >> 1;
        eight &= eight >> 2;
        eight &= eight >> 4;
        if (eight != 0)
            return at + (std::ptrdiff_t(__builtin_ctz(eight)) - BLOCK);
        before = bytes >> BLOCK;
    }
    auto run = std::size_t(std::countl_one(std::uint16_t(before)));
    for (; at < limit; ++at) {
        run = isHexDigit(char(*at)) ? run + 1 : 0;
        if (run == CODE_RUN)
            return at + 1 - CODE_RUN;
    }
    return limit;
}

bool allHexDigits(std::string_view text)
{
    for (const char c : text) {
        if (!isHexDigit(c))
            return false;
    }
    return true;
}

// The digits of a run of word bytes that is a code, or nothing.
std::string_view codeOfRun(std::string_view run)
{
    if (run.size() == CODE_RUN)
        return allHexDigits(run) ? run : std::string_view();
    if (run.size() == PREFIXED_CODE_RUN && run[0] == '0' && (run[1] == 'x' || run[1] == 'X'))
        return allHexDigits(run.substr(2)) ? run.substr(2) : std::string_view();
    return {};
}

} // namespace

LogScanner::LogScanner(const ReportFormatter &formatter, OutputStream &output, MessageStream &messages,
    bool changes, const CodePattern *pattern)
    : formatter_(formatter),
      format_(formatter.format()),
      output_(output),
      messages_(messages),
      changes_(changes),
      pattern_(pattern),
      holdsLines_(pattern != nullptr || !formatter.format().scansInLine())
{
}

template <typename OnCode> void LogScanner::findCodes(std::string_view bytes, OnCode &&onCode)
{
    const auto *const begin = reinterpret_cast<const unsigned char *>(bytes.data());
    const auto *const end = begin + bytes.size();
    const unsigned char *at = begin;
    const unsigned char *nextEscape = nullptr; // the next ESC found, or end; null: not looked for yet
    while (at < end) {
        if (escape_ == Escape::None && runLength_ == 0) {
            // Between runs and outside an escape sequence: skim up to the next ESC.
            if (nextEscape == nullptr || nextEscape < at) {
                const void *found = std::memchr(at, ESCAPE, std::size_t(end - at));
                nextEscape = found != nullptr ? static_cast<const unsigned char *>(found) : end;
            }
            at = skimForCodes(begin, at, nextEscape, end, onCode);
            if (at == end)
                break;
        }
        const unsigned char c = *at;
        if (escape_ != Escape::None) {
            // ESC [ parameters final: the final letter of a colour is no neighbour.
            if (escape_ == Escape::AfterEscape) {
                escape_ = c == '[' ? Escape::ControlSequence : Escape::None;
                ++at;
                continue;
            }
            if (c >= 0x20 && c <= 0x3F) {
                ++at;
                continue;
            }
            escape_ = Escape::None;
            if (c >= 0x40 && c <= 0x7E) {
                ++at;
                continue;
            }
        }
        const ByteClass kind = BYTE_CLASSES[c];
        if (kind == ByteClass::Word) {
            if (runLength_ < run_.size())
                run_[runLength_] = char(c);
            ++runLength_;
        } else {
            if (runLength_ != 0)
                endRun(std::size_t(at - begin), onCode);
            if (kind == ByteClass::Escape)
                escape_ = Escape::AfterEscape;
        }
        ++at;
    }
}

template <typename OnCode>
const unsigned char *LogScanner::skimForCodes(const unsigned char *begin, const unsigned char *from,
    const unsigned char *limit, const unsigned char *end, OnCode &onCode)
{
    // Every code holds 8 hexadecimal digits in a row, which are rare in a log
    // line's other words; they are looked for 8 bytes at a time, and only
    // where they are found is the word around them read byte by byte. The
    // byte before from is no word byte.
    const auto isWord = [](unsigned char c) { return BYTE_CLASSES[c] == ByteClass::Word; };
    const unsigned char *at = from;
    for (;;) {
        const unsigned char *const digits = findEightHexDigits(at, limit);
        if (digits == limit)
            break;
        const unsigned char *runStart = digits;
        while (runStart > at && isWord(runStart[-1]))
            --runStart;
        const unsigned char *runEnd = digits + CODE_RUN;
        while (runEnd < limit && isWord(*runEnd))
            ++runEnd;
        if (runEnd == end)
            return runStart; // may go on in the next piece: read byte by byte
        // The digits found are the code's when they are the run, or follow its 0x.
        const auto length = std::size_t(runEnd - runStart);
        const bool prefixed = length == PREFIXED_CODE_RUN && digits == runStart + 2 && runStart[0] == '0'
            && (runStart[1] == 'x' || runStart[1] == 'X');
        if (length == CODE_RUN || prefixed)
            onCode(std::size_t(runEnd - begin), {reinterpret_cast<const char *>(digits), CODE_RUN});
        at = runEnd;
    }
    if (limit != end)
        return limit; // an ESC ends the run before it
    // A word at the piece's end may go on in the next one: read byte by byte,
    // unless it is too long for a code already.
    const unsigned char *wordStart = end;
    while (wordStart > at && end - wordStart <= std::ptrdiff_t(PREFIXED_CODE_RUN) && isWord(wordStart[-1]))
        --wordStart;
    if (end - wordStart > std::ptrdiff_t(PREFIXED_CODE_RUN)) {
        runLength_ = run_.size() + 1;
        return end;
    }
    return wordStart;
}

template <typename OnCode> void LogScanner::endRun(std::size_t end, OnCode &onCode)
{
    if (runLength_ <= run_.size()) {
        const std::string_view digits = codeOfRun(std::string_view(run_.data(), runLength_));
        if (!digits.empty())
            onCode(end, digits);
    }
    runLength_ = 0;
}

void LogScanner::appendEntry(std::string &out, std::size_t column, std::string_view code)
{
    const std::optional<std::uint32_t> value = parseErrorCode(code);
    if (!value) {
        someUndecodable_ = true;
        std::string echo(cutAtCharacter(code, SCAN_ECHO_BYTES));
        if (echo.size() < code.size())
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
    findCodes(bytes, [this, bytes, &copied](std::size_t end, std::string_view digits) {
        output_.write(bytes.substr(copied, end - copied));
        copied = end;
        entries_.clear();
        appendEntry(entries_, 0, digits);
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
    while (!bytes.empty() && !runFailed_) {
        const void *lineFeed = std::memchr(bytes.data(), '\n', bytes.size());
        const std::size_t length =
            lineFeed != nullptr ? std::size_t(static_cast<const char *>(lineFeed) - bytes.data()) + 1 : bytes.size();
        takeHeld(bytes.substr(0, length), lineFeed != nullptr);
        bytes.remove_prefix(length);
        checkOutput();
    }
    return !runFailed_;
}

void LogScanner::takeHeld(std::string_view part, bool endsLine)
{
    lineOpen_ = true;
    // Room for CR LF past the cap: the line's text is what counts.
    if (!tooLong_ && held_.size() + part.size() > HELD_LINE_BYTES + 2) {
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
    if (endsLine)
        scanHeldLine();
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

void LogScanner::scanHeldLine()
{
    ++lineNumber_;
    const bool inLine = format_.scansInLine();
    std::string_view text = held_;
    std::size_t lineEnd = 0;
    if (text.ends_with('\n'))
        lineEnd = text.ends_with("\r\n") ? 2 : 1;
    text.remove_suffix(lineEnd);
    // The cap counts the line's bytes without its end.
    if (!tooLong_ && text.size() > HELD_LINE_BYTES) {
        tooLong_ = true;
        if (inLine)
            output_.write(held_);
    }
    std::size_t start = 0;
    if (lineNumber_ == 1 && text.starts_with(UTF8_BYTE_ORDER_MARK))
        start = UTF8_BYTE_ORDER_MARK.size();
    text.remove_prefix(start);
    std::string whyNotSearched;
    if (pattern_ != nullptr && !tooLong_) {
        found_.clear();
        whyNotSearched = pattern_->forEachCode(
            text, [this](std::size_t at, std::size_t length) { found_.emplace_back(at, length); });
        if (!whyNotSearched.empty() && inLine)
            output_.write(held_);
    }
    if (tooLong_) {
        someUndecodable_ = true;
        sayAboutLine("longer than " + std::to_string(HELD_LINE_BYTES) + " bytes; not scanned");
    } else if (!whyNotSearched.empty()) {
        someUndecodable_ = true;
        sayAboutLine(whyNotSearched);
    } else {
        entries_.clear();
        std::size_t copied = 0;
        const auto onCode = [&](std::size_t end, std::string_view code) {
            const std::size_t before = entries_.size();
            appendEntry(entries_, end - code.size() + 1, code);
            if (!inLine || entries_.size() == before)
                return;
            output_.write(std::string_view(held_).substr(copied, start + end - copied));
            copied = start + end;
            output_.write(std::string_view(entries_).substr(before));
        };
        if (pattern_ != nullptr) {
            for (const auto &[at, length] : found_)
                onCode(at + length, text.substr(at, length));
        } else {
            runLength_ = 0;
            escape_ = Escape::None;
            findCodes(text, onCode);
            if (runLength_ != 0)
                endRun(text.size(), onCode);
        }
        if (inLine) {
            output_.write(std::string_view(held_).substr(copied));
        } else if (!entries_.empty()) {
            scanLine_.clear();
            format_.appendScanLine(scanLine_, inputName_, lineNumber_, text, entries_);
            output_.write(scanLine_);
        }
    }
    held_.clear();
    lineOpen_ = false;
    tooLong_ = false;
}

bool LogScanner::endStream()
{
    if (holdsLines_) {
        if (lineOpen_)
            scanHeldLine();
    } else if (runLength_ != 0) {
        const auto writeEntry = [this](std::size_t, std::string_view digits) {
            entries_.clear();
            appendEntry(entries_, 0, digits);
            output_.write(entries_);
        };
        endRun(0, writeEntry);
    }
    escape_ = Escape::None;
    return checkOutput();
}

bool LogScanner::scanStream(int fd, bool closed, std::string_view name)
{
    startInput(name);
    InputStream input(fd, closed);
    const bool read = input.readAll(
        [this](std::string_view bytes) { return feed(bytes) && (output_.readerStays() || checkOutput()); },
        [this] { return !output_.hasPending() || output_.flush() || checkOutput(); });
    if (input.error() != 0) {
        messages_.say(TerminalTexts::readError(inputName_, std::generic_category().message(input.error())));
        readFailed_ = true;
        return endStream();
    }
    return read ? endStream() : false;
}

bool LogScanner::checkOutput()
{
    if (output_.writeIfFull())
        return !runFailed_;
    if (!writeErrorReported_) {
        writeErrorReported_ = true;
        messages_.say(TerminalTexts::writeError(output_.failure()));
    }
    runFailed_ = true;
    return false;
}

LogScanner::Outcome LogScanner::finish()
{
    if (!output_.flush() && !writeErrorReported_) {
        writeErrorReported_ = true;
        messages_.say(TerminalTexts::writeError(output_.failure()));
        runFailed_ = true;
    }
    if (runFailed_ || readFailed_ || writeErrorReported_)
        return Outcome::RunFailed;
    return someUndecodable_ ? Outcome::SomeUndecodable : Outcome::AllDecoded;
}
