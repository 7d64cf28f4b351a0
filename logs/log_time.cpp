#include "log_time.h"

#include <algorithm>
#include <array>

LogTime LogTime::atLine(std::uint64_t line)
{
    LogTime time;
    time.line_ = line;
    return time;
}

LogTime LogTime::at(Moment moment, std::optional<std::chrono::minutes> offset, bool millis)
{
    LogTime time;
    time.moment_ = moment;
    time.offset_ = offset;
    time.hasTime_ = true;
    time.millis_ = millis;
    return time;
}

LogTime LogTime::fromSystemClock(std::chrono::system_clock::time_point seen, std::chrono::minutes offset)
{
    return at(std::chrono::floor<std::chrono::milliseconds>(seen), offset, true);
}

namespace {

// value's last count digits, with zeros in front, at at; returns their end.
char *putDigits(char *at, unsigned value, int count)
{
    for (int i = count - 1; i >= 0; --i) {
        at[i] = char('0' + value % 10);
        value /= 10;
    }
    return at + count;
}

} // namespace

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
    const Moment wall = moment_ + offset_.value_or(minutes(0));
    const sys_days day = floor<days>(wall);
    const year_month_day date(day);
    const auto sinceMidnight = unsigned((wall - day).count());
    const int year = int(date.year());
    std::array<char, 32> text{};
    char *at = text.data();
    if (year < 0 || year > 9999) {
        at = putDigits(at, year < 0 ? 0 : 9999, 4); // beyond RFC 3339: never from a stamp read
    } else {
        at = putDigits(at, unsigned(year), 4);
    }
    *at++ = '-';
    at = putDigits(at, unsigned(date.month()), 2);
    *at++ = '-';
    at = putDigits(at, unsigned(date.day()), 2);
    *at++ = 'T';
    at = putDigits(at, sinceMidnight / 3600000, 2);
    *at++ = ':';
    at = putDigits(at, sinceMidnight / 60000 % 60, 2);
    *at++ = ':';
    at = putDigits(at, sinceMidnight / 1000 % 60, 2);
    if (millis_) {
        *at++ = '.';
        at = putDigits(at, sinceMidnight % 1000, 3);
    }
    if (offset_) {
        const auto total = offset_->count();
        const auto magnitude = unsigned(total < 0 ? -total : total);
        *at++ = total < 0 ? '-' : '+';
        at = putDigits(at, magnitude / 60, 2);
        *at++ = ':';
        at = putDigits(at, magnitude % 60, 2);
    }
    out.append(text.data(), std::size_t(at - text.data()));
}
