// The terminal mode's engine on any bytes, against a reference of the rules
// the README gives: lines split at CR, LF or CR LF after a leading byte order
// mark; blank lines skipped; blanks and tabs around a code dropped; 1 to 8
// hexadecimal digits decoded and padded, with a line per set bit and its
// text; anything else reported by its line number. Fed in pieces, it writes
// what it writes fed at once, and nothing that reaches a terminal carries a
// control character but tab and line end.
#include "byte_streams.h"
#include "report_writer.h"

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

struct Written {
    std::string out;
    std::string err;
    ReportWriter::Outcome outcome;
};

Written decode(std::string_view input, std::size_t piece, bool terminalSafe)
{
    // Built once: a run builds them once too.
    static const ReportFormatter plain(TEXTS, ReportFormat::Plain, false);
    static const ReportFormatter onTerminal(TEXTS, ReportFormat::Plain, true);
    // In memory, made once: a file or a system call per message would cost
    // more than the engine itself.
    static std::string out;
    static std::string err;
    static OutputStream output(out);
    static MessageStream messages(err, "prog");
    Written written{};
    {
        ReportWriter writer(terminalSafe ? onTerminal : plain, output, messages);
        for (std::size_t at = 0; at < input.size(); at += piece)
            writer.feed(input.substr(at, piece));
        writer.endStream();
        written.outcome = writer.finish();
    }
    written.out = std::exchange(out, {});
    written.err = std::exchange(err, {});
    return written;
}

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

std::string reportOf(std::string_view digits)
{
    std::uint32_t value = 0;
    for (const char c : digits)
        value = value * 16 + std::uint32_t(std::string_view("0123456789abcdef").find(char(c | 0x20)));
    std::string report = std::string(8 - digits.size(), '0') + std::string(digits) + '\n';
    if (value == 0)
        report += "No active errors\n";
    for (int bit = 0; bit < 32; ++bit) {
        if ((value >> bit & 1) == 0)
            continue;
        std::array<char, 16> mask{};
        std::snprintf(mask.data(), mask.size(), "0x%08x", 1U << bit);
        const std::string text = std::size_t(bit) < SHOWN.size() ? SHOWN[std::size_t(bit)] : "";
        report += std::to_string(bit) + ' ' + mask.data() + (text.empty() ? "" : ' ' + text) + '\n';
    }
    return report;
}

struct Expected {
    std::string out;
    std::vector<std::size_t> undecodableLines;
    std::vector<std::string> plainEchoes; // each undecodable code, when it is short printable ASCII ("" else)
};

Expected reference(std::string_view input)
{
    if (input.substr(0, 3) == "\xEF\xBB\xBF")
        input.remove_prefix(3);
    Expected expected;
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
            expected.out += reportOf(line);
            continue;
        }
        bool plain = line.size() <= 64;
        for (const char c : line)
            plain = plain && c >= 0x20 && c < 0x7F;
        expected.undecodableLines.push_back(lineNumber);
        expected.plainEchoes.emplace_back(plain ? line : std::string_view());
    }
    return expected;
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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::size_t piece = 1 + data[0] % 16;
    const std::string_view input(reinterpret_cast<const char *>(data + 1), size - 1);

    // Off a terminal: the reference's reports and messages.
    const Written plain = decode(input, input.size() + 1, false);
    const Expected expected = reference(input);
    check(plain.out == expected.out);
    checkMessages(plain.err, expected);
    check(plain.outcome
        == (expected.undecodableLines.empty() ? ReportWriter::Outcome::AllDecoded
                                              : ReportWriter::Outcome::SomeUndecodable));

    // On a terminal, whole and in pieces alike, and nothing raw.
    const Written whole = decode(input, input.size() + 1, true);
    const Written inPieces = decode(input, piece, true);
    check(whole.out == inPieces.out && whole.err == inPieces.err && whole.outcome == inPieces.outcome);
    check(showsNoControls(whole.out) && showsNoControls(whole.err));
    check(whole.outcome == plain.outcome);
    return 0;
}
