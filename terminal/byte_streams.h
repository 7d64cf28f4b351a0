#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

// The terminal mode's ends: file descriptors, written as Unix filters write
// them. A failed write is remembered with the system's reason, never lost.

// Which of standard input, output and error were closed at start. Each is
// then opened on /dev/null, so that no file opened later takes its number and
// receives what was meant for it.
struct ClosedStandardStreams {
    bool input = false;
    bool output = false;
    bool error = false;
};
ClosedStandardStreams guardStandardStreams();

[[nodiscard]] bool isTerminal(int fd);
// Whether two descriptors write into the same file or pipe, so that the
// order of their writes shows.
[[nodiscard]] bool sameOpenFile(int fd, int otherFd);
// Whether both are the same regular file, which a filter would read back
// what it writes from, without end.
[[nodiscard]] bool sameRegularFile(int fd, int otherFd);

// Reads a descriptor to its end in large blocks.
class InputStream {
public:
    static constexpr std::size_t BLOCK_BYTES = std::size_t{64} * 1024;

    // closed: the descriptor was closed at start, so reading fails.
    explicit InputStream(int fd, bool closed = false) : fd_(fd), closed_(closed) { }

    // Hands each block to consume until the end. Before a read would wait,
    // calls beforeWait, so that what was written meanwhile reaches a live
    // reader at once. False when the read failed (error() tells why) or
    // either call returned false.
    bool readAll(
        const std::function<bool(std::string_view)> &consume, const std::function<bool()> &beforeWait);
    // The errno of a failed read, or 0.
    [[nodiscard]] int error() const { return error_; }

private:
    int fd_;
    bool closed_;
    int error_ = 0;
};

// Writes through one large buffer; the first failed write ends all writing.
class OutputStream {
public:
    // Large, and a pipe written to is made as large: its reader is woken a
    // sixteenth as often as with a pipe's default 64 KiB, and a pipeline
    // spent more in those wakings than in its own work.
    static constexpr std::size_t BUFFER_BYTES = std::size_t{1} << 20;

    // closed: the descriptor was closed at start, so every write fails.
    explicit OutputStream(int fd, bool closed = false);
    // Into memory, where a fuzz target or test wants no descriptor.
    explicit OutputStream(std::string &memory);
    ~OutputStream() = default;
    OutputStream(const OutputStream &) = delete;
    OutputStream &operator=(const OutputStream &) = delete;

    // Into the buffer; out with writeIfFull() or flush(). A copy into the
    // room kept, small enough to inline where a report is written piece by
    // piece, which a string's append is not.
    void write(std::string_view bytes)
    {
        if (bytes.size() > capacity_ - size_) [[unlikely]]
            makeRoom(bytes.size());
        // Not memcpy: an empty view may hold no pointer at all.
        std::char_traits<char>::copy(buffer_.get() + size_, bytes.data(), bytes.size());
        size_ += bytes.size();
    }
    void write(char byte) { write(std::string_view(&byte, 1)); }
    // Room for bytes put straight into the buffer, where a piece too small
    // for a string of its own is written: at least count bytes from the
    // pointer returned, kept with wrote(their end).
    [[nodiscard]] char *room(std::size_t count)
    {
        if (count > capacity_ - size_) [[unlikely]]
            makeRoom(count);
        return buffer_.get() + size_;
    }
    void wrote(const char *end) { size_ = std::size_t(end - buffer_.get()); }
    // Writes the buffer out once it is full; false after a failed write.
    bool writeIfFull() { return size_ < BUFFER_BYTES ? !failed() : flush(); }
    // Writes out everything written so far; false after a failed write.
    bool flush();
    [[nodiscard]] bool hasPending() const { return size_ != 0; }
    // False once a pipe's reader has left (as after head), which a filter
    // that seldom writes, such as --changes, would otherwise not learn while
    // its input lasts: then as a failed write.
    bool readerStays();
    [[nodiscard]] bool failed() const { return !failure_.empty(); }
    // The system's reason for the failed write.
    [[nodiscard]] const std::string &failure() const { return failure_; }

private:
    void makeRoom(std::size_t bytes);

    int fd_ = -1;
    bool closed_ = false;
    std::string *memory_ = nullptr;
    std::unique_ptr<char[]> buffer_;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
    std::string failure_;
};

// Messages for the user, one line each, behind the program's name; control
// characters shown escaped. A message comes after all output written before
// it, where both go to the same place.
class MessageStream {
public:
    // A message this long, the program's name included, is told without
    // asking for memory.
    static constexpr std::size_t MESSAGE_ROOM_BYTES = 256;

    MessageStream(int fd, std::string programName, OutputStream *outputBefore);
    // Into memory, where a fuzz target or test wants no descriptor.
    MessageStream(std::string &memory, std::string programName);

    void say(std::string_view message);
    // A line of its own, such as a hint that follows a message.
    void add(std::string_view line);

private:
    // named: behind the program's name.
    void write(bool named, std::string_view text);

    int fd_ = -1;
    std::string *memory_ = nullptr;
    std::string programName_;
    OutputStream *outputBefore_ = nullptr;
    std::string line_; // kept from one message to the next
};
