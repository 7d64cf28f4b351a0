/*
 * Builds a LogTime from a stamp at fixed byte positions in one of three layouts: ISO dates, syslog
 * month-day stamps and seconds since 1970. With a pattern, read takes the pattern's first group
 * and passes it to readStamp, which tries each layout in turn and accepts a stamp only if it fills
 * the whole group. Without a pattern, read skips leading blanks and tabs and then tries ISO, then
 * syslog. Syslog stamps carry no year, so readSyslog keeps year_ and lastMonth_ across calls, and
 * lines must arrive in log order. readIso keeps the last date's bytes so that a repeated date is
 * not parsed again.
 */
#include "time_reader.h"

#include <array>
#include <cstring>

namespace {

using namespace std::chrono;

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// count digits at text[at], as a number; none if they are not all digits.
std::optional<int> digits(std::string_view text, std::size_t at, std::size_t count)
{
    // Bounds are checked here, unlike in fixedDigits, so a short text gives none rather than part
    // of a number.
    if (at + count > text.size())
        return std::nullopt;
    int value = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        if (!isDigit(text[i]))
            return std::nullopt;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

// As digits(), where text is known to hold them: -1 for no number. A log
// may hold a stamp on every line.
int fixedDigits(std::string_view text, std::size_t at, std::size_t count)
{
    int value = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        // A byte below '0' wraps to a large unsigned value, so this one test rejects both sides: '
        // ' minus '0' is -16, far above 9. Callers must already know that at+count bytes exist.
        const auto digit = unsigned(text[i] - '0');
        if (digit > 9)
            return -1;
        value = value * 10 + int(digit);
    }
    return value;
}

// A fraction of a second at text[at] (after '.' or ','), in milliseconds;
// end moves past it.
std::optional<int> fraction(std::string_view text, std::size_t &end)
{
    if (end >= text.size() || (text[end] != '.' && text[end] != ',') || end + 1 >= text.size()
        || !isDigit(text[end + 1]))
        return std::nullopt;
    ++end;
    int millis = 0;
    std::size_t places = 0;
    for (; end < text.size() && isDigit(text[end]); ++end) {
        // Only the first three digits count: ".123456" gives 123.
        if (places++ < 3)
            millis = millis * 10 + (text[end] - '0');
    }
    // Shorter fractions are scaled up: ".5" gives 500 and ".05" gives 50.
    for (; places < 3; ++places)
        millis *= 10;
    return millis;
}

// The day of a date's parts; none where they make no date.
std::optional<sys_days> dateOf(int year, int month, int day)
{
    const year_month_day date{
        std::chrono::year(year), std::chrono::month(unsigned(month)), std::chrono::day(unsigned(day))};
    if (!date.ok())
        return std::nullopt;
    return sys_days(date);
}

// A moment from a wall clock's parts; none where they make no date or time.
std::optional<sys_time<milliseconds>> momentOf(
    std::optional<sys_days> date, int hour, int minute, int second, int millis)
{
    // Every caller reads these parts as unsigned digits, so they are never negative. A second of
    // 60 passes this check and is then clamped.
    if (!date || hour > 23 || minute > 59 || second > 60)
        return std::nullopt;
    // A leap second is told as the last second of its minute.
    second = std::min(second, 59);
    return *date + hours(hour) + minutes(minute) + seconds(second) + milliseconds(millis);
}

constexpr std::array<std::string_view, 12> MONTHS = {
    "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// A stamp must not run into more digits, so "21:43:091" is rejected instead of being read as
// 21:43:09.
bool endsStamp(std::string_view text, std::size_t end)
{
    return end >= text.size() || !isDigit(text[end]);
}

} // namespace

// referenceYear_ is the calendar year of the reference's UTC day. reference_ is cut to
// milliseconds so that readSyslog can compare it with its moments.
TimeReader::TimeReader(system_clock::time_point reference, const CodePattern *pattern)
    : pattern_(pattern),
      referenceYear_(int(year_month_day(floor<days>(reference)).year())),
      reference_(floor<milliseconds>(reference))
{
}

std::optional<LogTime> TimeReader::read(std::string_view line)
{
    if (pattern_ != nullptr) {
        std::optional<std::string_view> group;
        pattern_->forEachCode(line, [&](std::size_t at, std::size_t length) {
            if (!group)
                group = line.substr(at, length);
        });
        return group ? readStamp(*group) : std::nullopt;
    }
    std::size_t start = 0;
    while (start < line.size() && (line[start] == ' ' || line[start] == '\t'))
        ++start;
    if (start == line.size())
        return std::nullopt;
    line.remove_prefix(start);
    std::size_t end = 0;
    if (std::optional<LogTime> time = readIso(line, end))
        return time;
    return readSyslog(line, end);
}

std::optional<LogTime> TimeReader::readStamp(std::string_view text)
{
    std::size_t end = 0;
    std::optional<LogTime> time = readIso(text, end);
    if (!time)
        time = readSyslog(text, end);
    if (!time)
        time = readEpoch(text, end);
    // Text left after a recognised stamp, such as a zone name, makes the whole group fail.
    return time && end == text.size() ? time : std::nullopt;
}

std::optional<LogTime> TimeReader::readIso(std::string_view text, std::size_t &end) const
{
    // YYYY-MM-DD[T ]hh:mm[:ss[.f]][Z|+hh[:mm]|+hhmm]
    if (text.size() < 16 || text[4] != '-' || text[7] != '-'
        || (text[10] != 'T' && text[10] != 't' && text[10] != ' ') || text[13] != ':')
        return std::nullopt;
    // The size check above keeps these offsets, and the ten date bytes that dayOf reads, inside
    // text.
    const int hour = fixedDigits(text, 11, 2);
    const int minute = fixedDigits(text, 14, 2);
    if (hour < 0 || minute < 0)
        return std::nullopt;
    end = 16;
    int second = 0;
    if (end < text.size() && text[end] == ':') {
        const auto read = digits(text, end + 1, 2);
        if (!read)
            return std::nullopt;
        second = *read;
        end += 3;
    }
    const std::optional<int> millis = fraction(text, end);
    std::optional<minutes> offset;
    if (end < text.size() && (text[end] == 'Z' || text[end] == 'z')) {
        offset = minutes(0);
        ++end;
    } else if (end < text.size() && (text[end] == '+' || text[end] == '-')) {
        // +hh, +hhmm or +hh:mm; anything else after a sign is no offset.
        const int sign = text[end] == '-' ? -1 : 1;
        const auto offsetHours = digits(text, end + 1, 2);
        std::size_t after = end + 3;
        // Starting at zero makes a bare +hh valid when no minutes follow it.
        std::optional<int> offsetMinutes = 0;
        if (after < text.size() && text[after] == ':') {
            offsetMinutes = digits(text, after + 1, 2);
            after += 3;
        } else if (const auto read = digits(text, after, 2)) {
            // Four digits in a row are +hhmm: +0530 gives 5 × 60 + 30 = 330 minutes.
            offsetMinutes = read;
            after += 2;
        }
        // On a bad offset, end stays on the sign, which endsStamp accepts, so the stamp is read as
        // a wall clock. readStamp still rejects it because it is not whole.
        if (offsetHours && offsetMinutes && *offsetHours <= 23 && *offsetMinutes <= 59
            && endsStamp(text, after)) {
            offset = minutes(sign * (*offsetHours * 60 + *offsetMinutes));
            end = after;
        }
    }
    if (!endsStamp(text, end))
        return std::nullopt;
    const auto wall = momentOf(dayOf(text), hour, minute, second, millis.value_or(0));
    if (!wall)
        return std::nullopt;
    // Subtracting the offset gives UTC: 21:43 at +01:00 is stored as 20:43. A stamp with no zone
    // has nothing subtracted and passes an empty offset.
    return LogTime::at(*wall - offset.value_or(minutes(0)), offset, millis.has_value());
}

std::optional<sys_days> TimeReader::dayOf(std::string_view text) const
{
    // The flag keeps the comparison off until a valid date has been stored. Only valid dates are
    // stored, so a bad date is parsed again each time.
    if (hasLastDate_ && std::memcmp(text.data(), lastDate_.data(), lastDate_.size()) == 0)
        return lastDay_;
    const int year = fixedDigits(text, 0, 4);
    const int month = fixedDigits(text, 5, 2);
    const int day = fixedDigits(text, 8, 2);
    const std::optional<sys_days> date =
        year < 0 || month < 0 || day < 0 ? std::nullopt : dateOf(year, month, day);
    if (!date)
        return std::nullopt;
    std::memcpy(lastDate_.data(), text.data(), lastDate_.size());
    lastDay_ = *date;
    hasLastDate_ = true;
    return lastDay_;
}

std::optional<LogTime> TimeReader::readSyslog(std::string_view text, std::size_t &end)
{
    // Mmm dd hh:mm:ss[.f], the day padded with a blank or a zero.
    if (text.size() < 15 || text[3] != ' ')
        return std::nullopt;
    unsigned month = 0;
    while (month < MONTHS.size() && text.substr(0, 3) != MONTHS[month])
        ++month;
    if (month == MONTHS.size())
        return std::nullopt;
    ++month;
    // A blank-padded " 7" is one digit at byte 5, while "07" is two digits at byte 4.
    const std::optional<int> day = text[4] == ' ' ? digits(text, 5, 1) : digits(text, 4, 2);
    const auto hour = digits(text, 7, 2);
    const auto minute = digits(text, 10, 2);
    const auto second = digits(text, 13, 2);
    if (!day || !hour || !minute || !second || text[6] != ' ' || text[9] != ':' || text[12] != ':')
        return std::nullopt;
    end = 15;
    const std::optional<int> millis = fraction(text, end);
    if (!endsStamp(text, end))
        return std::nullopt;
    int year = year_;
    // Only the first stamp sets the year. With a reference in early January, a December stamp
    // would fall more than a day after the reference, so it takes the year before.
    if (year == 0) {
        year = referenceYear_;
        const auto first = momentOf(dateOf(year, int(month), *day), *hour, *minute, *second, 0);
        if (first && *first > reference_ + days(1))
            --year;
    } else if (month < lastMonth_) {
        // Any month lower than the previous one starts a new year, so December followed by January
        // moves the year up by one.
        ++year;
    }
    const auto wall = momentOf(dateOf(year, int(month), *day), *hour, *minute, *second, millis.value_or(0));
    if (!wall)
        return std::nullopt;
    // The year and month change only for a stamp that was read, so a rejected line leaves them as
    // they were.
    year_ = year;
    lastMonth_ = month;
    return LogTime::at(*wall, std::nullopt, millis.has_value());
}

std::optional<LogTime> TimeReader::readEpoch(std::string_view text, std::size_t &end) const
{
    std::int64_t secondsSinceEpoch = 0;
    end = 0;
    // At most 12 digits are read, which stays far inside 64 bits even in milliseconds. A 13th
    // digit is left unread, so readStamp rejects the text.
    for (; end < text.size() && isDigit(text[end]) && end < 12; ++end)
        secondsSinceEpoch = secondsSinceEpoch * 10 + (text[end] - '0');
    if (end == 0)
        return std::nullopt;
    const std::optional<int> millis = fraction(text, end);
    const sys_time<milliseconds> moment{seconds(secondsSinceEpoch) + milliseconds(millis.value_or(0))};
    return LogTime::at(moment, minutes(0), millis.has_value());
}
