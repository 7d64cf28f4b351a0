#pragma once

#include <optional>
#include <string>
#include <string_view>

// How the bytes of texts and codes from outside become text, and how text
// is made safe to show on a terminal.

inline constexpr std::string_view UTF8_BYTE_ORDER_MARK = "\xEF\xBB\xBF";

[[nodiscard]] bool isValidUtf8(std::string_view bytes);

// A line of the error text file as UTF-8. Valid UTF-8 stays exactly as it is;
// any other line was most likely written on Windows and is read as
// Windows-1252.
[[nodiscard]] std::string errorTextAsUtf8(std::string_view bytes);

// The bytes after a leading UTF-8 byte order mark, if there is one.
[[nodiscard]] std::string_view withoutUtf8ByteOrderMark(std::string_view bytes);

// Windows editors save "Unicode" text as UTF-16 behind a byte order mark:
// such bytes as UTF-8 (the mark dropped; a lone surrogate or a stray last
// byte becomes U+FFFD), or nothing when they carry no UTF-16 mark.
[[nodiscard]] std::optional<std::string> utf16AsUtf8(std::string_view bytes);

// At most maxBytes of a line. A UTF-8 line is cut at the last whole
// character; any other line has no characters to cut through.
[[nodiscard]] std::string_view cutAtCharacter(std::string_view line, std::size_t maxBytes);

// Appends text so that a terminal shows it and obeys none of it: C0 controls
// but tab, DEL and bytes that are not UTF-8 become "\xNN", C1 controls "\u00NN".
void appendTerminalSafe(std::string &out, std::string_view text);
