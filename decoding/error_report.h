#pragma once

#include "error_definitions.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What is known about one code: its digits, and either its active errors or
// why it cannot be decoded. Built once, then worded for each reader (the
// terminal's formats, the clipboard, a screen reader), so that they never
// disagree.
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
