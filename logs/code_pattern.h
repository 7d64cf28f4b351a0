#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

// A user's rule for where codes sit in a log line (--pattern): a PCRE2
// regular expression, compiled once (with the JIT where the machine has one)
// and matched against a line's bytes; its first capturing group is the code.
class CodePattern {
public:
    // Why PCRE2 cannot be loaded, after the option that needs it (" needs
    // PCRE2 ..."), or empty when it can: no fault of the pattern's, so asked
    // before one is compiled.
    static const std::string &libraryFailure();
    // Null, with why in error, when the pattern does not compile or has no
    // group; option: the option that gave it and grouped: what its group
    // holds, which error names; std::bad_alloc when memory runs out.
    static std::unique_ptr<CodePattern> compile(std::string_view pattern, std::string &error,
        std::string_view option = "--pattern", std::string_view grouped = "code");
    ~CodePattern();
    CodePattern(const CodePattern &) = delete;
    CodePattern &operator=(const CodePattern &) = delete;

    // Calls found(start, length) of the first group of each match, left to
    // right; matches where the group took no part are left out, and so is a
    // group where one was found before or that ends before it (a lookaround
    // can find one again), so that each code is told once, in the line's
    // order. Empty when the whole line was searched; else why not (PCRE2 gave
    // up, or the line is not UTF-8 for a (*UTF) pattern).
    std::string forEachCode(
        std::string_view line, const std::function<void(std::size_t, std::size_t)> &found) const;

private:
    struct Compiled;
    explicit CodePattern(std::unique_ptr<Compiled> compiled);
    std::unique_ptr<Compiled> compiled_;
    bool utf_ = false;
};
