#include "byte_streams.h"

#include "text_encoding.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool isClosed(int fd)
{
    return ::fcntl(fd, F_GETFD) == -1 && errno == EBADF;
}

// The reason of the first failure, or nothing when all bytes were written.
std::string writeAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            // Whoever started us may have left the output non-blocking.
            if (errno == EAGAIN || errno == EWOULDBLOCK) {
                pollfd request{fd, POLLOUT, 0};
                (void)::poll(&request, 1, -1);
                continue;
            }
            return std::generic_category().message(errno);
        }
        bytes.remove_prefix(std::size_t(written));
    }
    return {};
}

} // namespace

ClosedStandardStreams guardStandardStreams()
{
    ClosedStandardStreams closed;
    bool *const flags[] = {&closed.input, &closed.output, &closed.error};
    for (int fd = 0; fd < 3; ++fd) {
        if (!isClosed(fd))
            continue;
        *flags[fd] = true;
        // open() takes the lowest free number, which is this one.
        const int placeholder = ::open("/dev/null", O_RDWR);
        if (placeholder >= 0 && placeholder != fd)
            ::close(placeholder);
    }
    return closed;
}

bool isTerminal(int fd)
{
    return ::isatty(fd) == 1;
}

namespace {

bool sameFile(int fd, int otherFd, bool regularOnly)
{
    struct stat first { };
    struct stat second { };
    return ::fstat(fd, &first) == 0 && ::fstat(otherFd, &second) == 0 && first.st_dev == second.st_dev
        && first.st_ino == second.st_ino && (!regularOnly || S_ISREG(first.st_mode));
}

} // namespace

bool sameOpenFile(int fd, int otherFd)
{
    return sameFile(fd, otherFd, false);
}

bool sameRegularFile(int fd, int otherFd)
{
    return sameFile(fd, otherFd, true);
}

namespace {

// Whether a read would return at once; an error counts, so that the read reports it.
bool inputReady(int fd)
{
    pollfd request{fd, POLLIN, 0};
    return ::poll(&request, 1, 0) != 0;
}

void waitForInput(int fd)
{
    pollfd request{fd, POLLIN, 0};
    (void)::poll(&request, 1, -1);
}

} // namespace

bool InputStream::readAll(
    const std::function<bool(std::string_view)> &consume, const std::function<bool()> &beforeWait)
{
    if (closed_) {
        error_ = EBADF;
        return false;
    }
    std::vector<char> block(BLOCK_BYTES);
    for (;;) {
        if (!inputReady(fd_) && !beforeWait())
            return false;
        const ssize_t count = ::read(fd_, block.data(), block.size());
        if (count == 0)
            return true;
        if (count < 0) {
            if (errno == EINTR)
                continue;
            // Standard input left non-blocking by whoever started us.
            if (errno == EAGAIN || errno == EWOULDBLOCK) {
                waitForInput(fd_);
                continue;
            }
            error_ = errno;
            return false;
        }
        if (!consume(std::string_view(block.data(), std::size_t(count))))
            return false;
    }
}

OutputStream::OutputStream(int fd, bool closed) : fd_(fd), closed_(closed)
{
    // Refused where fd is no pipe, or the user's pipes may not grow: then
    // as it is.
    if (!closed)
        (void)::fcntl(fd, F_SETPIPE_SZ, int(BUFFER_BYTES));
    makeRoom(BUFFER_BYTES + BUFFER_BYTES / 2);
}

OutputStream::OutputStream(std::string &memory) : memory_(&memory)
{
    // A fuzz target's run writes little: room grows as it is needed.
    makeRoom(std::size_t{64} * 1024);
}

void OutputStream::makeRoom(std::size_t bytes)
{
    // Not cleared: only the pages written to are touched.
    const std::size_t capacity = std::max(size_ + bytes, 2 * capacity_);
    std::unique_ptr<char[]> buffer = std::make_unique_for_overwrite<char[]>(capacity);
    if (size_ != 0)
        std::memcpy(buffer.get(), buffer_.get(), size_);
    buffer_ = std::move(buffer);
    capacity_ = capacity;
}

bool OutputStream::flush()
{
    const std::string_view pending(buffer_.get(), size_);
    // Nothing written, nothing lost: a closed output fails only when used.
    if (!failed() && !pending.empty() && memory_)
        memory_->append(pending);
    else if (!failed() && !pending.empty())
        failure_ = closed_ ? std::generic_category().message(EBADF) : writeAll(fd_, pending);
    size_ = 0;
    return !failed();
}

bool OutputStream::readerStays()
{
    if (failed() || memory_ != nullptr || closed_)
        return !failed();
    pollfd output{fd_, 0, 0};
    if (::poll(&output, 1, 0) != 1 || (output.revents & POLLERR) == 0)
        return true;
    // As a write would have found it: the signal, unless it is ignored.
    struct sigaction action {};
    if (::sigaction(SIGPIPE, nullptr, &action) == 0 && action.sa_handler != SIG_IGN)
        ::raise(SIGPIPE);
    failure_ = std::generic_category().message(EPIPE);
    return false;
}

MessageStream::MessageStream(int fd, std::string programName, OutputStream *outputBefore)
    : fd_(fd),
      programName_(std::move(programName)),
      outputBefore_(outputBefore)
{
    // Room for a short message when memory has run out.
    line_.reserve(MESSAGE_ROOM_BYTES);
}

MessageStream::MessageStream(std::string &memory, std::string programName)
    : memory_(&memory),
      programName_(std::move(programName))
{
}

void MessageStream::say(std::string_view message)
{
    write(true, message);
}

void MessageStream::add(std::string_view line)
{
    write(false, line);
}

void MessageStream::write(bool named, std::string_view text)
{
    if (outputBefore_)
        outputBefore_->flush();
    std::string &line = memory_ ? *memory_ : line_;
    if (!memory_)
        line.clear();
    if (named) {
        line += programName_;
        line += ": ";
    }
    appendMessageSafe(line, text);
    line += '\n';
    if (!memory_)
        (void)writeAll(fd_, line); // nowhere left to tell of a failure to tell; the exit status still does
}
