/*
 * Builds an ErrorReport from the field's text: blanks are read as zeros, the value is parsed, and
 * each set bit yields an ActiveError, from bit 0 upwards. Each entry takes its definition's
 * caption, without mnemonic marks, along with severity, cause and remedy.
 */
#include "error_report.h"

#include "cell_texts.h"
#include "error_code_decoder.h"

#include <array>

ErrorReport makeErrorReport(std::string_view fieldText, const ErrorDefinitions &definitions)
{
    ErrorReport report;
    report.input = std::string(fieldText);
    const std::string digits = withBlanksAsZeros(fieldText);
    const std::optional<std::uint32_t> value = parseErrorCode(digits);
    // An undecodable text keeps only input, so code stays empty and decoded() is false.
    if (!value)
        return report;
    const std::array<char, CODE_DIGITS> code = paddedCode(digits);
    report.code.assign(code.begin(), code.end());
    report.value = *value;
    for (int bit = 0; bit < ERROR_FLAG_COUNT; ++bit) {
        if ((*value >> bit & 1U) != 0)
            report.active.push_back(activeError(bit, definitions));
    }
    return report;
}

ActiveError activeError(int bit, const ErrorDefinitions &definitions)
{
    const auto at = std::size_t(bit);
    ActiveError error{bit, std::uint32_t{1} << bit, std::nullopt, {}, {}, {}};
    // A bit past the end of the definitions, or one they leave undefined, keeps text as nothing.
    if (at < definitions.size() && definitions[at]) {
        const ErrorDefinition &definition = *definitions[at];
        error.text = withoutMnemonics(definition.text);
        error.severity = definition.severity;
        error.cause = definition.cause;
        error.remedy = definition.remedy;
    }
    return error;
}

std::string maskText(std::uint32_t mask)
{
    std::string text = "0x00000000";
    // The mask fills from the last digit leftwards until no bits remain, so 0x400 gives
    // "0x00000400".
    for (std::size_t at = text.size() - 1; mask != 0; --at, mask >>= 4)
        text[at] = "0123456789abcdef"[mask & 0xF];
    return text;
}
