#pragma once

#include "byte_streams.h"
#include "error_report.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

// How one output format of the terminal mode words each thing it prints: a
// code's report, input that cannot be read, an encoded code, a change between
// codes and the codes found in a log line. Each format lives in a file of its
// own and is chosen once, by its row in the option table.
class OutputFormat {
public:
    virtual ~OutputFormat() = default;

    // A decoded code's report (--decode).
    [[nodiscard]] virtual const ReportShape &report() const = 0;
    // Its own escaping already keeps a terminal safe.
    [[nodiscard]] bool escapesControls() const { return report().escapesControls; }

    // A code or bit that cannot be read, with the decoder's message; line 0
    // for an argument.
    virtual void writeFailure(OutputStream &output, MessageStream &messages, std::size_t line,
        std::string_view input, std::string_view message) const = 0;

    // The code in which some bits are set (--encode).
    virtual void writeEncoded(OutputStream &output, std::uint32_t code) const = 0;

    // --changes: an error raised or cleared since the code before, and a code
    // with its changes (entries as these two functions built them).
    [[nodiscard]] virtual std::string raisedEntry(const ActiveError &error) const = 0;
    [[nodiscard]] virtual std::string clearedEntry(const ActiveError &error) const = 0;
    virtual void writeChange(OutputStream &output, std::size_t line, std::string_view digits,
        std::span<const std::string_view> raised, std::span<const std::string_view> cleared) const = 0;

    // --scan. A code found in a log line is told by an entry: its active
    // errors, or its changes, or why it cannot be decoded; the entries of
    // errors come from the functions above for changes, and this one:
    [[nodiscard]] virtual std::string scanActiveEntry(const ActiveError &error) const = 0;
    // Whether the line is copied with each code's entry right after it; else
    // the line and its entries are written together once the line ends.
    [[nodiscard]] virtual bool scansInLine() const = 0;
    // column: of the code's first digit in its line, from 1.
    virtual void appendScanActive(std::string &out, std::size_t column, std::string_view digits,
        std::span<const std::string_view> active) const = 0;
    virtual void appendScanChange(std::string &out, std::size_t column, std::string_view digits,
        std::span<const std::string_view> raised, std::span<const std::string_view> cleared) const = 0;
    // False when the failure is no entry but a message of its own.
    virtual bool appendScanFailure(std::string &out, std::size_t column, std::string_view input,
        std::string_view message) const = 0;
    // A line with at least one entry, where entries are not in the line;
    // file: the named input it came from, or empty.
    virtual void writeScanLine(OutputStream &output, std::string_view file, std::size_t line, std::string_view text,
        std::string_view entries) const = 0;
};

[[nodiscard]] const OutputFormat &plainOutput();
[[nodiscard]] const OutputFormat &jsonOutput();
