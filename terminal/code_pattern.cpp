/*
 * Compiles a --pattern regular expression with PCRE2 and reports where each match's first group
 * lies in a line. pcre2() opens the library once, on first use, and resolves every function. If
 * any is missing, compile is nulled and failure holds the message, which compile() hands back as
 * its error. compile() rejects a pattern without a capturing group, then JIT-compiles it and
 * allocates match data for it; Compiled frees both through the same loaded functions.
 * forEachCode() walks a line from left to right, reusing that one match data for every match.
 */
#include "code_pattern.h"

#include <algorithm>
#include <cstdint>
#include <string>

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <dlfcn.h>

namespace {

// PCRE2 is loaded when a pattern is first compiled, not at start-up: only
// --pattern needs it, and each library linked in costs every other run.
struct Pcre2 {
    decltype(&pcre2_compile) compile = nullptr;
    decltype(&pcre2_get_error_message) getErrorMessage = nullptr;
    decltype(&pcre2_pattern_info) patternInfo = nullptr;
    decltype(&pcre2_jit_compile) jitCompile = nullptr;
    decltype(&pcre2_match_data_create_from_pattern) createMatchData = nullptr;
    decltype(&pcre2_match_data_free) freeMatchData = nullptr;
    decltype(&pcre2_code_free) freeCode = nullptr;
    decltype(&pcre2_match) match = nullptr;
    decltype(&pcre2_get_ovector_pointer) ovectorPointer = nullptr;
    std::string failure; // why it could not be loaded
};

constexpr const char *PCRE2_LIBRARY = "libpcre2-8.so.0";

template <typename Function> bool resolve(void *library, const char *name, Function &function)
{
    // dlsym gives a void pointer; it is cast to the member's own function pointer type.
    function = reinterpret_cast<Function>(::dlsym(library, name));
    return function != nullptr;
}

const Pcre2 &pcre2()
{
    // A function-local static: the library is opened once, and its handle is never closed, so the
    // pointers stay valid for the program's life.
    static const Pcre2 loaded = [] {
        Pcre2 functions;
        void *library = ::dlopen(PCRE2_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        // The && chain stops at the first name not found, so the remaining pointers stay null.
        if (library == nullptr
            || !(resolve(library, "pcre2_compile_8", functions.compile)
                && resolve(library, "pcre2_get_error_message_8", functions.getErrorMessage)
                && resolve(library, "pcre2_pattern_info_8", functions.patternInfo)
                && resolve(library, "pcre2_jit_compile_8", functions.jitCompile)
                && resolve(library, "pcre2_match_data_create_from_pattern_8", functions.createMatchData)
                && resolve(library, "pcre2_match_data_free_8", functions.freeMatchData)
                && resolve(library, "pcre2_code_free_8", functions.freeCode)
                && resolve(library, "pcre2_match_8", functions.match)
                && resolve(library, "pcre2_get_ovector_pointer_8", functions.ovectorPointer))) {
            const char *reason = ::dlerror();
            functions.failure = std::string("--pattern needs PCRE2 (") + PCRE2_LIBRARY + "): "
                + (reason != nullptr ? reason : "a function is missing") + ".";
            // Callers test compile alone, so a partly resolved set counts as not loaded.
            functions.compile = nullptr;
        }
        return functions;
    }();
    return loaded;
}

} // namespace

struct CodePattern::Compiled {
    pcre2_code *code = nullptr;
    pcre2_match_data *matchData = nullptr;
    // A Compiled exists only after the library loaded, so both free functions are there; code or
    // matchData may still be null after an early return from compile(), which PCRE2's free
    // functions ignore.
    ~Compiled()
    {
        pcre2().freeMatchData(matchData);
        pcre2().freeCode(code);
    }
};

CodePattern::CodePattern(std::unique_ptr<Compiled> compiled) : compiled_(std::move(compiled))
{
}

CodePattern::~CodePattern() = default;

std::unique_ptr<CodePattern> CodePattern::compile(std::string_view pattern, std::string &error)
{
    const Pcre2 &library = pcre2();
    if (library.compile == nullptr) {
        error = library.failure;
        return nullptr;
    }
    // Owned here, so every early return below frees what was compiled.
    auto compiled = std::make_unique<Compiled>();
    int errorCode = 0;
    PCRE2_SIZE errorOffset = 0;
    // Bytes, not UTF-8: a log line may hold any.
    compiled->code = library.compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(), 0, &errorCode,
        &errorOffset, nullptr);
    if (compiled->code == nullptr) {
        // A message longer than these 256 units is cut to fit.
        PCRE2_UCHAR text[256];
        library.getErrorMessage(errorCode, text, sizeof text);
        error = "--pattern does not compile at offset " + std::to_string(errorOffset) + ": "
            + reinterpret_cast<const char *>(text) + ".";
        return nullptr;
    }
    std::uint32_t groups = 0;
    // forEachCode() reports group 1 only, so a pattern without any group could never report a
    // code.
    library.patternInfo(compiled->code, PCRE2_INFO_CAPTURECOUNT, &groups);
    if (groups == 0) {
        error = "--pattern needs a group, ( ), around the code.";
        return nullptr;
    }
    // Without a JIT (another machine), the interpreter matches the same.
    library.jitCompile(compiled->code, PCRE2_JIT_COMPLETE);
    // Sized from the pattern's groups, and shared by every forEachCode() call on this pattern.
    compiled->matchData = library.createMatchData(compiled->code, nullptr);
    return std::unique_ptr<CodePattern>(new CodePattern(std::move(compiled)));
}

void CodePattern::forEachCode(
    std::string_view line, const std::function<void(std::size_t, std::size_t)> &found) const
{
    const auto *subject = reinterpret_cast<PCRE2_SPTR>(line.data());
    PCRE2_SIZE from = 0;
    // from may equal the line's size, so an empty match at the very end is still tried: with (x*)
    // on "ab", empty matches are found at 0, 1 and 2, and from then reaches 3.
    while (from <= line.size()) {
        const int result = pcre2().match(compiled_->code, subject, line.size(), from, 0, compiled_->matchData, nullptr);
        if (result < 0)
            return;
        const PCRE2_SIZE *ovector = pcre2().ovectorPointer(compiled_->matchData);
        // ovector[2] and ovector[3] are group 1's start and end; a group that took no part in the
        // match is unset.
        if (result > 1 && ovector[2] != PCRE2_UNSET)
            found(ovector[2], ovector[3] - ovector[2]);
        // An empty match moves on by a byte, or it would be found again.
        const PCRE2_SIZE end = std::max(ovector[0], ovector[1]);
        // Otherwise from moves past the match's end; e.g. (b) on "abab" matches 1–2, then from
        // becomes 2 and the next match is 3–4.
        from = end > from ? end : from + 1;
    }
}
