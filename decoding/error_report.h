#pragma once

#include "error_definitions.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What is known about one code: its digits, and either its active errors or
// why it cannot be decoded. Built once, then formatted for each reader (the
// terminal, JSON, the clipboard, a screen reader), so that they never disagree.
struct ActiveError {
    int bit = 0;
    std::uint32_t mask = 0;
    // As a cell shows it: UTF-8, mnemonic marks removed; nothing when no
    // line or row defines the bit.
    std::optional<std::string> text;
    // What an error table adds; empty where it has nothing.
    std::string severity;
    std::string cause;
    std::string remedy;
    friend bool operator==(const ActiveError &, const ActiveError &) = default;
};

struct ErrorReport {
    std::string input;       // the text given, as bytes
    std::string code;        // 8 digits as shown, blanks as '0'; empty when undecodable
    std::uint32_t value = 0; // the code's value; 0 when undecodable
    // Why it cannot be decoded, in a front end's words, which the formats
    // print; the core leaves it to them.
    std::optional<std::string> failure;
    std::vector<ActiveError> active; // ascending bit order
    [[nodiscard]] bool decoded() const { return !code.empty(); }
};

// The report of the code entry field's text, whose blanks read as 0.
// definitions: a texts file's (definitionsFromLines) or a table's; a bit
// they do not define has no text. One form only, so that `{}` (nothing
// defined) names one overload.
[[nodiscard]] ErrorReport makeErrorReport(std::string_view fieldText, const ErrorDefinitions &definitions);

// Bit's entry, with its cell's text as a cell shows it.
[[nodiscard]] ActiveError activeError(int bit, const ErrorDefinitions &definitions);

// "0x" and 8 lower-case hexadecimal digits.
[[nodiscard]] std::string maskText(std::uint32_t mask);

// The code, then one line per active error ("<bit> 0x<mask> <text>", the
// text "(no text)" when none defines the bit, then indented "severity:",
// "cause:" and "remedy:" lines for those a table gives) or "No active
// errors"; for an undecodable code, the input and its failure.
[[nodiscard]] std::string formatPlainReport(const ErrorReport &report);

// One JSON object, without a line end.
[[nodiscard]] std::string formatJsonReport(const ErrorReport &report);

// A JSON string of UTF-8 text, C1 controls escaped too.
void appendJsonString(std::string &out, std::string_view utf8);

// The pieces of both formats that stand for one active error: plain lines
// with their line ends, and a JSON object ("text" null for no text;
// "severity", "cause" and "remedy" only where given).
[[nodiscard]] std::string formatPlainActiveLine(const ActiveError &error);
[[nodiscard]] std::string formatJsonActive(const ActiveError &error);

// A decoded code's report in one format, spelled once here for the
// formatters above and for the terminal mode's tables built from them:
// beforeCode, the 8 digits, afterCode, then each active error (joined by
// betweenErrors) or none, then end; a stream adds lineEnd after each report.
struct ReportShape {
    std::string_view beforeCode;
    std::string_view afterCode;
    std::string (*active)(const ActiveError &error);
    std::string_view betweenErrors;
    std::string_view none;
    std::string_view end;
    std::string_view lineEnd;
    bool escapesControls; // its own escaping already keeps a terminal safe
};
inline constexpr ReportShape PLAIN_REPORT{
    "", "\n", formatPlainActiveLine, "", "No active errors\n", "", "", false};
inline constexpr ReportShape JSON_REPORT{
    R"({"code":")", R"(","active":[)", formatJsonActive, ",", "", "]}", "\n", true};

// A code made from its set bits (--encode): its 8 digits and a line end, or
// one JSON object {"bits":[...],"code":"..."} without one; bits ascending.
[[nodiscard]] std::string formatPlainEncoded(std::uint32_t code);
[[nodiscard]] std::string formatJsonEncoded(std::uint32_t code);
