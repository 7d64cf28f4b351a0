/*
 * Writes a time point as RFC 3339 text in the machine's local time, with milliseconds and the UTC
 * offset, and also reports that offset alone. Both read the local zone through localtime_r, whose
 * tm_gmtoff gives seconds east of UTC; these are divided down to whole minutes.
 */
#include "timestamp.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <ctime>

void appendTimestamp(std::string &out, std::chrono::system_clock::time_point time)
{
    using namespace std::chrono;
    const auto since = time.time_since_epoch();
    // floor rounds toward the earlier time, so a moment before the epoch still gets milliseconds
    // from 0 to 999.
    const auto wholeSeconds = floor<seconds>(since);
    const long long milliseconds = duration_cast<std::chrono::milliseconds>(since - wholeSeconds).count();
    const std::time_t seconds = std::time_t(wholeSeconds.count());
    // localtime_r (POSIX) and its offset: the standard library's time zones
    // are newer than the compilers this builds with.
    std::tm local{};
    ::localtime_r(&seconds, &local);
    // The offset in minutes, written as ±HH:MM from its absolute value: −330 gives "-05:30".
    const long offset = local.tm_gmtoff / 60;
    std::array<char, 48> text{};
    const int size =
        std::snprintf(text.data(), text.size(), "%04d-%02d-%02dT%02d:%02d:%02d.%03lld%c%02ld:%02ld",
            local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
            milliseconds, offset < 0 ? '-' : '+', std::labs(offset) / 60, std::labs(offset) % 60);
    out.append(text.data(), std::size_t(size));
}

std::chrono::minutes localOffsetAt(std::chrono::system_clock::time_point time)
{
    const std::time_t seconds = std::chrono::system_clock::to_time_t(time);
    std::tm local{};
    ::localtime_r(&seconds, &local);
    return std::chrono::minutes(local.tm_gmtoff / 60);
}
