#include "log_time.h"

#include <cstdio>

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

std::string LogTime::text() const
{
    using namespace std::chrono;
    if (!hasTime_)
        return {};
    // The wall clock of the offset: the moment moved by it.
    const Moment wall = moment_ + offset_.value_or(minutes(0));
    const sys_days day = floor<days>(wall);
    const year_month_day date(day);
    const hh_mm_ss<milliseconds> clock(wall - day);
    char text[48];
    int length = std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02d", int(date.year()),
        unsigned(date.month()), unsigned(date.day()), int(clock.hours().count()),
        int(clock.minutes().count()), int(clock.seconds().count()));
    if (millis_)
        length += std::snprintf(
            text + length, sizeof text - std::size_t(length), ".%03d", int(clock.subseconds().count()));
    if (offset_) {
        const auto total = offset_->count();
        const auto magnitude = total < 0 ? -total : total;
        std::snprintf(text + length, sizeof text - std::size_t(length), "%c%02d:%02d", total < 0 ? '-' : '+',
            int(magnitude / 60), int(magnitude % 60));
    }
    return text;
}

LogDuration LogDuration::between(const LogTime &from, const LogTime &to)
{
    LogDuration duration;
    if (from.hasTime() && to.hasTime()) {
        duration.kind = Kind::Milliseconds;
        duration.amount = std::max<std::int64_t>(0, (to.moment() - from.moment()).count());
        duration.showsMillis = from.showsMillis() || to.showsMillis();
    } else if (!from.hasTime() && !to.hasTime()) {
        duration.kind = Kind::Lines;
        duration.amount = to.line() > from.line() ? std::int64_t(to.line() - from.line()) : 0;
    } else {
        duration.kind = Kind::Unknown;
    }
    return duration;
}

LogDuration &LogDuration::operator+=(const LogDuration &other)
{
    if (kind != other.kind) {
        kind = Kind::Unknown;
        amount = 0;
        return *this;
    }
    amount += other.amount;
    showsMillis = showsMillis || other.showsMillis;
    return *this;
}

bool LogDuration::longerThan(const LogDuration &other) const
{
    if (other.kind == Kind::Unknown)
        return kind != Kind::Unknown;
    return kind == other.kind && amount > other.amount;
}
