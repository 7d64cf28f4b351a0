#pragma once

#include "error_code_decoder.h"

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

// The default rule for codes in a log (--scan): a code is 8 hexadecimal
// digits, after 0x or not, with no letter, digit or _ right before or after
// it. Bytes that an escape sequence takes are no neighbours: ESC itself, the
// byte right after it, and after ESC [ the parameter bytes (0x20 to 0x3F)
// and the final byte (0x40 to 0x7E) -- so the letter ending a colour is none.
//
// CodeRule reads bytes that arrive in pieces of any size and calls
// onCode(end, digits) where a code's run of word bytes ends: end is the
// offset in the piece just fed where the run ends (0 when it ended with the
// stream), digits the code's 8 digits without 0x (valid until the call
// returns). For one line alone, reset(), feed(line), endRun(line.size()).
class CodeRule {
public:
    static constexpr std::size_t CODE_RUN = 8;           // a code's digits alone
    static constexpr std::size_t PREFIXED_CODE_RUN = 10; // after 0x

    template <typename OnCode> void feed(std::string_view bytes, OnCode &&onCode);
    // Ends the run of word bytes that is open, if any, as ending at end.
    template <typename OnCode> void endRun(std::size_t end, OnCode &&onCode);
    // Forgets an open escape sequence (a stream ended).
    void endEscape() { escape_ = Escape::None; }
    void reset()
    {
        runLength_ = 0;
        escape_ = Escape::None;
    }
    [[nodiscard]] bool inRun() const { return runLength_ != 0; }

    // The digits of a run of word bytes that is a code, or nothing.
    static std::string_view codeOfRun(std::string_view run);

private:
    enum class Escape : std::uint8_t { None, AfterEscape, ControlSequence };
    enum class ByteClass : std::uint8_t { Other, Word, Escape };
    static constexpr unsigned char ESCAPE = 0x1B;
    static constexpr std::array<ByteClass, 256> BYTE_CLASSES = [] {
        std::array<ByteClass, 256> classes{};
        for (int c = 0; c < 256; ++c) {
            if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_')
                classes[std::size_t(c)] = ByteClass::Word;
        }
        classes[ESCAPE] = ByteClass::Escape;
        return classes;
    }();
    static bool isWord(unsigned char c) { return BYTE_CLASSES[c] == ByteClass::Word; }
    static unsigned hexDigitMask(const unsigned char *bytes);
    static const unsigned char *findEightHexDigits(const unsigned char *from, const unsigned char *limit);

    // Between from and limit (an ESC, or end: the piece's end), where no run
    // or escape sequence is open; where to go on byte by byte.
    template <typename OnCode>
    const unsigned char *skimForCodes(const unsigned char *begin, const unsigned char *from,
        const unsigned char *limit, const unsigned char *end, OnCode &onCode);

    // The run of word bytes being read: its length, and its first bytes.
    std::size_t runLength_ = 0;
    std::array<char, 10> run_{};
    Escape escape_ = Escape::None;
};

#ifndef __SSE2__
namespace code_rule_detail {
// A byte's top bit set in word where that byte is a hexadecimal digit. Each
// byte's range test is an addition that cannot carry into the next byte.
inline std::uint64_t hexDigitBytes(std::uint64_t word)
{
    constexpr std::uint64_t ONES = 0x0101010101010101;
    constexpr std::uint64_t TOPS = ONES * 0x80;
    const std::uint64_t low = word & ~TOPS; // non-ASCII bytes fail through ~word below
    const std::uint64_t digit = (low + ONES * (0x80 - '0')) & ~(low + ONES * (0x80 - '9' - 1));
    const std::uint64_t folded = low | ONES * 0x20;
    const std::uint64_t letter = (folded + ONES * (0x80 - 'a')) & ~(folded + ONES * (0x80 - 'f' - 1));
    return (digit | letter) & ~word & TOPS;
}
} // namespace code_rule_detail
#endif

// One bit per byte of the 16 bytes at bytes, the first byte's lowest.
inline unsigned CodeRule::hexDigitMask(const unsigned char *bytes)
{
#ifdef __SSE2__
    // A range test each, as a signed comparison after shifting the range to the bottom.
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i *>(bytes));
    const __m128i digit =
        _mm_cmplt_epi8(_mm_add_epi8(block, _mm_set1_epi8(char(0x80 - '0'))), _mm_set1_epi8(char(-128 + 10)));
    const __m128i folded = _mm_or_si128(block, _mm_set1_epi8(0x20));
    const __m128i letter =
        _mm_cmplt_epi8(_mm_add_epi8(folded, _mm_set1_epi8(char(0x80 - 'a'))), _mm_set1_epi8(char(-128 + 6)));
    return unsigned(_mm_movemask_epi8(_mm_or_si128(digit, letter)));
#else
    unsigned mask = 0;
    for (std::size_t half = 0; half < 2; ++half) {
        std::uint64_t word = 0;
        for (std::size_t i = 0; i < 8; ++i)
            word |= std::uint64_t(bytes[half * 8 + i]) << (8 * i);
        mask |= unsigned(((code_rule_detail::hexDigitBytes(word) >> 7) * 0x0102040810204080) >> 56)
            << (half * 8);
    }
    return mask;
#endif
}

// The first of 8 hexadecimal digits in a row between from and limit, or limit.
inline const unsigned char *CodeRule::findEightHexDigits(
    const unsigned char *from, const unsigned char *limit)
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

inline std::string_view CodeRule::codeOfRun(std::string_view run)
{
    const auto allHexDigits = [](std::string_view text) {
        for (const char c : text) {
            if (!isHexDigit(c))
                return false;
        }
        return true;
    };
    if (run.size() == CODE_RUN)
        return allHexDigits(run) ? run : std::string_view();
    if (run.size() == PREFIXED_CODE_RUN && run[0] == '0' && (run[1] == 'x' || run[1] == 'X'))
        return allHexDigits(run.substr(2)) ? run.substr(2) : std::string_view();
    return {};
}

template <typename OnCode> void CodeRule::feed(std::string_view bytes, OnCode &&onCode)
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
const unsigned char *CodeRule::skimForCodes(const unsigned char *begin, const unsigned char *from,
    const unsigned char *limit, const unsigned char *end, OnCode &onCode)
{
    // Every code holds 8 hexadecimal digits in a row, which are rare in a log
    // line's other words; they are looked for 16 bytes at a time, and only
    // where they are found is the word around them read byte by byte. The
    // byte before from is no word byte.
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
            onCode(std::size_t(runEnd - begin),
                std::string_view(reinterpret_cast<const char *>(digits), CODE_RUN));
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

template <typename OnCode> void CodeRule::endRun(std::size_t end, OnCode &&onCode)
{
    if (runLength_ != 0 && runLength_ <= run_.size()) {
        const std::string_view digits = codeOfRun(std::string_view(run_.data(), runLength_));
        if (!digits.empty())
            onCode(end, digits);
    }
    runLength_ = 0;
}
