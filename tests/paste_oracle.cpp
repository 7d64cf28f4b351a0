// The core's paste rule for the page's test: each line of standard input is a
// text in hexadecimal bytes; each line out is what readPastedCode() makes of
// it, "kind text refusal echo", the texts again in hexadecimal bytes (- for
// none) and the echo as a refused paste's message shows the text.
#include "error_code_decoder.h"
#include "text_encoding.h"

#include <iostream>
#include <string>

namespace {

std::string fromHex(const std::string &hex)
{
    std::string bytes;
    for (std::size_t at = 0; at + 1 < hex.size(); at += 2)
        bytes += char(std::stoi(hex.substr(at, 2), nullptr, 16));
    return bytes;
}

std::string toHex(const std::string &bytes)
{
    if (bytes.empty())
        return "-";
    std::string hex;
    for (const char c : bytes) {
        hex += "0123456789abcdef"[(static_cast<unsigned char>(c) >> 4) & 0xF];
        hex += "0123456789abcdef"[static_cast<unsigned char>(c) & 0xF];
    }
    return hex;
}

} // namespace

int main()
{
    constexpr const char *KINDS[] = {"nothing", "code", "letters", "refused"};
    constexpr const char *REFUSALS[] = {
        "none", "blankInside", "notLetterOrDigit", "notAscii", "tooManyDigits", "tooManyCharacters"};
    std::string line;
    while (std::getline(std::cin, line)) {
        const PastedCode pasted = readPastedCode(fromHex(line));
        // As the window echoes it (WindowTexts::pasteRefused).
        std::string echo;
        appendTerminalSafe(echo, shortenedForEcho(pasted.text, 40));
        std::cout << KINDS[int(pasted.kind)] << ' ' << toHex(pasted.text) << ' '
                  << REFUSALS[int(pasted.refusal)] << ' ' << toHex(echo) << '\n';
    }
}
