#pragma once

#include "byte_streams.h"
#include "error_report.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

enum class ReportFormat { Plain, Json };

// Writes a decoded code's report in one format, as fast as a stream of codes
// needs: the part of a report that each value of each of the code's four
// bytes gives is built once, so that a code costs at most four appends
// however many bits it has.
class ReportFormatter {
public:
    // terminalSafe: plain reports show control characters in texts escaped.
    ReportFormatter(const ErrorDefinitions &definitions, ReportFormat format, bool terminalSafe);
    // A texts file's lines.
    ReportFormatter(const std::vector<std::string> &cellTexts, ReportFormat format, bool terminalSafe);

    [[nodiscard]] ReportFormat format() const { return format_; }
    // code: the 1 to 8 digits as given; value: theirs.
    void write(OutputStream &output, std::string_view code, std::uint32_t value) const;

private:
    static constexpr std::size_t BYTE_VALUES = 256;
    // The size of a byte's 8 bit parts above which it is written bit by bit.
    static constexpr std::size_t MAX_BYTE_PARTS_SOURCE = std::size_t{16} * 1024;
    ReportFormat format_;
    const ReportShape &shape_;
    std::array<std::string, 32> bitParts_;
    std::array<std::array<std::string, BYTE_VALUES>, 4> byteParts_;
    std::array<bool, 4> byBit_{};
};
