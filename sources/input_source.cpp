/*
 * Reads a descriptor that may block, and only once it is ready. waitFor hands the descriptor to
 * the caller's wait. process polls it with no timeout and then reads once, up to 64 KiB. A read of
 * zero or an error ends the stream for good.
 */
#include "input_source.h"

#include <array>
#include <cerrno>
#include <utility>

#include <poll.h>
#include <unistd.h>

InputSource::InputSource(
    int fd, SourceListener &listener, LinePatterns patterns, std::optional<SourceHealth::Duration> stale)
    : LineSource(listener, patterns, stale),
      fd_(fd)
{
}

void InputSource::start()
{
    health_.start();
}

Source::Wait InputSource::waitFor() const
{
    // Once ended, -1 is returned so that nothing waits on the descriptor again.
    return {ended_ ? -1 : fd_, false};
}

void InputSource::process()
{
    pollfd ready{fd_, POLLIN, 0};
    // A zero-timeout poll guards the blocking read when process runs without the descriptor being
    // ready.
    if (!ended_ && ::poll(&ready, 1, 0) > 0) {
        std::array<char, std::size_t{64} * 1024> block;
        ssize_t got = 0;
        do
            got = ::read(fd_, block.data(), block.size());
        while (got < 0 && errno == EINTR);
        const SeenTime now = std::chrono::system_clock::now();
        if (got > 0) {
            lines_.feed(std::string_view(block.data(), std::size_t(got)), now);
        } else {
            if (got < 0)
                health_.lost(errno);
            lines_.endStream(now);
            ended_ = true;
        }
    }
    health_.checkStale();
}
