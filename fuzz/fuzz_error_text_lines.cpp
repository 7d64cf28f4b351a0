// The error text lines, checked against the input they came from: each line
// is the input up to the next CR or LF (cut to the line limit), the line ends
// consumed between them are exactly CR, LF or CR LF, and everything up to the
// last line is accounted for. Fed in pieces, the lines are the same. The
// texts a file gives are checked against a reference of the README's rules.
#include "error_code_decoder.h"
#include "error_text_file.h"
#include "line_splitter.h"

#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

// Where the line from at ends: its first CR or LF, or the end. A loop of
// its own: find_first_of() calls memchr() over "\r\n" for each byte, which
// took a tenth of a run over 64 KiB.
std::size_t lineEnd(std::string_view text, std::size_t at)
{
    while (at < text.size() && text[at] != '\r' && text[at] != '\n')
        ++at;
    return at;
}

void checkAgainstInput(std::string_view input, const std::vector<std::string> &lines, std::size_t maxLines,
    std::size_t maxLineBytes)
{
    check(lines.size() <= maxLines);
    std::size_t lineEnds = 0;
    for (const char c : input)
        lineEnds += c == '\r' || c == '\n';
    check(lines.size() <= lineEnds + 1);

    std::size_t pos = 0;
    for (const std::string &line : lines) {
        check(line.find_first_of("\r\n") == std::string::npos);
        const std::size_t end = lineEnd(input, pos);
        const std::string_view text = input.substr(pos, end - pos);
        check(line == text.substr(0, maxLineBytes));
        // One CR if present, then one LF if present.
        pos = end;
        if (pos < input.size() && input[pos] == '\r')
            ++pos;
        if (pos < input.size() && input[pos] == '\n')
            ++pos;
    }
    // Below the line limit, every byte belongs to a line or a line end.
    if (lines.size() < maxLines)
        check(pos == input.size());
}

// The length of the well-formed UTF-8 character at the start of bytes, or 0:
// the table of well-formed byte sequences in the Unicode standard, written
// here apart from the loader's own decoder.
std::size_t wellFormedLength(std::string_view bytes)
{
    struct Form {
        std::uint8_t low[4];
        std::uint8_t high[4];
        std::size_t length;
    };
    static constexpr Form FORMS[] = {
        {{0x00}, {0x7F}, 1},
        {{0xC2, 0x80}, {0xDF, 0xBF}, 2},
        {{0xE0, 0xA0, 0x80}, {0xE0, 0xBF, 0xBF}, 3},
        {{0xE1, 0x80, 0x80}, {0xEC, 0xBF, 0xBF}, 3},
        {{0xED, 0x80, 0x80}, {0xED, 0x9F, 0xBF}, 3},
        {{0xEE, 0x80, 0x80}, {0xEF, 0xBF, 0xBF}, 3},
        {{0xF0, 0x90, 0x80, 0x80}, {0xF0, 0xBF, 0xBF, 0xBF}, 4},
        {{0xF1, 0x80, 0x80, 0x80}, {0xF3, 0xBF, 0xBF, 0xBF}, 4},
        {{0xF4, 0x80, 0x80, 0x80}, {0xF4, 0x8F, 0xBF, 0xBF}, 4},
    };
    for (const Form &form : FORMS) {
        if (bytes.size() < form.length)
            continue;
        bool fits = true;
        for (std::size_t k = 0; k < form.length && fits; ++k)
            fits = std::uint8_t(bytes[k]) >= form.low[k] && std::uint8_t(bytes[k]) <= form.high[k];
        if (fits)
            return form.length;
    }
    return 0;
}

// Where a cut at maxBytes goes: before a well-formed character that it would
// split, else at maxBytes.
std::size_t referenceCut(std::string_view bytes, std::size_t maxBytes)
{
    if (bytes.size() <= maxBytes)
        return bytes.size();
    for (std::size_t start = maxBytes >= 3 ? maxBytes - 3 : 0; start < maxBytes; ++start) {
        if (start + wellFormedLength(bytes.substr(start)) > maxBytes)
            return start;
    }
    return maxBytes;
}

// A texts line by the README's rule: valid UTF-8 up to the cut is cut at a
// whole character; any other line reads as Windows-1252, cut at the cap.
void checkText(std::string_view line, const std::string &text)
{
    std::size_t pos = 0;
    while (pos < line.size()) {
        const std::size_t length = wellFormedLength(line.substr(pos));
        if (length == 0 || pos + length > MAX_ERROR_TEXT_BYTES)
            break;
        pos += length;
    }
    const bool utf8 = pos == line.size() || pos == MAX_ERROR_TEXT_BYTES
        || (wellFormedLength(line.substr(pos)) > 0); // a whole character that the cap splits
    if (utf8) {
        check(text == line.substr(0, pos));
        return;
    }
    // Windows-1252: one character per byte, ASCII and Latin-1 as they are.
    const std::string_view bytes = line.substr(0, MAX_ERROR_TEXT_BYTES);
    std::string_view rest = text;
    for (const char c : bytes) {
        const std::size_t length = wellFormedLength(rest);
        check(length > 0);
        const auto byte = std::uint8_t(c);
        if (byte < 0x80) {
            check(length == 1 && rest[0] == c);
        } else if (byte >= 0xA0) {
            check(length == 2 && std::uint8_t(rest[0]) == (0xC0 | byte >> 6)
                && std::uint8_t(rest[1]) == (0x80 | (byte & 0x3F)));
        } else {
            check(length >= 2);
        }
        rest.remove_prefix(length);
    }
    check(rest.empty());
}

// The texts of a file by the README's rules, checked one by one.
void checkTexts(std::string_view file, const std::vector<std::string> &texts)
{
    // UTF-16 has tests of its own.
    if (file.substr(0, 2) == "\xFF\xFE" || file.substr(0, 2) == "\xFE\xFF")
        return;
    file = file.substr(0, referenceCut(file, MAX_ERROR_TEXTS_FILE_BYTES));
    if (file.substr(0, 3) == "\xEF\xBB\xBF")
        file.remove_prefix(3);
    // After a line's text, one CR is skipped if present, then one LF.
    std::vector<std::string_view> lines;
    std::size_t at = 0;
    while (at < file.size() && lines.size() < ERROR_FLAG_COUNT) {
        const std::size_t end = lineEnd(file, at);
        lines.push_back(file.substr(at, end - at));
        at = end;
        if (at < file.size() && file[at] == '\r')
            ++at;
        if (at < file.size() && file[at] == '\n')
            ++at;
    }
    check(texts.size() == lines.size());
    for (std::size_t k = 0; k < lines.size(); ++k)
        checkText(lines[k], texts[k]);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    // The first byte picks the limits and how the input is cut into pieces.
    const std::uint8_t shape = data[0];
    const std::string_view input(reinterpret_cast<const char *>(data + 1), size - 1);
    const std::size_t maxLines = shape & 1 ? ERROR_FLAG_COUNT : 1 + (shape >> 1) % 4;
    const std::size_t maxLineBytes =
        shape & 2 ? std::numeric_limits<std::size_t>::max() : 1 + (shape >> 2) % 8;
    const std::size_t piece = 1 + (shape >> 5);

    const std::vector<std::string> lines = splitLines(input, maxLines, maxLineBytes);
    checkAgainstInput(input, lines, maxLines, maxLineBytes);

    std::vector<std::string> fedInPieces;
    const auto add = [&fedInPieces, maxLines](std::string_view line) {
        fedInPieces.emplace_back(line);
        return fedInPieces.size() < maxLines;
    };
    // Pieces of a few bytes over the input's start: where a piece ends does
    // not depend on how far in it is, and a 64 KiB input would cost more
    // than all the rest.
    const std::string_view start = input.substr(0, 4096);
    LineSplitter splitter(maxLineBytes);
    for (std::size_t at = 0; at < start.size(); at += piece)
        splitter.feed(start.substr(at, piece), add);
    splitter.finish(add);
    check(fedInPieces == (start.size() == input.size() ? lines : splitLines(start, maxLines, maxLineBytes)));

    // As read from a file: the cap, and a few bytes past it.
    checkTexts(input, errorTextLines(input.substr(0, MAX_ERROR_TEXTS_FILE_BYTES + LONGEST_CHARACTER_TAIL)));
    return 0;
}
