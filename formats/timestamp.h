#pragma once

#include <chrono>
#include <string>

// A moment as RFC 3339 writes it, in the local time of the machine with its
// offset and milliseconds: 2026-12-17T21:43:09.123+01:00.
void appendTimestamp(std::string &out, std::chrono::system_clock::time_point time);

// The local time's offset from UTC at that moment.
[[nodiscard]] std::chrono::minutes localOffsetAt(std::chrono::system_clock::time_point time);
