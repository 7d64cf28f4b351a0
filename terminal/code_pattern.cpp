#include "code_pattern.h"

#include <algorithm>
#include <cstdint>

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

struct CodePattern::Compiled {
    pcre2_code *code = nullptr;
    pcre2_match_data *matchData = nullptr;
    ~Compiled()
    {
        pcre2_match_data_free(matchData);
        pcre2_code_free(code);
    }
};

CodePattern::CodePattern(std::unique_ptr<Compiled> compiled) : compiled_(std::move(compiled))
{
}

CodePattern::~CodePattern() = default;

std::unique_ptr<CodePattern> CodePattern::compile(std::string_view pattern, std::string &error)
{
    auto compiled = std::make_unique<Compiled>();
    int errorCode = 0;
    PCRE2_SIZE errorOffset = 0;
    // Bytes, not UTF-8: a log line may hold any.
    compiled->code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(), 0, &errorCode,
        &errorOffset, nullptr);
    if (compiled->code == nullptr) {
        PCRE2_UCHAR text[256];
        pcre2_get_error_message(errorCode, text, sizeof text);
        error = "--pattern does not compile at offset " + std::to_string(errorOffset) + ": "
            + reinterpret_cast<const char *>(text) + ".";
        return nullptr;
    }
    std::uint32_t groups = 0;
    pcre2_pattern_info(compiled->code, PCRE2_INFO_CAPTURECOUNT, &groups);
    if (groups == 0) {
        error = "--pattern needs a group, ( ), around the code.";
        return nullptr;
    }
    // Without a JIT (another machine), the interpreter matches the same.
    pcre2_jit_compile(compiled->code, PCRE2_JIT_COMPLETE);
    compiled->matchData = pcre2_match_data_create_from_pattern(compiled->code, nullptr);
    return std::unique_ptr<CodePattern>(new CodePattern(std::move(compiled)));
}

void CodePattern::forEachCode(
    std::string_view line, const std::function<void(std::size_t, std::size_t)> &found) const
{
    const auto *subject = reinterpret_cast<PCRE2_SPTR>(line.data());
    PCRE2_SIZE from = 0;
    while (from <= line.size()) {
        const int result = pcre2_match(compiled_->code, subject, line.size(), from, 0, compiled_->matchData, nullptr);
        if (result < 0)
            return;
        const PCRE2_SIZE *ovector = pcre2_get_ovector_pointer(compiled_->matchData);
        if (result > 1 && ovector[2] != PCRE2_UNSET)
            found(ovector[2], ovector[3] - ovector[2]);
        // An empty match moves on by a byte, or it would be found again.
        const PCRE2_SIZE end = std::max(ovector[0], ovector[1]);
        from = end > from ? end : from + 1;
    }
}
