#pragma once

#include <chrono>
#include <optional>

// How a source is read, as the command line gave it.
struct SourceSettings {
    int baud = 9600; // a serial port or Modbus RTU
    int unit = 1;    // Modbus
    int firstRegister = 0;
    bool inputRegisters = false;
    bool lowWordFirst = false;
    std::chrono::milliseconds interval{1000};
    // None: never for a line source, three intervals for Modbus.
    std::optional<std::chrono::milliseconds> stale;
};
