#pragma once

#include <optional>
#include <string>
#include <string_view>

// What a SOURCE argument names: "-", tcp:HOST:PORT, modbus-tcp:HOST[:PORT],
// modbus-rtu:DEVICE, or a path (a file, or a serial port: a character device
// or a path in /dev). An IPv6 host is written in brackets: tcp:[::1]:4001.
struct SourceAddress {
    enum class Kind { StandardInput, Path, Tcp, ModbusTcp, ModbusRtu };
    Kind kind = Kind::Path;
    std::string target; // the path, host or device
    std::string port;   // TCP: empty for Modbus's own

    // Nothing when a prefix's form is broken (a missing host or port).
    static std::optional<SourceAddress> read(std::string_view text);
    // Whether a path names a serial port rather than a file.
    [[nodiscard]] bool isSerialPort() const;
    [[nodiscard]] bool isModbus() const { return kind == Kind::ModbusTcp || kind == Kind::ModbusRtu; }
    [[nodiscard]] bool readsLines() const { return !isModbus(); }
};
