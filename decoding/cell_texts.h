#pragma once

#include "error_definitions.h"
#include "error_text_file.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A label's text as it is drawn: a lone '&' only marks the next character,
// "&&" draws one '&'.
[[nodiscard]] std::string withoutMnemonics(std::string_view text);

// The cells' texts as UTF-8, from errorTextsPath when one is given (an empty
// one names no file that could be read), else from the file beside the
// executable; or, when they cannot be read, the file tried and why. A path
// that isErrorTablePath() is read as an error table.
struct CellTexts {
    struct Failure {
        std::string path;
        LoadFailure failure;
    };
    std::vector<std::string> texts;         // the captions; from a table, all 32
    ErrorDefinitions definitions;           // one for each bit, or none for a failure
    std::vector<std::string> unusedColumns; // a table's, ErrorTable's
    std::optional<Failure> failure;
};
[[nodiscard]] CellTexts loadCellTexts(
    std::string_view executablePath, const std::optional<std::string> &errorTextsPath);
