/*
 * Makes LogTimes from a line number or from a moment with an optional offset, and writes a timed
 * one as RFC 3339 text. A line-only time writes nothing.
 */
#include "log_time.h"

#include "digits.h"

#include <algorithm>
#include <array>

LogTime LogTime::atLine(std::uint64_t line)
{
    LogTime time;
    time.value_ = std::int64_t(line);
    return time;
}

LogTime LogTime::at(Moment moment, std::optional<std::chrono::minutes> offset, bool millis)
{
    LogTime time;
    time.value_ = moment.time_since_epoch().count();
    // A zone's offset: far inside 32 bits of minutes.
    time.hasOffset_ = offset.has_value();
    time.offsetMinutes_ = offset ? std::int32_t(offset->count()) : 0;
    time.hasTime_ = true;
    time.millis_ = millis;
    return time;
}

LogTime LogTime::fromSystemClock(std::chrono::system_clock::time_point seen, std::chrono::minutes offset)
{
    // Flooring truncates, so a reading of 9.9996 s is kept as 9.999 s and never rounded up into
    // the next second.
    return at(std::chrono::floor<std::chrono::milliseconds>(seen), offset, true);
}


std::string LogTime::text() const
{
    std::string text;
    appendText(text);
    return text;
}

void LogTime::appendText(std::string &out) const
{
    using namespace std::chrono;
    if (!hasTime_)
        return;
    // The wall clock of the offset: the moment moved by it. Built in a
    // buffer and appended once: a history may tell a time for every episode.
    const Moment wall = moment() + offset().value_or(minutes(0));
    // floor rounds to the earlier day even before the epoch, so sinceMidnight is never negative. A
    // wall time of -500 ms gives the day before and 86399500, which prints as 23:59:59.500.
    const sys_days day = floor<days>(wall);
    const year_month_day date(day);
    const auto sinceMidnight = unsigned((wall - day).count());
    const int year = int(date.year());
    // The longest text, "YYYY-MM-DDTHH:MM:SS.mmm+HH:MM", is 29 bytes.
    std::array<char, 32> text{};
    char *at = text.data();
    if (year < 0 || year > 9999) {
        // Clamping keeps the year within the four digits that putFour requires.
        at = Digits::putFour(at, year < 0 ? 0 : 9999); // beyond RFC 3339: never from a stamp read
    } else {
        at = Digits::putFour(at, unsigned(year));
    }
    *at++ = '-';
    at = Digits::putTwo(at, unsigned(date.month()));
    *at++ = '-';
    at = Digits::putTwo(at, unsigned(date.day()));
    *at++ = 'T';
    // For 45789123 ms this gives 12, then 43 (763 % 60), then 9 (45789 % 60), and 123 below:
    // "12:43:09.123".
    at = Digits::putTwo(at, sinceMidnight / 3600000);
    *at++ = ':';
    at = Digits::putTwo(at, sinceMidnight / 60000 % 60);
    *at++ = ':';
    at = Digits::putTwo(at, sinceMidnight / 1000 % 60);
    if (millis_) {
        *at++ = '.';
        at = Digits::putThree(at, sinceMidnight % 1000);
    }
    if (hasOffset_) {
        const auto total = offsetMinutes_;
        const auto magnitude = unsigned(total < 0 ? -total : total);
        *at++ = total < 0 ? '-' : '+';
        // The % 100 keeps putTwo's input below 100. An offset of -330 minutes prints "-05:30".
        at = Digits::putTwo(at, magnitude / 60 % 100);
        *at++ = ':';
        at = Digits::putTwo(at, magnitude % 60);
    }
    out.append(text.data(), std::size_t(at - text.data()));
}
