#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

// When something was seen: a moment on the clock, or, where a log holds no
// time, only the number of its line. A moment keeps the UTC offset it was
// written or seen with, for printing; a log's stamp without a zone keeps
// none and is told as the log wrote it (its wall clock, taken as UTC for
// durations).
class LogTime {
public:
    using Moment = std::chrono::sys_time<std::chrono::milliseconds>;

    LogTime() = default; // line 0
    [[nodiscard]] static LogTime atLine(std::uint64_t line);
    // offset: none for a wall clock without a zone; millis: whether the
    // source gave a fraction of a second, so that it is shown.
    [[nodiscard]] static LogTime at(
        Moment moment, std::optional<std::chrono::minutes> offset, bool millis = true);
    // A live source's time of seeing, told with the offset given (e.g. the
    // local one), to the millisecond.
    [[nodiscard]] static LogTime fromSystemClock(
        std::chrono::system_clock::time_point seen, std::chrono::minutes offset);

    [[nodiscard]] bool hasTime() const { return hasTime_; }
    [[nodiscard]] std::uint64_t line() const { return hasTime_ ? 0 : std::uint64_t(value_); }
    [[nodiscard]] Moment moment() const
    {
        return Moment(std::chrono::milliseconds(hasTime_ ? value_ : 0));
    }
    [[nodiscard]] std::optional<std::chrono::minutes> offset() const
    {
        if (!hasOffset_)
            return std::nullopt;
        return std::chrono::minutes(offsetMinutes_);
    }
    [[nodiscard]] bool showsMillis() const { return millis_; }

    // RFC 3339 ("2026-12-17T21:43:09.123+01:00"), the fraction where the
    // source had one; without an offset for a wall clock. Empty for a line.
    [[nodiscard]] std::string text() const;
    void appendText(std::string &out) const;

    friend bool operator==(const LogTime &, const LogTime &) = default;

private:
    // Small, as a history copies times for every episode: the moment's
    // milliseconds with a time, else the line.
    std::int64_t value_ = 0;
    std::int32_t offsetMinutes_ = 0;
    bool hasOffset_ = false;
    bool hasTime_ = false;
    bool millis_ = false;
};

// What lies between two LogTimes: milliseconds between moments, lines
// between lines; Unknown between one of each. Never negative: a clock set
// back gives 0.
struct LogDuration {
    enum class Kind : std::uint8_t { Milliseconds, Lines, Unknown };
    Kind kind = Kind::Milliseconds;
    std::int64_t amount = 0;
    bool showsMillis = false; // a fraction of a second was in either time

    [[nodiscard]] static LogDuration between(const LogTime &from, const LogTime &to);
    // Adds, where both are of one kind; else Unknown.
    LogDuration &operator+=(const LogDuration &other);
    [[nodiscard]] bool longerThan(const LogDuration &other) const;
    friend bool operator==(const LogDuration &, const LogDuration &) = default;
};

// Inline: a history works them out for every cleared error.
inline LogDuration LogDuration::between(const LogTime &from, const LogTime &to)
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

inline LogDuration &LogDuration::operator+=(const LogDuration &other)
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

inline bool LogDuration::longerThan(const LogDuration &other) const
{
    if (other.kind == Kind::Unknown)
        return kind != Kind::Unknown;
    return kind == other.kind && amount > other.amount;
}
