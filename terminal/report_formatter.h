#pragma once

#include "byte_streams.h"
#include "error_code_decoder.h"
#include "error_report.h"
#include "output_format.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Writes a decoded code's report in one format, as fast as a stream of codes
// needs: the part of a report that each value of each of the code's four
// bytes gives is built once, so that a code costs at most four appends
// however many bits it has. Each error's entries for changes and for a log
// line's codes are built once too.
class ReportFormatter {
public:
    // terminalSafe: plain reports show control characters in texts escaped.
    ReportFormatter(const ErrorDefinitions &definitions, const OutputFormat &format, bool terminalSafe);
    // A texts file's lines.
    ReportFormatter(const std::vector<std::string> &cellTexts, const OutputFormat &format, bool terminalSafe);

    [[nodiscard]] const OutputFormat &format() const { return format_; }
    // code: the 1 to 8 digits as given; value: theirs.
    void write(OutputStream &output, std::string_view code, std::uint32_t value) const;
    // The errors raised and cleared from previous to value; line 0 for an argument.
    void writeChange(OutputStream &output, std::size_t line, std::string_view code, std::uint32_t value,
        std::uint32_t previous) const;
    // A log line's code, at column, with its active errors or its changes.
    void appendScanActive(std::string &out, std::size_t column, std::string_view code, std::uint32_t value) const;
    void appendScanChange(std::string &out, std::size_t column, std::string_view code, std::uint32_t value,
        std::uint32_t previous) const;

private:
    static constexpr std::size_t BYTE_VALUES = 256;
    // The size of a byte's 8 bit parts above which it is written bit by bit.
    static constexpr std::size_t MAX_BYTE_PARTS_SOURCE = std::size_t{16} * 1024;
    using BitEntries = std::array<std::string, ERROR_FLAG_COUNT>;

    const OutputFormat &format_;
    const ReportShape &shape_;
    BitEntries bitParts_;
    // A byte's value's part: its set bits' parts, joined; never empty once built.
    [[nodiscard]] const std::string &bytePart(std::size_t byte, std::size_t bits) const;
    mutable std::array<std::array<std::string, BYTE_VALUES>, 4> byteParts_;
    std::array<bool, 4> byBit_{};
    BitEntries raised_;
    BitEntries cleared_;
    BitEntries scanActive_;
};
