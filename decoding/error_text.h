#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A line of the error text file as UTF-8. Valid UTF-8 stays exactly as it is;
// any other line was most likely written on Windows and is read as
// Windows-1252.
[[nodiscard]] std::string errorTextAsUtf8(std::string_view bytes);

[[nodiscard]] bool isValidUtf8(std::string_view bytes);

// A label's text as it is drawn: a lone '&' only marks the next character,
// "&&" draws one '&'.
[[nodiscard]] std::string withoutMnemonics(std::string_view text);

// The cells' texts as UTF-8, from errorTextsPath when one is given, else from
// the file beside the executable; or, when they cannot be read, the loading
// report that names the file tried.
struct CellTexts {
    std::vector<std::string> texts;
    std::optional<std::string> loadingReport;
};
[[nodiscard]] CellTexts loadCellTexts(std::string_view executablePath, const std::string &errorTextsPath);
