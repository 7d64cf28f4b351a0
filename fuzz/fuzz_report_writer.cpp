// The terminal mode's engine on any bytes, against a reference of the rules
// the README gives: lines split at CR, LF or CR LF after a leading byte order
// mark; blank lines skipped; blanks and tabs around a code dropped; 1 to 8
// hexadecimal digits decoded and padded, with a line per set bit and its
// text; anything else reported by its line number; fed whole or in pieces
// of any size alike. Nothing that reaches a terminal carries a control
// character but tab and line end. With --changes, only what changed from one
// code to the next; with --scan, the bytes copied and each code of 8 digits
// (after 0x or not, no word byte around it, escape sequences no neighbours)
// followed by its errors, alike by the default rule and by patterns that
// spell it (one by an empty match, one with the 0x in its group), where no
// escape sequence is involved and no line starts with { (which a JSON-lines
// log's object does: tst_report_writer checks those).
#include "byte_streams.h"
#include "code_pattern.h"
#include "log_scanner.h"
#include "report_writer.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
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

    void decode(const ReportFormatter &formatter, std::string_view input, std::size_t piece, bool changes = false)
    {
        out.clear();
        err.clear();
        ReportWriter writer(formatter, output, messages, changes);
        for (std::size_t at = 0; at < input.size(); at += piece)
            writer.feed(input.substr(at, piece));
        writer.endStream();
        outcome = writer.finish();
    }

    void scan(const ReportFormatter &formatter, std::string_view input, std::size_t piece, bool changes,
        const CodePattern *pattern)
    {
        out.clear();
        err.clear();
        LogScanner scanner(formatter, output, messages, changes, pattern);
        for (std::size_t at = 0; at < input.size(); at += piece)
            scanner.feed(input.substr(at, piece));
        scanner.endStream();
        outcome = scanner.finish();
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

std::uint32_t valueOf(std::string_view digits)
{
    std::uint32_t value = 0;
    for (const char c : digits)
        value = value * 16 + std::uint32_t(std::string_view("0123456789abcdef").find(char(c | 0x20)));
    return value;
}

// As a report shows a bit's text: a bit past the texts is defined nowhere, and flagged.
std::string_view shownText(int bit)
{
    return std::size_t(bit) < SHOWN.size() ? std::string_view(SHOWN[std::size_t(bit)]) : "(no text)";
}

// As a log line's entry names a bit: by its text, or by its number.
void appendScanText(std::string &out, int bit)
{
    if (std::size_t(bit) < SHOWN.size() && !shownText(bit).empty()) {
        out += shownText(bit);
        return;
    }
    (out += "bit ") += std::to_string(bit);
    if (std::size_t(bit) >= SHOWN.size())
        out += ": no text";
}

void appendChangeOf(std::string &changes, std::string_view digits, std::uint32_t &previous)
{
    const std::uint32_t value = valueOf(digits);
    if (value == previous)
        return;
    changes.append(8 - digits.size(), '0').append(digits) += '\n';
    for (const char sign : {'+', '-'}) {
        const std::uint32_t bits = sign == '+' ? value & ~previous : previous & ~value;
        for (int bit = 0; bit < 32; ++bit) {
            if ((bits >> bit & 1) == 0)
                continue;
            std::array<char, 16> mask{};
            std::snprintf(mask.data(), mask.size(), "0x%08x", 1U << bit);
            (((changes += sign) += ' ') += std::to_string(bit)) += ' ';
            changes += mask.data();
            if (!shownText(bit).empty())
                (changes += ' ') += shownText(bit);
            changes += '\n';
        }
    }
    previous = value;
}

bool isWordByte(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

// --scan by the rule: the bytes that escape sequences take (ESC, the byte
// after it, and after ESC [ the parameters and the final byte) are no word
// bytes; each maximal run of word bytes that is 8 hex digits, or 0x and 8,
// is a code, followed by its entry.
void scanReference(std::string_view input, bool changes, std::string &out)
{
    out.clear();
    // Bytes, kept from one input to the next: a vector<bool> made for each
    // input took a fifth of a run.
    static std::vector<std::uint8_t> word;
    word.assign(input.size(), 0);
    enum { None, AfterEscape, Sequence } state = None;
    for (std::size_t i = 0; i < input.size(); ++i) {
        const auto c = std::uint8_t(input[i]);
        if (state == AfterEscape) {
            state = c == '[' ? Sequence : None;
            continue;
        }
        if (state == Sequence) {
            if (c >= 0x20 && c <= 0x7E) {
                state = c <= 0x3F ? Sequence : None;
                continue;
            }
            state = None;
        }
        if (c == 0x1B)
            state = AfterEscape;
        else
            word[i] = std::uint8_t(isWordByte(input[i]));
    }
    std::uint32_t previous = 0;
    std::size_t copied = 0;
    for (std::size_t start = 0; start < input.size();) {
        if (!word[start]) {
            ++start;
            continue;
        }
        std::size_t end = start;
        while (end < input.size() && word[end])
            ++end;
        std::string_view run = input.substr(start, end - start);
        if (run.size() == 10 && run[0] == '0' && (run[1] == 'x' || run[1] == 'X'))
            run.remove_prefix(2);
        const bool code = run.size() == 8 && std::all_of(run.begin(), run.end(), isHex);
        start = end;
        if (!code)
            continue;
        const std::uint32_t value = valueOf(run);
        if (changes && value == previous)
            continue;
        out.append(input.substr(copied, end - copied));
        copied = end;
        // Raised before cleared, each lowest bit first; appended in place,
        // as a string for each entry cost a run more than the engine's pass.
        const std::uint32_t raised = changes ? value & ~previous : value;
        const std::uint32_t cleared = changes ? previous & ~value : 0;
        if (!changes)
            out +=
                value == 0 ? " [no active errors" : " [" + std::to_string(std::popcount(value)) + " active: ";
        else
            out += " [";
        bool first = true;
        for (const char sign : {'+', '-'}) {
            const std::uint32_t bits = sign == '+' ? raised : cleared;
            for (int bit = 0; bit < 32; ++bit) {
                if ((bits >> bit & 1) == 0)
                    continue;
                out += first ? "" : "; ";
                first = false;
                if (changes)
                    out += sign;
                appendScanText(out, bit);
            }
        }
        out += ']';
        previous = value;
    }
    out.append(input.substr(copied));
}

struct Expected {
    std::string out;
    std::string changes; // the same codes through --changes
    std::vector<std::size_t> undecodableLines;
    std::vector<std::string_view> plainEchoes; // each undecodable code, when it is short printable ASCII ("" else)
};

// Into expected, kept from one input to the next.
void reference(std::string_view input, Expected &expected)
{
    expected.out.clear();
    expected.changes.clear();
    std::uint32_t previous = 0;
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
            appendChangeOf(expected.changes, line, previous);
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

// AddressSanitizer keeps 256 MB of freed memory from reuse by default: each
// run's allocations then land on fresh pages, and the page faults and the
// fill of new memory took a third of the time. One run frees far less than
// 16 MB, so a use after free within it is still caught.
extern "C" const char *__asan_default_options()
{
    return "quarantine_size_mb=16";
}

namespace {

// What an input's first byte asks for: its bits 4 to 6.
enum class Mode {
    Report,
    OnTerminal,
    Changes,
    ScanByRule,
    ScanByPattern,
    ScanByEmptyMatch,
    ScanByPrefixedGroup,
    ScanByRuleToo
};

const CodePattern *patternFor(Mode mode)
{
    // Each spells the rule; built once, as a run builds its pattern once.
    static std::string why;
    static const std::unique_ptr<CodePattern> pattern =
        CodePattern::compile("(?<![A-Za-z0-9_])(?:0[xX])?([0-9A-Fa-f]{8})(?![A-Za-z0-9_])", why);
    // The same as an empty match: each code must be told once all the same.
    static const std::unique_ptr<CodePattern> emptyMatch =
        CodePattern::compile("(?<![A-Za-z0-9_])(?=(?:0[xX])?([0-9A-Fa-f]{8})(?![A-Za-z0-9_]))", why);
    // The same with the 0x inside the group: the code is the digits after it.
    static const std::unique_ptr<CodePattern> prefixedGroup =
        CodePattern::compile("(?<![A-Za-z0-9_])((?:0[xX])?[0-9A-Fa-f]{8})(?![A-Za-z0-9_])", why);
    switch (mode) {
    case Mode::ScanByPattern: return pattern.get();
    case Mode::ScanByEmptyMatch: return emptyMatch.get();
    case Mode::ScanByPrefixedGroup: return prefixedGroup.get();
    default: return nullptr;
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // A pattern that failed to compile would make each scan by it vacuous.
    check(patternFor(Mode::ScanByPattern) && patternFor(Mode::ScanByEmptyMatch)
        && patternFor(Mode::ScanByPrefixedGroup));
    return 0;
}

// The first byte picks one way of running the engine and how the rest is fed
// (whole, or in pieces of 1 to 16 bytes); each input runs that one way alone.
// Every way on every input took four times as long a run, and the fuzzer
// mutates the first byte as readily as any other, so each way still meets
// every input.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::size_t piece = data[0] < 128 ? std::size_t(-1) : 1 + data[0] % 16;
    const auto mode = Mode(data[0] >> 4 & 7);
    const std::string_view input =
        expanded(std::string_view(reinterpret_cast<const char *>(data + 1), size - 1));

    // Built once: a run builds them once too.
    static const ReportFormatter plainFormat(TEXTS, plainOutput(), false);
    static const ReportFormatter terminalFormat(TEXTS, plainOutput(), true);
    static Run run;
    static Expected expected;
    static std::string scanned;

    switch (mode) {
    case Mode::Report:
        // Off a terminal: the reference's reports and messages.
        run.decode(plainFormat, input, piece);
        reference(input, expected);
        check(run.out == expected.out);
        checkMessages(run.err, expected);
        break;
    case Mode::OnTerminal:
        // On a terminal, nothing raw.
        run.decode(terminalFormat, input, piece);
        reference(input, expected);
        check(showsNoControls(run.out) && showsNoControls(run.err));
        break;
    case Mode::Changes:
        // Only what changed.
        run.decode(plainFormat, input, piece, true);
        reference(input, expected);
        check(run.out == expected.changes);
        checkMessages(run.err, expected);
        break;
    default: {
        // A log's lines, by the rule or by a pattern that spells it.
        const bool changes = (data[0] & 1) != 0;
        const CodePattern *pattern = patternFor(mode);
        // A line that starts with { may be a JSON object, annotated by a key:
        // the reference knows lines of text alone. A pattern reads escape
        // sequences as any other bytes: the rule alone knows them.
        const bool jsonLike = input.starts_with('{') || input.find("\n{") != std::string_view::npos
            || input.find("\r{") != std::string_view::npos;
        if (pattern && (jsonLike || input.find('\x1B') != std::string_view::npos))
            return 0;
        run.scan(plainFormat, input, piece, changes, pattern);
        check(run.err.empty());
        check(pattern || run.outcome == ReportWriter::Outcome::AllDecoded);
        if (jsonLike)
            return 0;
        scanReference(input, changes, scanned);
        check(run.out == scanned);
        return 0;
    }
    }
    check(run.outcome
        == (expected.undecodableLines.empty() ? ReportWriter::Outcome::AllDecoded
                                              : ReportWriter::Outcome::SomeUndecodable));
    return 0;
}
