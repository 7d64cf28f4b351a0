#pragma once

#include "code_pattern.h"
#include "log_time.h"

#include <array>
#include <chrono>
#include <cstddef>
#include <optional>
#include <string_view>

// The time a log line was written, read from the line:
//
//     TimeReader reader(reference);        // or TimeReader(reference, &pattern)
//     std::optional<LogTime> time = reader.read(line);
//
// At the start of the line (after blanks), one of:
// - RFC 3339 / ISO 8601: 2026-12-17T21:43:09.123+01:00, a blank for the T,
//   Z or an offset of +01:00, +0100 or +01, or none (a wall clock); this is
//   also journalctl's short-iso and short-iso-precise (2026-12-17T21:43:09+0100);
// - syslog's and journalctl's short forms: Dec 17 21:43:09, the day padded
//   with a blank or not, with a fraction (short-precise) or not. These have
//   no year: the first one takes the year of reference (the log's last
//   change, or now) or, where that would put it more than a day after
//   reference, the year before; from then on the year goes up by one
//   whenever the month goes back (December, then January).
// With a pattern (--time-pattern), its first group anywhere in the line
// holds the time, in one of those forms or as seconds since 1970 (UTC, a
// fraction allowed).
class TimeReader {
public:
    explicit TimeReader(
        std::chrono::system_clock::time_point reference, const CodePattern *pattern = nullptr);

    // The line's time, or none.
    [[nodiscard]] std::optional<LogTime> read(std::string_view line);
    // A stamp alone (what a pattern's group holds), whole.
    [[nodiscard]] std::optional<LogTime> readStamp(std::string_view text);

private:
    // A form at the start of text, and where it ends.
    std::optional<LogTime> readIso(std::string_view text, std::size_t &end) const;
    std::optional<LogTime> readSyslog(std::string_view text, std::size_t &end);
    std::optional<LogTime> readEpoch(std::string_view text, std::size_t &end) const;
    // The day of an ISO stamp's date (its first 10 bytes), or none.
    std::optional<std::chrono::sys_days> dayOf(std::string_view text) const;

    const CodePattern *pattern_;
    int referenceYear_;
    std::chrono::sys_time<std::chrono::milliseconds> reference_;
    int year_ = 0; // the year syslog stamps are in; 0 before the first
    unsigned lastMonth_ = 0;
    // The last ISO date read and its day: a log's stamps share a date all day.
    mutable std::array<char, 10> lastDate_{};
    mutable std::chrono::sys_days lastDay_{};
    mutable bool hasLastDate_ = false;
};
