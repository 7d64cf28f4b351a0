/*
 * Picks how codes are found in one line and reports each as a view into that line through found.
 * With no pattern, a fixed rule looks for word runs of exactly CODE_DIGITS hex digits, optionally
 * after 0x, and skips terminal escape sequences. With a pattern, each span the pattern reports is
 * passed on as it is.
 */
#include "line_code_finder.h"

#include "code_pattern.h"

#include "error_code_decoder.h"

#include <cstddef>

namespace {

bool isWordByte(unsigned char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

// --scan's rule over one whole line: a run of word bytes that is 8
// hexadecimal digits, or 0x and 8 of them; an escape sequence (ESC, or ESC [
// parameters final) is no neighbour.
void findByRule(std::string_view line, const std::function<void(std::string_view)> &found)
{
    constexpr unsigned char ESCAPE = 0x1B;
    std::size_t runStart = 0;
    std::size_t runLength = 0;
    const auto endRun = [&] {
        std::string_view run = line.substr(runStart, runLength);
        // A 0x or 0X prefix is dropped only when the rest could be a code. For example,
        // "0x1A2B3C4D" (10 bytes) leaves 8 digits and is found; a 9-digit run, or "ab_12345", is
        // not.
        if (run.size() == CODE_DIGITS + 2 && run[0] == '0' && (run[1] == 'x' || run[1] == 'X'))
            run.remove_prefix(2);
        bool digits = run.size() == CODE_DIGITS;
        for (std::size_t i = 0; digits && i < run.size(); ++i)
            digits = isHexDigit(run[i]);
        if (digits)
            found(run);
        runLength = 0;
    };
    for (std::size_t at = 0; at < line.size(); ++at) {
        const auto c = static_cast<unsigned char>(line[at]);
        if (isWordByte(c)) {
            if (runLength++ == 0)
                runStart = at;
            continue;
        }
        if (runLength != 0)
            endRun();
        // Any non-word byte ends a run. After ESC [, parameter bytes 0x20–0x3F and one final byte
        // 0x40–0x7E are skipped. So in "ESC[31m0000002A" the 31m does not join the run, and the
        // code is still found on its own.
        if (c != ESCAPE || at + 1 >= line.size())
            continue;
        if (line[++at] != '[')
            continue;
        while (at + 1 < line.size() && static_cast<unsigned char>(line[at + 1]) >= 0x20
            && static_cast<unsigned char>(line[at + 1]) <= 0x3F)
            ++at;
        if (at + 1 < line.size() && static_cast<unsigned char>(line[at + 1]) >= 0x40
            && static_cast<unsigned char>(line[at + 1]) <= 0x7E)
            ++at;
    }
    // A run that reaches the line's end has no byte after it to close it, so it is checked here.
    if (runLength != 0)
        endRun();
}

} // namespace

CodeFinder lineCodeFinder(const CodePattern *pattern)
{
    if (pattern == nullptr)
        return findByRule;
    // The pattern is captured by pointer, so it must outlive every call of the returned finder.
    return [pattern](std::string_view line, const std::function<void(std::string_view)> &found) {
        pattern->forEachCode(
            line, [&](std::size_t start, std::size_t length) { found(line.substr(start, length)); });
    };
}
