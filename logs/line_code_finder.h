#pragma once

#include "code_pattern.h"
#include "code_rule.h"

#include <cstddef>
#include <string>
#include <string_view>

// A code found in a log line.
struct FoundCode {
    std::size_t column = 0;  // of its first digit, in bytes from 1
    std::size_t end = 0;     // where what was found ends (an entry goes there), from 0
    std::string_view text;   // as found: a pattern's group whole, or the digits
    std::string_view digits; // the code's digits: text without a leading 0x
};

// The codes in one log line, by the default rule (CodeRule) or by a user's
// pattern (CodePattern), alike for every front end:
//
//     LineCodeFinder finder(pattern.get()); // null: the default rule
//     std::string why = finder.forEachCode(line, [](const FoundCode &code) { ... });
//
// line is the line's bytes without its line end (see LogLineEnds). A
// pattern's group may hold the 0x that the default rule takes too; digits
// leave it out. The digits of a pattern's group may still be no code (too
// many, not hexadecimal): parseErrorCode() says.
class LineCodeFinder {
public:
    explicit LineCodeFinder(const CodePattern *pattern = nullptr) : pattern_(pattern) { }

    // Calls found(const FoundCode &) for each code, left to right; the views
    // last as long as line. Empty when the whole line was searched; else why
    // not (a pattern gave up), and found may have been called for none.
    template <typename Found> std::string forEachCode(std::string_view line, Found &&found)
    {
        if (pattern_ == nullptr) {
            rule_.reset();
            const auto onCode = [&](std::size_t end, std::string_view digits) {
                // The digits lie in line: a run never spans a call here.
                const std::string_view inLine = line.substr(end - digits.size(), digits.size());
                found(FoundCode{end - digits.size() + 1, end, inLine, inLine});
            };
            rule_.feed(line, onCode);
            rule_.endRun(line.size(), onCode);
            return {};
        }
        return pattern_->forEachCode(line, [&](std::size_t at, std::size_t length) {
            const std::string_view text = line.substr(at, length);
            const bool prefixed = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
            const std::size_t skip = prefixed ? 2 : 0;
            found(FoundCode{at + skip + 1, at + length, text, text.substr(skip)});
        });
    }

    [[nodiscard]] const CodePattern *pattern() const { return pattern_; }

private:
    const CodePattern *pattern_;
    CodeRule rule_;
};
