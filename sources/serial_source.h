#pragma once

#include "line_source.h"

#include <array>
#include <string>

// A serial port (any terminal device: a USB adapter, a pseudo-terminal), set
// to raw 8N1 at a baud rate. Unplugged, it is lost; it is opened again, with
// a backoff, until the device is back.
class SerialSource : public LineSource {
public:
    static constexpr int DEFAULT_BAUD = 9600;
    // The rates a port is set to, slowest first.
    static constexpr std::array<int, 11> BAUD_RATES = {
        1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200, 230400, 460800, 921600};
    // Whether the rate is one of them.
    [[nodiscard]] static bool isKnownBaud(long baud);

    SerialSource(std::string path, int baud, SourceListener &listener, LinePatterns patterns,
        std::optional<SourceHealth::Duration> stale);

    void start() override;
    [[nodiscard]] Wait waitFor() const override { return {stream_, false}; }
    [[nodiscard]] std::optional<Deadline> deadline() const override;
    void process() override;

private:
    void open();

    std::string path_;
    int baud_;
};
