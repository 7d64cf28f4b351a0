#pragma once

#include <array>
#include <cstring>

// Numbers put as text two digits at a time: a history writes a time and a
// duration for nearly every line it prints.
namespace Digits {

inline constexpr std::array<char, 200> PAIRS = [] {
    std::array<char, 200> pairs{};
    for (unsigned i = 0; i < 100; ++i) {
        pairs[2 * i] = char('0' + i / 10);
        pairs[2 * i + 1] = char('0' + i % 10);
    }
    return pairs;
}();

// value, below 100, as two digits at at; returns their end.
inline char *putTwo(char *at, unsigned value)
{
    std::memcpy(at, &PAIRS[2 * value], 2);
    return at + 2;
}

// value, below 1000, as three digits at at; returns their end.
inline char *putThree(char *at, unsigned value)
{
    *at++ = char('0' + value / 100);
    return putTwo(at, value % 100);
}

// value, below 10000, as four digits at at; returns their end.
inline char *putFour(char *at, unsigned value)
{
    return putTwo(putTwo(at, value / 100), value % 100);
}

} // namespace Digits
