#pragma once

#include "byte_streams.h"
#include "error_code_decoder.h"
#include "error_report.h"
#include "output_format.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// Writes a decoded code's report in one format, as fast as a stream of codes
// needs: the part of a report that each value of each of the code's four
// bytes gives is built once, so that a code costs at most four appends
// however many bits it has. Each error's entries for changes and for a log
// line's codes are built once too, each the first time it is needed.
class ReportFormatter {
public:
    // terminalSafe: plain reports show control characters in texts escaped.
    ReportFormatter(const ErrorDefinitions &definitions, const OutputFormat &format, bool terminalSafe);
    // A texts file's lines.
    ReportFormatter(const std::vector<std::string> &cellTexts, const OutputFormat &format, bool terminalSafe);

    [[nodiscard]] const OutputFormat &format() const { return format_; }
    // A bit's entry as this output shows it (terminal-safe where asked).
    [[nodiscard]] const ActiveError &error(int bit) const { return errors_[std::size_t(bit)]; }
    // code: the 1 to 8 digits as given; value: theirs.
    void write(OutputStream &output, std::string_view code, std::uint32_t value) const;
    // The errors raised and cleared from previous to value; line 0 for an argument.
    void writeChange(OutputStream &output, std::size_t line, std::string_view code, std::uint32_t value,
        std::uint32_t previous) const;
    // --watch: the same, the code's digits in upper case, stamped with time.
    // unit: the device's name (--unit-pattern), or empty.
    void writeTimedChange(OutputStream &output, std::string_view unit, std::string_view time,
        std::uint32_t value, std::uint32_t previous) const;
    // A log line's code, at column, with its active errors or its changes.
    void appendScanActive(std::string &out, std::size_t column, std::string_view code, std::uint32_t value) const;
    void appendScanChange(std::string &out, std::size_t column, std::string_view code, std::uint32_t value,
        std::uint32_t previous) const;

private:
    static constexpr std::size_t BYTE_VALUES = 256;
    // The size of a byte's 8 errors above which it is written bit by bit.
    static constexpr std::size_t MAX_BYTE_PARTS_SOURCE = std::size_t{16} * 1024;
    // What stands for one bit's error: its part of a report, its entries for
    // a change, and its entry in a log line's code.
    enum Entry : std::size_t { Part, Raised, Cleared, ScanActive, ENTRY_KINDS };
    // The errors raised and cleared between two codes.
    struct Changes {
        std::array<std::string_view, ERROR_FLAG_COUNT> raised;
        std::array<std::string_view, ERROR_FLAG_COUNT> cleared;
        std::size_t raisedCount = 0;
        std::size_t clearedCount = 0;
    };

    // Built the first time a code needs it: one code from the command line
    // needs a few of the 128, and a stream soon has those it meets.
    [[nodiscard]] const std::string &entry(Entry kind, std::size_t bit) const
    {
        if ((built_[kind] >> bit & 1) == 0) [[unlikely]]
            build(kind, bit);
        return entries_[kind][bit];
    }
    void build(Entry kind, std::size_t bit) const;
    // The entries of the bits set in bits, lowest first; their count.
    std::size_t entriesOf(std::uint32_t bits, Entry kind, std::array<std::string_view, ERROR_FLAG_COUNT> &found) const;
    [[nodiscard]] Changes changes(std::uint32_t value, std::uint32_t previous, Entry raised, Entry cleared) const;
    // A byte's value's part: its set bits' parts, joined; never empty once built.
    [[nodiscard]] const std::string &bytePart(std::size_t byte, std::size_t bits) const;
    // Whether byte parts are kept from now on.
    bool keepsByteParts() const;
    // Where a byte's part is not kept: each set bit's part.
    void writeBitByBit(OutputStream &output, std::size_t byte, std::size_t bits) const;

    const OutputFormat &format_;
    const ReportShape &shape_;
    std::array<ActiveError, ERROR_FLAG_COUNT> errors_; // as the output shows them
    mutable std::array<std::array<std::string, ERROR_FLAG_COUNT>, ENTRY_KINDS> entries_;
    mutable std::array<std::uint32_t, ENTRY_KINDS> built_{}; // a bit each
    // Made for a second code: one code is written as quickly bit by bit.
    using ByteParts = std::array<std::array<std::string, BYTE_VALUES>, 4>;
    mutable std::unique_ptr<ByteParts> byteParts_;
    mutable bool wroteACode_ = false;
    mutable std::string change_; // kept from one change to the next
    std::array<bool, 4> byBit_{};
};
