/*
 * Compiles a pattern that picks codes out of log lines and runs it, through PCRE2 opened with
 * dlopen() on first use. pcre2() resolves the functions once into a static table that compile(),
 * the Compiled destructor and forEachCode() share; if the library or any one symbol is missing,
 * its compile pointer is null and failure says why. compile() rejects a pattern without a
 * capturing group, tries a JIT and makes the match data that each later search reuses.
 * forEachCode() walks a line match by match, reports group 1's offset and length, and returns an
 * empty string at the end or a reason if matching fails.
 */
#include "code_pattern.h"

#include <algorithm>
#include <cstdint>
#include <new>
#include <string>

// Must come before pcre2.h, which maps the generic names such as pcre2_compile onto the 8-bit
// functions whose types the table below takes.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <dlfcn.h>

namespace {

// PCRE2 is loaded when a pattern is first compiled, not at start-up: only
// --pattern needs it, and each library linked in costs every other run.
struct Pcre2 {
    // Each pointer has the type of the 8-bit function it is resolved to; a null compile is the one
    // sign callers check for an unusable library.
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

// False when dlsym() finds no such symbol, which stops the && chain below at the first one
// missing.
template <typename Function> bool resolve(void *library, const char *name, Function &function)
{
    function = reinterpret_cast<Function>(::dlsym(library, name));
    return function != nullptr;
}

const Pcre2 &pcre2()
{
    // A function-local static, built on the first call only, so every later call gets the same
    // table, whether loading worked or failed.
    static const Pcre2 loaded = [] {
        Pcre2 functions;
        // RTLD_NOW binds all of the library's symbols now, so a broken library fails here and not
        // in the middle of a match; RTLD_LOCAL keeps its symbols out of the global scope.
        void *library = ::dlopen(PCRE2_LIBRARY, RTLD_NOW | RTLD_LOCAL);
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
            functions.failure = std::string(" needs PCRE2 (") + PCRE2_LIBRARY + "): "
                + (reason != nullptr ? reason : "a function is missing") + ".";
            // The functions resolved before the failure stay set, so nulling compile is what marks
            // the whole table unusable.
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
    // Runs on every path out of compile(), failed ones too, with code or matchData still null;
    // PCRE2's free functions return at once on a null argument.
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

const std::string &CodePattern::libraryFailure()
{
    return pcre2().failure;
}

std::unique_ptr<CodePattern> CodePattern::compile(
    std::string_view pattern, std::string &error, std::string_view option, std::string_view grouped)
{
    const Pcre2 &library = pcre2();
    if (library.compile == nullptr) {
        // For example, the option's name followed by " needs PCRE2 (libpcre2-8.so.0): " and the
        // loader's reason.
        error = std::string(option) + library.failure;
        return nullptr;
    }
    auto compiled = std::make_unique<Compiled>();
    int errorCode = 0;
    PCRE2_SIZE errorOffset = 0;
    // Bytes, not UTF-8: a log line may hold any.
    compiled->code = library.compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(), 0, &errorCode,
        &errorOffset, nullptr);
    // Running out of memory is the run's fault, not the pattern's, so it is thrown and not told as
    // a compile error.
    if (compiled->code == nullptr && errorCode == PCRE2_ERROR_HEAP_FAILED)
        throw std::bad_alloc();
    if (compiled->code == nullptr) {
        PCRE2_UCHAR text[256];
        library.getErrorMessage(errorCode, text, sizeof text);
        error = std::string(option) + " does not compile at offset " + std::to_string(errorOffset) + ": "
            + reinterpret_cast<const char *>(text) + ".";
        return nullptr;
    }
    std::uint32_t groups = 0;
    library.patternInfo(compiled->code, PCRE2_INFO_CAPTURECOUNT, &groups);
    // Group 1 is what forEachCode() reports as the code, so a pattern with no group could never
    // report one.
    if (groups == 0) {
        error = std::string(option) + " needs a group, ( ), around the " + std::string(grouped) + ".";
        return nullptr;
    }
    // Without a JIT (another machine), the interpreter matches the same.
    library.jitCompile(compiled->code, PCRE2_JIT_COMPLETE);
    compiled->matchData = library.createMatchData(compiled->code, nullptr);
    if (compiled->matchData == nullptr)
        throw std::bad_alloc();
    // ALLOPTIONS also holds options that the pattern sets itself, such as (*UTF), so utf_ follows
    // the pattern and forEachCode() then steps whole characters.
    std::uint32_t options = 0;
    library.patternInfo(compiled->code, PCRE2_INFO_ALLOPTIONS, &options);
    auto codePattern = std::unique_ptr<CodePattern>(new CodePattern(std::move(compiled)));
    codePattern->utf_ = (options & PCRE2_UTF) != 0;
    return codePattern;
}

namespace {

// Why a line could not be searched, as told beside its line number.
std::string whyNotSearched(int result)
{
    switch (result) {
    case PCRE2_ERROR_MATCHLIMIT: return "the pattern gave up on this line (match limit)";
    case PCRE2_ERROR_DEPTHLIMIT: return "the pattern gave up on this line (depth limit)";
    case PCRE2_ERROR_HEAPLIMIT: return "the pattern gave up on this line (heap limit)";
    case PCRE2_ERROR_JIT_STACKLIMIT: return "the pattern gave up on this line (JIT stack limit)";
    default: break;
    }
    // The UTF-8 error codes are negative and run without gaps from ERR1 down to ERR21.
    if (result <= PCRE2_ERROR_UTF8_ERR1 && result >= PCRE2_ERROR_UTF8_ERR21)
        return "not UTF-8, which the pattern asks for";
    PCRE2_UCHAR text[256];
    if (pcre2().getErrorMessage(result, text, sizeof text) < 0)
        return "the pattern failed on this line (PCRE2 error " + std::to_string(result) + ")";
    return std::string("the pattern failed on this line (") + reinterpret_cast<const char *>(text) + ")";
}

} // namespace

std::string CodePattern::forEachCode(
    std::string_view line, const std::function<void(std::size_t, std::size_t)> &found) const
{
    const auto *subject = reinterpret_cast<PCRE2_SPTR>(line.data());
    PCRE2_SIZE from = 0;
    std::uint32_t options = 0;
    // The last group reported: the same group found again, once by an empty match and then by a
    // non-empty match at the same place, is told once, and a group that ends before it is not
    // told.
    PCRE2_SIZE lastStart = PCRE2_UNSET;
    PCRE2_SIZE lastEnd = 0;
    const auto oneCharacterOn = [&] {
        options = 0;
        ++from;
        while (utf_ && from < line.size() && (std::uint8_t(line[from]) & 0xC0) == 0x80)
            ++from;
    };
    // Up to and including the line's size, so an empty match at the very end can still be found.
    while (from <= line.size()) {
        const int result =
            pcre2().match(compiled_->code, subject, line.size(), from, options, compiled_->matchData, nullptr);
        // No match in a plain search means no more codes on the line.
        if (result == PCRE2_ERROR_NOMATCH && options == 0)
            return {};
        // Only an anchored, non-empty retry can come back with NOMATCH here.
        if (result == PCRE2_ERROR_NOMATCH) {
            // Only the empty match here: one character on, as pcre2demo does.
            oneCharacterOn();
            continue;
        }
        // Not the line's fault: the run cannot go on.
        if (result == PCRE2_ERROR_NOMEMORY)
            throw std::bad_alloc();
        if (result < 0)
            return whyNotSearched(result);
        const PCRE2_SIZE *ovector = pcre2().ovectorPointer(compiled_->matchData);
        // A result above 1 means group 1 took part; an optional group can still be unset.
        if (result > 1 && ovector[2] != PCRE2_UNSET && ovector[3] >= lastEnd
            && !(ovector[2] == lastStart && ovector[3] == lastEnd)) {
            lastStart = ovector[2];
            lastEnd = ovector[3];
            found(ovector[2], ovector[3] - ovector[2]);
        }
        // After an empty match, a non-empty one at the same place is tried
        // first. \K in a lookaround can end a match before its start.
        const PCRE2_SIZE end = std::max(ovector[0], ovector[1]);
        // Non-empty: go on from its end. Empty: retry at the same place, anchored and not empty.
        // For example, an empty match at 5 retries from 5; if that finds nothing, the search moves
        // on to 6 by a byte, or by a whole character under UTF.
        if (ovector[1] > ovector[0]) {
            from = end;
            options = 0;
        } else if (options == 0 || end > from) {
            from = end;
            options = PCRE2_NOTEMPTY_ATSTART | PCRE2_ANCHORED;
        } else {
            oneCharacterOn();
        }
    }
    return {};
}
