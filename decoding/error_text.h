#pragma once

#include <string>
#include <string_view>

// A line of the error text file as UTF-8. Valid UTF-8 stays exactly as it is;
// any other line was most likely written on Windows and is read as
// Windows-1252.
[[nodiscard]] std::string errorTextAsUtf8(std::string_view bytes);

[[nodiscard]] bool isValidUtf8(std::string_view bytes);

// A label's text as it is drawn: a lone '&' only marks the next character,
// "&&" draws one '&'.
[[nodiscard]] std::string withoutMnemonics(std::string_view text);
