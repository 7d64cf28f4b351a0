#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// How the bytes of texts and codes from outside become text, and how text
// is made safe to show on a terminal.

inline constexpr std::string_view UTF8_BYTE_ORDER_MARK = "\xEF\xBB\xBF";

[[nodiscard]] bool isValidUtf8(std::string_view bytes);

// A line of the error text file as UTF-8, at most maxBytes long. A line that
// is valid UTF-8 up to the cut stays as it is, cut at a whole character; any
// other line was most likely written on Windows: it is read as Windows-1252
// and cut at maxBytes.
[[nodiscard]] std::string errorTextAsUtf8(
    std::string_view line, std::size_t maxBytes = std::string_view::npos);

// Outside bytes as UTF-8 for a format that must be UTF-8 (JSON): each byte
// that is no part of a UTF-8 character becomes U+FFFD.
[[nodiscard]] std::string utf8WithReplacements(std::string_view bytes);

// The bytes after a leading UTF-8 byte order mark, if there is one.
[[nodiscard]] std::string_view withoutUtf8ByteOrderMark(std::string_view bytes);

// Windows editors save "Unicode" text as UTF-16 behind a byte order mark:
// such bytes as UTF-8 (the mark dropped; a lone surrogate or a stray last
// byte becomes U+FFFD), or nothing when they carry no UTF-16 mark.
[[nodiscard]] std::optional<std::string> utf16AsUtf8(std::string_view bytes);

// At most maxBytes of bytes. Where the cut would split a valid UTF-8
// character, it comes before that character; anything else is cut at
// maxBytes, since it has no character there to split.
[[nodiscard]] std::string_view cutAtCharacter(std::string_view bytes, std::size_t maxBytes);

// Text to echo in a message: as it is when short, else cut at a character
// and marked with "...".
[[nodiscard]] std::string shortenedForEcho(std::string_view text, std::size_t maxBytes);

// Appends text so that a terminal shows it and obeys none of it: C0 controls
// but tab, DEL and bytes that are not UTF-8 become "\xNN", C1 controls "\u00NN".
void appendTerminalSafe(std::string &out, std::string_view text);
// As appendTerminalSafe, for a message that echoes what it was given: also
// characters that show nothing or only a blank (a byte order mark, a no-break
// space, a direction mark) become "\uNNNN", so that the echo shows them.
void appendMessageSafe(std::string &out, std::string_view text);

// A spreadsheet cell that should hold a number, shown so that every
// character that is not visible ASCII can be seen: "9\u00A0", "\u200B1";
// bytes that are not UTF-8 as "\xNN" (read as Windows-1252 first, as a
// table's cell is), and a long cell cut short with "...".
[[nodiscard]] std::string escapedCell(std::string_view cell);
