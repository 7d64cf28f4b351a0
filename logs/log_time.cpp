#include "log_time.h"

#include <algorithm>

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

// value's last count digits, with zeros in front.
void appendDigits(std::string &out, unsigned value, int count)
{
    char digits[10];
    for (int i = count - 1; i >= 0; --i) {
        digits[i] = char('0' + value % 10);
        value /= 10;
    }
    out.append(digits, std::size_t(count));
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
    // The wall clock of the offset: the moment moved by it. Written digit by
    // digit: a history may tell a time for every episode.
    const Moment wall = moment_ + offset_.value_or(minutes(0));
    const sys_days day = floor<days>(wall);
    const year_month_day date(day);
    const auto sinceMidnight = unsigned((wall - day).count());
    const int year = int(date.year());
    if (year < 0 || year > 9999) {
        out += year < 0 ? "0000" : "9999"; // beyond RFC 3339: never from a stamp read
    } else {
        appendDigits(out, unsigned(year), 4);
    }
    out += '-';
    appendDigits(out, unsigned(date.month()), 2);
    out += '-';
    appendDigits(out, unsigned(date.day()), 2);
    out += 'T';
    appendDigits(out, sinceMidnight / 3600000, 2);
    out += ':';
    appendDigits(out, sinceMidnight / 60000 % 60, 2);
    out += ':';
    appendDigits(out, sinceMidnight / 1000 % 60, 2);
    if (millis_) {
        out += '.';
        appendDigits(out, sinceMidnight % 1000, 3);
    }
    if (offset_) {
        const auto total = offset_->count();
        const auto magnitude = unsigned(total < 0 ? -total : total);
        out += total < 0 ? '-' : '+';
        appendDigits(out, magnitude / 60, 2);
        out += ':';
        appendDigits(out, magnitude % 60, 2);
    }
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
