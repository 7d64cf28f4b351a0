/*
 * Connects a line source to a TCP server without blocking, and connects again after a loss once
 * the health's retry time has come. start() starts the health and tries once. process() is then
 * called over and over: with no socket it retries when due, while connecting it polls for
 * writability and reads SO_ERROR, and once connected it hands the stream to readStream().
 * deadline() tells the caller when to wake.
 */
#include "tcp_source.h"

#include <cerrno>
#include <utility>

#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

using std::chrono::steady_clock;

TcpSource::TcpSource(std::string host, std::string port, SourceListener &listener, LinePatterns patterns,
    std::optional<SourceHealth::Duration> stale)
    : LineSource(listener, patterns, stale),
      host_(std::move(host)),
      port_(std::move(port))
{
}

void TcpSource::start()
{
    health_.start();
    connect();
}

std::optional<Deadline> TcpSource::deadline() const
{
    // No socket: the next wake is the backoff's retry time.
    if (stream_ < 0)
        return withStale(health_.retryAt());
    // A connected stream needs no timed wake of its own; while connecting, connectBy_ bounds the
    // wait.
    return withStale(connecting_ ? std::optional(connectBy_) : std::nullopt);
}

void TcpSource::connect()
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *found = nullptr;
    if (const int failed = ::getaddrinfo(host_.c_str(), port_.c_str(), &hints, &found); failed != 0) {
        // Only EAI_SYSTEM leaves its reason in errno; other failures have only gai_strerror's
        // text.
        if (failed == EAI_SYSTEM)
            health_.lost(errno);
        else
            health_.lost(0, ::gai_strerror(failed));
        return;
    }
    int error = 0;
    // Each resolved address is tried in turn, and error keeps the last failure for when none
    // connects.
    for (const addrinfo *address = found; address != nullptr; address = address->ai_next) {
        const int fd = ::socket(
            address->ai_family, address->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, address->ai_protocol);
        if (fd < 0) {
            error = errno;
            continue;
        }
        // EINPROGRESS is the usual answer of a non-blocking socket; process() learns the outcome
        // later.
        if (::connect(fd, address->ai_addr, address->ai_addrlen) == 0 || errno == EINPROGRESS) {
            stream_ = fd;
            break;
        }
        error = errno;
        ::close(fd);
    }
    ::freeaddrinfo(found);
    if (stream_ < 0) {
        health_.lost(error);
        return;
    }
    connecting_ = true;
    connectBy_ = steady_clock::now() + CONNECT_TIMEOUT;
}

void TcpSource::lose(int error)
{
    connecting_ = false;
    loseStream(error);
}

void TcpSource::process()
{
    if (stream_ < 0) {
        if (steady_clock::now() >= health_.retryAt())
            connect();
    } else if (connecting_) {
        pollfd ready{stream_, POLLOUT, 0};
        // Writable with a zero timeout means the connect has finished, well or not; SO_ERROR tells
        // which.
        if (::poll(&ready, 1, 0) > 0) {
            int error = 0;
            socklen_t size = sizeof error;
            // A failed getsockopt counts as a failed connect, with its own errno.
            if (::getsockopt(stream_, SOL_SOCKET, SO_ERROR, &error, &size) != 0)
                error = errno;
            if (error != 0) {
                lose(error);
            } else {
                connecting_ = false;
                health_.back();
            }
        } else if (steady_clock::now() >= connectBy_) {
            lose(ETIMEDOUT);
        }
    } else {
        readStream();
    }
    // Checked on every call, whatever state the connection is in.
    health_.checkStale();
}
