/*
 * Opens a serial port as a nonblocking raw 8N1 line stream read through LineSource. While the port
 * is closed, process reopens it once the health's retry time has passed, and deadline returns that
 * retry time so the loop wakes for it. Once the port is open, reads go through readStream, which
 * closes and reports the port when it ends or fails. The stale check runs after every process
 * call.
 */
#include "serial_source.h"

#include <cerrno>
#include <optional>
#include <utility>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace {

// Maps each supported rate to its termios constant; any other rate gives nothing.
std::optional<speed_t> speedOf(long baud)
{
    switch (baud) {
    case 1200: return B1200;
    case 2400: return B2400;
    case 4800: return B4800;
    case 9600: return B9600;
    case 19200: return B19200;
    case 38400: return B38400;
    case 57600: return B57600;
    case 115200: return B115200;
    case 230400: return B230400;
    case 460800: return B460800;
    case 921600: return B921600;
    default: return std::nullopt;
    }
}

} // namespace

bool SerialSource::isKnownBaud(long baud)
{
    return speedOf(baud).has_value();
}

SerialSource::SerialSource(std::string path, int baud, SourceListener &listener, LinePatterns patterns,
    std::optional<SourceHealth::Duration> stale)
    : LineSource(listener, patterns, stale),
      path_(std::move(path)),
      baud_(baud)
{
}

void SerialSource::start()
{
    health_.start();
    open();
}

std::optional<Deadline> SerialSource::deadline() const
{
    // While the port is open, the only deadline is the stale one.
    return withStale(stream_ < 0 ? std::optional(health_.retryAt()) : std::nullopt);
}

void SerialSource::open()
{
    // Not the controlling terminal: a port's hang-up must not signal us.
    const int fd = ::open(path_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        health_.lost(errno);
        return;
    }
    termios settings{};
    if (::tcgetattr(fd, &settings) != 0) {
        // errno is saved before close, which may change it.
        const int error = errno;
        ::close(fd);
        health_.lost(error);
        return;
    }
    ::cfmakeraw(&settings);
    // cfmakeraw is followed by clearing the character size, parity, two stop bits and hardware
    // flow control. CLOCAL then ignores the modem control lines and CREAD turns the receiver on.
    settings.c_cflag &= ~tcflag_t(CSIZE | PARENB | CSTOPB | CRTSCTS);
    settings.c_cflag |= CS8 | CLOCAL | CREAD;
    // A read returns once one byte is there, with no inter-byte timer; with O_NONBLOCK, a read
    // with nothing waiting fails with EAGAIN instead.
    settings.c_cc[VMIN] = 1;
    settings.c_cc[VTIME] = 0;
    // A rate outside the table falls back to 9600.
    const speed_t speed = speedOf(baud_).value_or(B9600);
    if (::cfsetispeed(&settings, speed) != 0 || ::cfsetospeed(&settings, speed) != 0
        || ::tcsetattr(fd, TCSANOW, &settings) != 0) {
        const int error = errno;
        ::close(fd);
        health_.lost(error);
        return;
    }
    // What the device sent before the port was opened has no honest time:
    // read in one burst, all its codes would seem to come at once. Dropped,
    // as a serial terminal drops it.
    ::tcflush(fd, TCIFLUSH);
    stream_ = fd;
    // Resets the backoff; Back is told only if the port had been lost.
    health_.back();
}

void SerialSource::process()
{
    if (stream_ < 0) {
        if (std::chrono::steady_clock::now() >= health_.retryAt())
            open();
    } else {
        readStream();
    }
    health_.checkStale();
}
