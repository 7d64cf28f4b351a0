// The terminal mode's engine on any bytes, against a reference of the rules
// the README gives: lines split at CR, LF or CR LF after a leading byte order
// mark; blank lines skipped; blanks and tabs around a code dropped; 1 to 8
// hexadecimal digits decoded and padded, with a line per set bit and its
// text; anything else reported by its line number; fed whole or in pieces
// of any size alike. Nothing that reaches a terminal carries a control
// character but tab and line end.
#include "byte_streams.h"
#include "report_writer.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

const std::vector<std::string> TEXTS = {
    "Power low", "Fan &stall", "Bell\x07 \x1b]0;t\x07 \xc2\x9b", "\xe9t\xe9", "", "&&"};
// The same texts as a cell shows them.
const std::vector<std::string> SHOWN = {
    "Power low", "Fan stall", "Bell\x07 \x1b]0;t\x07 \xc2\x9b", "\xe9t\xe9", "", "&"};

// One way of running the engine. Its output stays in memory from one input
// to the next, made once: a file, a system call or a fresh buffer for each
// would cost more than the engine itself.
struct Run {
    std::string out;
    std::string err;
    OutputStream output{out};
    MessageStream messages{err, "prog"};
    ReportWriter::Outcome outcome{};

    void decode(const ReportFormatter &formatter, std::string_view input, std::size_t piece)
    {
        out.clear();
        err.clear();
        ReportWriter writer(formatter, output, messages);
        for (std::size_t at = 0; at < input.size(); at += piece)
            writer.feed(input.substr(at, piece));
        writer.endStream();
        outcome = writer.finish();
    }
};

bool showsNoControls(std::string_view text)
{
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = std::uint8_t(text[i]);
        if ((byte < 0x20 && byte != '\t' && byte != '\n') || byte == 0x7F)
            return false;
        // C1 controls in UTF-8.
        if (byte == 0xC2 && i + 1 < text.size() && std::uint8_t(text[i + 1]) < 0xA0)
            return false;
    }
    return true;
}

bool isHex(char c)
{
    return std::string_view("0123456789abcdefABCDEF").find(c) != std::string_view::npos;
}

void appendReportOf(std::string &report, std::string_view digits)
{
    std::uint32_t value = 0;
    for (const char c : digits)
        value = value * 16 + std::uint32_t(std::string_view("0123456789abcdef").find(char(c | 0x20)));
    report.append(8 - digits.size(), '0').append(digits) += '\n';
    if (value == 0)
        report += "No active errors\n";
    for (int bit = 0; bit < 32; ++bit) {
        if ((value >> bit & 1) == 0)
            continue;
        std::array<char, 16> mask{};
        std::snprintf(mask.data(), mask.size(), "0x%08x", 1U << bit);
        // A bit past the texts is defined nowhere, and flagged.
        const std::string_view text =
            std::size_t(bit) < SHOWN.size() ? std::string_view(SHOWN[std::size_t(bit)]) : "(no text)";
        ((report += std::to_string(bit)) += ' ') += mask.data();
        if (!text.empty())
            (report += ' ') += text;
        report += '\n';
    }
}

struct Expected {
    std::string out;
    std::vector<std::size_t> undecodableLines;
    std::vector<std::string_view> plainEchoes; // each undecodable code, when it is short printable ASCII ("" else)
};

// Into expected, kept from one input to the next.
void reference(std::string_view input, Expected &expected)
{
    expected.out.clear();
    expected.undecodableLines.clear();
    expected.plainEchoes.clear();
    if (input.substr(0, 3) == "\xEF\xBB\xBF")
        input.remove_prefix(3);
    std::size_t lineNumber = 0;
    std::size_t at = 0;
    while (at < input.size()) {
        const std::size_t end = std::min(input.find_first_of("\r\n", at), input.size());
        std::string_view line = input.substr(at, end - at);
        ++lineNumber;
        // After a line's text, one CR is skipped if present, then one LF.
        at = end;
        if (at < input.size() && input[at] == '\r')
            ++at;
        if (at < input.size() && input[at] == '\n')
            ++at;
        while (!line.empty() && (line.front() == ' ' || line.front() == '\t'))
            line.remove_prefix(1);
        while (!line.empty() && (line.back() == ' ' || line.back() == '\t'))
            line.remove_suffix(1);
        if (line.empty())
            continue;
        bool code = line.size() <= 8;
        for (const char c : line)
            code = code && isHex(c);
        if (code) {
            appendReportOf(expected.out, line);
            continue;
        }
        bool plain = line.size() <= 64;
        for (const char c : line)
            plain = plain && c >= 0x20 && c < 0x7F;
        expected.undecodableLines.push_back(lineNumber);
        expected.plainEchoes.push_back(plain ? line : std::string_view());
    }
}

void checkMessages(const std::string &err, const Expected &expected)
{
    std::string_view rest = err;
    for (std::size_t k = 0; k < expected.undecodableLines.size(); ++k) {
        const std::string start = "prog: line " + std::to_string(expected.undecodableLines[k]) + ": \"$";
        const std::size_t end = rest.find('\n');
        check(end != std::string_view::npos);
        const std::string_view message = rest.substr(0, end);
        constexpr std::string_view TAIL = "\" is an invalid integer";
        check(message.substr(0, start.size()) == start);
        check(message.size() >= start.size() + TAIL.size()
            && message.substr(message.size() - TAIL.size()) == TAIL);
        if (!expected.plainEchoes[k].empty())
            check(message.substr(start.size(), message.size() - start.size() - TAIL.size())
                == expected.plainEchoes[k]);
        rest.remove_prefix(end + 1);
    }
    check(rest.empty());
}

// Random bytes seldom make a line of a thousand bytes without a line end, and
// the caps at 1,024 bytes are where faults hide: 0xFF, N, C stands for C
// repeated 1 + 16 N times (a lone 0xFF is 0xFF, N, 0xFF once), so that a
// few bytes reach past any cap. Kept to a few times the caps, so that each
// run stays quick.
std::string_view expanded(std::string_view input)
{
    constexpr std::size_t MAX_BYTES = 2 * 1024;
    static std::string bytes;
    bytes.clear();
    for (std::size_t at = 0; at < input.size() && bytes.size() < MAX_BYTES; ++at) {
        if (input[at] != '\xFF' || at + 2 >= input.size()) {
            bytes += input[at];
            continue;
        }
        bytes.append(std::min(1 + 16 * std::size_t(std::uint8_t(input[at + 1])), MAX_BYTES - bytes.size()),
            input[at + 2]);
        at += 2;
    }
    return bytes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    // Whole, or in pieces of 1 to 16 bytes.
    const std::size_t piece = data[0] < 128 ? std::size_t(-1) : 1 + data[0] % 16;
    const std::string_view input = expanded(std::string_view(reinterpret_cast<const char *>(data + 1), size - 1));

    // Built once: a run builds them once too.
    static const ReportFormatter plainFormat(TEXTS, ReportFormat::Plain, false);
    static const ReportFormatter terminalFormat(TEXTS, ReportFormat::Plain, true);
    static Run plain;
    static Run onTerminal;
    static Expected expected;

    // Off a terminal: the reference's reports and messages.
    plain.decode(plainFormat, input, piece);
    reference(input, expected);
    check(plain.out == expected.out);
    checkMessages(plain.err, expected);
    check(plain.outcome
        == (expected.undecodableLines.empty() ? ReportWriter::Outcome::AllDecoded
                                              : ReportWriter::Outcome::SomeUndecodable));

    // On a terminal, nothing raw.
    onTerminal.decode(terminalFormat, input, piece);
    check(showsNoControls(onTerminal.out) && showsNoControls(onTerminal.err));
    check(onTerminal.outcome == plain.outcome);
    return 0;
}
