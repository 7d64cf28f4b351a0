#pragma once

#include "error_text_file.h"

#include <string>
#include <string_view>

// The terminal's words for what the core reports, in one table: fixed
// English, since scripts read them; JSON carries the same words.
namespace TerminalTexts {

// "\"$<text>\" is an invalid integer", appended to message: a stream of bad
// lines needs no allocation.
void appendInvalidCode(std::string &message, std::string_view text);
[[nodiscard]] std::string invalidCode(std::string_view text);

// --encode's argument that is no bit number.
[[nodiscard]] std::string notABit(std::string_view text);

// Writing the output or reading an input failed, for the system's reason;
// input: the named input, or empty.
[[nodiscard]] std::string writeError(std::string_view reason);
[[nodiscard]] std::string readError(std::string_view input, std::string_view reason);

// Memory ran out: what was written so far stays written.
inline constexpr std::string_view MEMORY_EXHAUSTED = "memory exhausted";

// Why an error table was refused, for "FILE: line N: <this>".
[[nodiscard]] std::string_view tableProblemText(TableProblem problem);

// Loading the texts from path failed: a heading, then the failure with the
// system's reason and the failure's kind, each a message line of its own.
struct LoadingReport {
    std::string heading;
    std::string failure;
};
[[nodiscard]] LoadingReport loadingReportLines(std::string_view path, const LoadFailure &failure);

} // namespace TerminalTexts
