/*
 * Turns outside bytes into UTF-8, and UTF-8 into text that a terminal or message shows without
 * obeying it. utf8CharacterLength is the one validator: the checks, the cut and the escapers all
 * step through input a character at a time with it, while appendUtf8 encodes each code point that
 * is produced. Undecodable bytes are handled in three ways: reread as Windows-1252, replaced by
 * U+FFFD, or shown as a \xNN escape.
 */
#include "text_encoding.h"

#include <array>
#include <cstdint>

namespace {

// Windows-1252 at 0x80-0x9F; the five unassigned bytes keep their C1 code points.
constexpr std::array<char16_t, 32> CP1252_HIGH_CONTROLS = {
    0x20AC,
    0x0081,
    0x201A,
    0x0192,
    0x201E,
    0x2026,
    0x2020,
    0x2021,
    0x02C6,
    0x2030,
    0x0160,
    0x2039,
    0x0152,
    0x008D,
    0x017D,
    0x008F,
    0x0090,
    0x2018,
    0x2019,
    0x201C,
    0x201D,
    0x2022,
    0x2013,
    0x2014,
    0x02DC,
    0x2122,
    0x0161,
    0x203A,
    0x0153,
    0x009D,
    0x017E,
    0x0178,
};

constexpr char32_t REPLACEMENT_CHARACTER = 0xFFFD;

// Picks one to four bytes by range, each continuation byte taking 6 bits under the 10xxxxxx
// prefix: U+00E9 gives C3 A9. The range itself is not checked here.
void appendUtf8(std::string &out, char32_t codePoint)
{
    if (codePoint < 0x80) {
        out += char(codePoint);
    } else if (codePoint < 0x800) {
        out += char(0xC0 | (codePoint >> 6));
        out += char(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
        out += char(0xE0 | (codePoint >> 12));
        out += char(0x80 | ((codePoint >> 6) & 0x3F));
        out += char(0x80 | (codePoint & 0x3F));
    } else {
        out += char(0xF0 | (codePoint >> 18));
        out += char(0x80 | ((codePoint >> 12) & 0x3F));
        out += char(0x80 | ((codePoint >> 6) & 0x3F));
        out += char(0x80 | (codePoint & 0x3F));
    }
}

// The length of the valid UTF-8 character at the start of bytes, or 0.
std::size_t utf8CharacterLength(std::string_view bytes, char32_t *decoded = nullptr)
{
    // bytes must not be empty, since front() is read first; each caller here passes a non-empty
    // view.
    const auto lead = std::uint8_t(bytes.front());
    std::size_t length = 0;
    char32_t codePoint = 0;
    if (lead < 0x80) {
        length = 1;
        codePoint = lead;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        codePoint = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        codePoint = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        codePoint = lead & 0x07;
    } else {
        return 0;
    }
    if (bytes.size() < length)
        return 0;
    for (std::size_t k = 1; k < length; ++k) {
        const auto next = std::uint8_t(bytes[k]);
        if ((next & 0xC0) != 0x80)
            return 0;
        // Each continuation byte adds its low 6 bits: for C3 A9 the lead gives 3, then (3 << 6) |
        // 0x29 = 0xE9.
        codePoint = (codePoint << 6) | (next & 0x3F);
    }
    // Overlong forms, surrogates and code points past U+10FFFF are not UTF-8.
    constexpr std::array<char32_t, 5> SMALLEST = {0, 0, 0x80, 0x800, 0x10000};
    // SMALLEST is indexed by length: E0 80 80 decodes to 0, under 0x800, and ED A0 80 decodes to
    // 0xD800, a surrogate; both are refused.
    if (codePoint < SMALLEST[length] || (codePoint >= 0xD800 && codePoint <= 0xDFFF) || codePoint > 0x10FFFF)
        return 0;
    if (decoded)
        *decoded = codePoint;
    return length;
}

void appendHexByte(std::string &out, std::uint8_t byte)
{
    static constexpr std::string_view HEX = "0123456789abcdef";
    out += HEX[byte >> 4];
    out += HEX[byte & 0xF];
}

void appendByteEscape(std::string &out, std::uint8_t byte)
{
    out += "\\x";
    appendHexByte(out, byte);
}

} // namespace

bool isValidUtf8(std::string_view bytes)
{
    while (!bytes.empty()) {
        const std::size_t length = utf8CharacterLength(bytes);
        if (length == 0)
            return false;
        bytes.remove_prefix(length);
    }
    return true;
}

std::string errorTextAsUtf8(std::string_view line, std::size_t maxBytes)
{
    // Decided on the bytes kept: a character that the cut splits, or bytes
    // past it, must not change how the rest reads.
    const std::string_view whole = cutAtCharacter(line, maxBytes);
    if (isValidUtf8(whole))
        return std::string(whole);
    // Here maxBytes limits the bytes read, not the text written: each byte becomes one character,
    // so none is split, but a byte of 0x80 or more takes two or more bytes in UTF-8.
    const std::string_view bytes = line.substr(0, maxBytes);
    std::string text;
    text.reserve(bytes.size() * 2);
    for (const char c : bytes) {
        const auto byte = std::uint8_t(c);
        // Bytes 0x80 to 0x9F index the table at byte - 0x80; any other byte is its own code point,
        // so 0xE9 becomes U+00E9, written C3 A9.
        if (byte >= 0x80 && byte < 0xA0)
            appendUtf8(text, CP1252_HIGH_CONTROLS[byte - 0x80]);
        else
            appendUtf8(text, byte); // the rest of Windows-1252 is Latin-1
    }
    return text;
}

// Each bad byte is replaced on its own and decoding resumes at the next one: E2 82 41 gives U+FFFD
// twice, then A, since 82 is no lead either.
std::string utf8WithReplacements(std::string_view bytes)
{
    std::string text;
    text.reserve(bytes.size());
    while (!bytes.empty()) {
        const std::size_t length = utf8CharacterLength(bytes);
        if (length == 0) {
            appendUtf8(text, REPLACEMENT_CHARACTER);
            bytes.remove_prefix(1);
        } else {
            text.append(bytes.substr(0, length));
            bytes.remove_prefix(length);
        }
    }
    return text;
}

std::string_view withoutUtf8ByteOrderMark(std::string_view bytes)
{
    if (bytes.substr(0, UTF8_BYTE_ORDER_MARK.size()) == UTF8_BYTE_ORDER_MARK)
        bytes.remove_prefix(UTF8_BYTE_ORDER_MARK.size());
    return bytes;
}

std::optional<std::string> utf16AsUtf8(std::string_view bytes)
{
    if (bytes.size() < 2)
        return std::nullopt;
    const auto first = std::uint8_t(bytes[0]);
    const auto second = std::uint8_t(bytes[1]);
    bool littleEndian = false;
    // FF FE means little-endian and FE FF big-endian; any other start is not taken as UTF-16 and
    // gives nullopt.
    if (first == 0xFF && second == 0xFE)
        littleEndian = true;
    else if (!(first == 0xFE && second == 0xFF))
        return std::nullopt;

    const auto unitAt = [&bytes, littleEndian](std::size_t at) {
        const auto a = std::uint8_t(bytes[at]);
        const auto b = std::uint8_t(bytes[at + 1]);
        return char16_t(littleEndian ? a | (b << 8) : (a << 8) | b);
    };
    std::string text;
    text.reserve(bytes.size());
    std::size_t at = 2;
    while (at + 1 < bytes.size()) {
        const char16_t unit = unitAt(at);
        at += 2;
        // A high surrogate joins the next unit only when that one is a low surrogate; otherwise it
        // becomes U+FFFD below and the next unit gets a round of its own.
        if (unit >= 0xD800 && unit <= 0xDBFF && at + 1 < bytes.size()) {
            const char16_t low = unitAt(at);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                at += 2;
                // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = U+1F600.
                appendUtf8(text, 0x10000 + ((char32_t(unit) - 0xD800) << 10) + (low - 0xDC00));
                continue;
            }
        }
        appendUtf8(text, unit >= 0xD800 && unit <= 0xDFFF ? REPLACEMENT_CHARACTER : unit);
    }
    // An odd count leaves one byte after the last unit, written as U+FFFD; a mark with nothing
    // after it gives an empty string, not nullopt.
    if (at < bytes.size())
        appendUtf8(text, REPLACEMENT_CHARACTER);
    return text;
}

std::string_view cutAtCharacter(std::string_view bytes, std::size_t maxBytes)
{
    if (bytes.size() <= maxBytes)
        return bytes;
    // A character is at most four bytes: one that the cut splits starts at
    // most three bytes before it.
    for (std::size_t back = 1; back <= 3 && back <= maxBytes; ++back) {
        const std::size_t start = maxBytes - back;
        if ((std::uint8_t(bytes[start]) & 0xC0) == 0x80)
            continue;
        // With maxBytes 5 and a 3-byte character at 3, byte 4 is skipped and back is 2 at start 3;
        // since 3 > 2, the cut falls at 3. A bad lead gives 0 and is never a split.
        const bool split = utf8CharacterLength(bytes.substr(start)) > back;
        return bytes.substr(0, split ? start : maxBytes);
    }
    // Reached when maxBytes is 0 or every byte looked at is a continuation byte: no character can
    // end past the cut, so it stays at maxBytes.
    return bytes.substr(0, maxBytes);
}

std::string shortenedForEcho(std::string_view text, std::size_t maxBytes)
{
    // The "..." comes on top, so a shortened echo is up to maxBytes + 3 bytes.
    if (text.size() <= maxBytes)
        return std::string(text);
    return std::string(cutAtCharacter(text, maxBytes)) + "...";
}

namespace {

// Characters that show nothing, or only a blank: in an echo they would hide
// what the user typed (a byte order mark, a no-break space, a direction mark).
bool isInvisible(char32_t c)
{
    return c == 0xA0 || c == 0xAD || c == 0x34F || c == 0x61C || c == 0x115F || c == 0x1160 || c == 0x180E
        || (c >= 0x2000 && c <= 0x200F) || (c >= 0x2028 && c <= 0x202F) || (c >= 0x205F && c <= 0x206F)
        || c == 0x3000 || c == 0x3164 || (c >= 0xFE00 && c <= 0xFE0F) || c == 0xFEFF || c == 0xFFA0
        || (c >= 0xFFF9 && c <= 0xFFFB) || (c >= 0xE0000 && c <= 0xE0FFF);
}

void appendCodePointEscape(std::string &out, char32_t codePoint)
{
    const bool wide = codePoint > 0xFFFF;
    out += wide ? "\\U" : "\\u";
    for (int shift = wide ? 24 : 8; shift >= 0; shift -= 8)
        appendHexByte(out, std::uint8_t(codePoint >> shift));
}

void appendSafe(std::string &out, std::string_view text, bool invisibleEscaped)
{
    while (!text.empty()) {
        // Printable ASCII, most of any text, goes in one piece.
        std::size_t printable = 0;
        // One comparison a byte: 0x20 to 0x7E.
        while (printable < text.size() && std::uint8_t(text[printable] - 0x20) < 0x5F)
            ++printable;
        if (printable > 0) {
            out.append(text.substr(0, printable));
            text.remove_prefix(printable);
            continue;
        }
        char32_t codePoint = 0;
        const std::size_t length = utf8CharacterLength(text, &codePoint);
        if (length == 0) {
            appendByteEscape(out, std::uint8_t(text.front()));
            text.remove_prefix(1);
            continue;
        }
        // The controls are the C0 ones but tab, DEL, and the C1 range U+0080 to U+009F; newline
        // counts as a control here too.
        const bool control =
            (codePoint < 0x20 && codePoint != '\t') || (codePoint >= 0x7F && codePoint < 0xA0);
        if ((control && codePoint >= 0x80) || (invisibleEscaped && isInvisible(codePoint))) {
            // By code point: "\x9b" would read as the raw byte.
            appendCodePointEscape(out, codePoint);
        } else if (control) {
            // C0 controls and DEL are one byte each, so \xNN names them exactly: ESC gives \x1b.
            appendByteEscape(out, std::uint8_t(codePoint));
        } else {
            out.append(text.substr(0, length));
        }
        text.remove_prefix(length);
    }
}

} // namespace

void appendTerminalSafe(std::string &out, std::string_view text)
{
    appendSafe(out, text, false);
}

void appendMessageSafe(std::string &out, std::string_view text)
{
    appendSafe(out, text, true);
}

std::string escapedCell(std::string_view cell)
{
    // A bit cell is short; a long one is shown in part.
    constexpr std::size_t ECHO_BYTES = 40;
    // errorTextAsUtf8 leaves valid UTF-8 as it is and rereads anything else as Windows-1252, so
    // the loop below meets characters, and the 40-byte cut falls at a whole one.
    const std::string text = shortenedForEcho(errorTextAsUtf8(cell), ECHO_BYTES);
    std::string out;
    for (std::string_view rest = text; !rest.empty();) {
        char32_t codePoint = 0;
        const std::size_t length = utf8CharacterLength(rest, &codePoint);
        if (length == 0) {
            appendByteEscape(out, std::uint8_t(rest.front()));
            rest.remove_prefix(1);
            continue;
        }
        // Only 0x20 to 0x7E stay as they are, so unlike appendSafe this escapes tab too.
        if (codePoint >= 0x20 && codePoint < 0x7F) {
            out += char(codePoint);
        } else {
            // Every other character by its number, as Unicode names it: a
            // no-break space or a zero-width one looks like nothing.
            static constexpr std::string_view HEX = "0123456789ABCDEF";
            out += codePoint > 0xFFFF ? "\\U" : "\\u";
            for (int shift = codePoint > 0xFFFF ? 28 : 12; shift >= 0; shift -= 4)
                out += HEX[(codePoint >> shift) & 0xF];
        }
        rest.remove_prefix(length);
    }
    return out;
}
