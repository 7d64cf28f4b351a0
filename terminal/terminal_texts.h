#pragma once

#include "error_text_file.h"
#include "source.h"

#include <cstddef>
#include <string>
#include <string_view>

// The terminal's words for what the core reports, in one table: fixed
// English, since scripts read them; JSON carries the same words.
namespace TerminalTexts {

// "\"$<text>\" is an invalid integer", appended to message: a stream of bad
// lines needs no allocation.
void appendInvalidCode(std::string &message, std::string_view text);
[[nodiscard]] std::string invalidCode(std::string_view text);
// The most of a code a message echoes.
inline constexpr std::size_t MAX_ECHO_BYTES = 1024;
// A code as a message echoes it: a longer one in part, with "..." after it.
[[nodiscard]] std::string echoedCode(std::string_view text);

// --encode's argument that is no bit number.
[[nodiscard]] std::string notABit(std::string_view text);

// Writing the output or reading an input failed, for the system's reason;
// input: the named input, or empty.
[[nodiscard]] std::string writeError(std::string_view reason);
[[nodiscard]] std::string readError(std::string_view input, std::string_view reason);

// Memory ran out: what was written so far stays written.
inline constexpr std::string_view MEMORY_EXHAUSTED = "memory exhausted";

// Why an error table was refused and where: "line N (row R): <why>", the
// row only where it differs, and no line for a fault of the whole file.
[[nodiscard]] std::string tableFaultText(const TableFault &fault);

// --table found no texts to print.
[[nodiscard]] std::string_view noTextsForTable();

// A column of a table's header that is none of those read.
[[nodiscard]] std::string unusedColumn(std::string_view path, std::string_view column);

// Loading the texts from path failed: a heading, then the failure with the
// system's reason and the failure's kind, each a message line of its own.
struct LoadingReport {
    std::string heading;
    std::string failure;
};
[[nodiscard]] LoadingReport loadingReportLines(std::string_view path, const LoadFailure &failure);

// --watch: a source's event by name ("lost", "back", "stale"), and why a
// source was lost.
[[nodiscard]] std::string_view sourceEventName(SourceEvent::Kind kind);
[[nodiscard]] std::string lostReason(const SourceEvent &event);

} // namespace TerminalTexts
