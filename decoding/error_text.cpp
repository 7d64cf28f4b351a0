/*
 * Turns error text lines into UTF-8 for display and drawing. A line that is already valid UTF-8 is
 * kept as it is; any other line is re-read byte by byte as Windows-1252. withoutMnemonics strips
 * the '&' marks a label uses. loadCellTexts loads the lines from a chosen file or from the one
 * beside the executable, and converts each line on its own.
 */
#include "error_text.h"

#include "error_text_table.h"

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

// Writes at most three bytes, so it covers only code points below 0x10000. Every caller passes a
// byte or a table entry, and all of these fit. For example, 0xE9 becomes C3 A9.
void appendUtf8(std::string &out, char32_t codePoint)
{
    if (codePoint < 0x80) {
        out += char(codePoint);
    } else if (codePoint < 0x800) {
        out += char(0xC0 | (codePoint >> 6));
        out += char(0x80 | (codePoint & 0x3F));
    } else {
        out += char(0xE0 | (codePoint >> 12));
        out += char(0x80 | ((codePoint >> 6) & 0x3F));
        out += char(0x80 | (codePoint & 0x3F));
    }
}

} // namespace

bool isValidUtf8(std::string_view bytes)
{
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto lead = std::uint8_t(bytes[i]);
        std::size_t length = 0;
        char32_t codePoint = 0;
        if (lead < 0x80) {
            ++i;
            continue;
        }
        // Leads 0xC0, 0xC1 and those above 0xF4 could only begin overlong or out-of-range forms,
        // so they are refused here.
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
            codePoint = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            codePoint = lead & 0x0F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            codePoint = lead & 0x07;
        } else {
            return false;
        }
        // A sequence cut off by the end of the bytes is not UTF-8.
        if (bytes.size() - i < length)
            return false;
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = std::uint8_t(bytes[i + k]);
            if ((next & 0xC0) != 0x80)
                return false;
            codePoint = (codePoint << 6) | (next & 0x3F);
        }
        // Overlong forms, surrogates and code points past U+10FFFF are not UTF-8.
        constexpr std::array<char32_t, 5> SMALLEST = {0, 0, 0x80, 0x800, 0x10000};
        // The minimum is looked up by sequence length. For example, E0 80 80 decodes to 0, which
        // is below 0x800, so it is refused.
        if (codePoint < SMALLEST[length] || (codePoint >= 0xD800 && codePoint <= 0xDFFF)
            || codePoint > 0x10FFFF)
            return false;
        i += length;
    }
    return true;
}

std::string errorTextAsUtf8(std::string_view bytes)
{
    // Otherwise every byte is mapped on its own, including bytes that happen to form valid
    // sequences.
    if (isValidUtf8(bytes))
        return std::string(bytes);
    std::string text;
    text.reserve(bytes.size() * 2);
    for (const char c : bytes) {
        const auto byte = std::uint8_t(c);
        if (byte >= 0x80 && byte < 0xA0)
            appendUtf8(text, CP1252_HIGH_CONTROLS[byte - 0x80]);
        else
            appendUtf8(text, byte); // the rest of Windows-1252 is Latin-1
    }
    return text;
}

std::string withoutMnemonics(std::string_view text)
{
    std::string plain;
    plain.reserve(text.size());
    // A lone '&' is dropped and "&&" gives one '&'; a trailing '&' disappears. For example, "&Save
    // && Exit" becomes "Save & Exit".
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '&') {
            plain += text[i];
        } else if (i + 1 < text.size() && text[i + 1] == '&') {
            plain += '&';
            ++i;
        }
    }
    return plain;
}

CellTexts loadCellTexts(std::string_view executablePath, const std::string &errorTextsPath)
{
    // An empty path selects the file beside the executable, and on failure the report names that
    // derived path.
    const bool besideExecutable = errorTextsPath.empty();
    const ErrorTextsResult loaded =
        besideExecutable ? LoadErrorTexts(executablePath) : loadErrorTextsFile(errorTextsPath);
    CellTexts cells;
    if (const auto *failure = std::get_if<LoadFailure>(&loaded)) {
        cells.loadingReport =
            loadingReport(besideExecutable ? errorTextsFilePath(executablePath) : errorTextsPath, *failure);
        return cells;
    }
    // Each line is checked separately, so one file may mix UTF-8 and Windows-1252 lines.
    for (const std::string &line : std::get<std::vector<std::string>>(loaded))
        cells.texts.push_back(errorTextAsUtf8(line));
    return cells;
}
