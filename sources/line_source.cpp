/*
 * Reads a descriptor in bounded bursts and hands each block to the line splitter with the
 * wall-clock time it arrived. readStream turns the outcome of a read into keeping the stream or
 * losing it. loseStream closes the descriptor, tells the last unterminated line and reports the
 * loss to health. withStale folds the health's stale deadline into a subclass's own deadline, so
 * the loop wakes for whichever comes first.
 */
#include "line_source.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <utility>

#include <unistd.h>

namespace {
// With 16 blocks at once, one call reads at most 16 × 64 KiB = 1 MiB before the caller's loop gets
// control back, even if the descriptor still holds more.
constexpr std::size_t BLOCK_BYTES = std::size_t{64} * 1024;
constexpr int MAX_BLOCKS_AT_ONCE = 16;
} // namespace

LineSource::LineSource(
    SourceListener &listener, LinePatterns patterns, std::optional<SourceHealth::Duration> stale)
    : health_(listener, stale),
      lines_(patterns, health_)
{
}

LineSource::Read LineSource::readAvailable(int fd, int &error)
{
    std::array<char, BLOCK_BYTES> block;
    Read result = Read::Nothing;
    for (int i = 0; i < MAX_BLOCKS_AT_ONCE; ++i) {
        const ssize_t got = ::read(fd, block.data(), block.size());
        if (got > 0) {
            lines_.feed(std::string_view(block.data(), std::size_t(got)), std::chrono::system_clock::now());
            result = Read::Some;
            continue;
        }
        // The continue still advances i, so each interruption uses up one of the 16 attempts.
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return result;
        // When data came earlier in this same call, Some is returned and the end is left for a
        // later call to report.
        if (got == 0)
            return result == Read::Some ? result : Read::End;
        // Any other negative result is a real error; its errno goes back to the caller.
        error = errno;
        return Read::Failed;
    }
    return result;
}

LineSource::~LineSource()
{
    if (stream_ >= 0)
        ::close(stream_);
}

void LineSource::readStream()
{
    int error = 0;
    switch (readAvailable(stream_, error)) {
    case Read::Some:
    case Read::Nothing: break;
    case Read::End: loseStream(0); break;
    case Read::Failed: loseStream(error); break;
    }
}

void LineSource::loseStream(int error)
{
    ::close(stream_);
    stream_ = -1;
    // The open line is told before the loss, so its codes reach the listener ahead of the Lost
    // event.
    lines_.endStream(std::chrono::system_clock::now());
    health_.lost(error);
}

void LineSource::stop()
{
    lines_.endStream(std::chrono::system_clock::now());
}

std::optional<Deadline> LineSource::withStale(std::optional<Deadline> due) const
{
    const std::optional<Deadline> stale = health_.staleAt();
    if (!stale)
        return due;
    if (!due)
        return stale;
    return std::min(*due, *stale);
}
