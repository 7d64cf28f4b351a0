#pragma once

#include "source.h"
#include "source_health.h"

#include <chrono>
#include <string>

struct ModbusLibrary;
typedef struct _modbus modbus_t;

// Where a code sits in a Modbus device and how it is read: two consecutive
// 16-bit registers, polled.
struct ModbusSettings {
    enum class Transport { Tcp, Rtu };
    static constexpr const char *DEFAULT_PORT = "502";
    static constexpr int DEFAULT_UNIT = 1;

    Transport transport = Transport::Tcp;
    std::string hostOrDevice;
    std::string port = DEFAULT_PORT; // TCP
    int baud = 9600;                 // RTU, 8N1
    int unit = DEFAULT_UNIT;
    int firstRegister = 0;
    bool inputRegisters = false; // else holding registers
    bool lowWordFirst = false;   // else the first register holds the high word
    std::chrono::milliseconds interval{1000};
};

// A code polled from Modbus registers with libmodbus: every poll's code is
// handed on; a failed connection or read (refused, timed out, an exception)
// is lost with libmodbus's words, and tried again with a backoff.
class ModbusSource : public Source {
public:
    // The longest a poll waits for its answer.
    static constexpr std::chrono::milliseconds RESPONSE_TIMEOUT{500};

    // stale: none for three intervals.
    ModbusSource(
        ModbusSettings settings, SourceListener &listener, std::optional<SourceHealth::Duration> stale);
    ~ModbusSource() override;

    void start() override;
    [[nodiscard]] Wait waitFor() const override { return {}; }
    [[nodiscard]] std::optional<Deadline> deadline() const override;
    void process() override;

private:
    void poll();
    bool connect();
    void disconnect();
    void lose(int error);

    ModbusSettings settings_;
    SourceHealth health_;
    const ModbusLibrary *library_ = nullptr;
    modbus_t *context_ = nullptr;
    Deadline nextPoll_{};
};
