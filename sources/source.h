#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Where a device's error codes come from while it runs: a file followed by
// its name, standard input, a serial port, a TCP line stream or Modbus
// registers. Each kind is one class behind this interface, which hands codes
// with the time they were seen, and what happened to the source, to a
// listener; the caller owns the event loop (see Source).

using SeenTime = std::chrono::system_clock::time_point;
using Deadline = std::chrono::steady_clock::time_point;

struct SourceEvent {
    enum class Kind { Lost, Back, Stale };
    Kind kind = Kind::Lost;
    SeenTime time;
    // Lost only: the system's errno, or 0 with the library's words (libmodbus),
    // or 0 and no words when the other end closed the stream.
    int error = 0;
    std::string words;
};

class SourceListener {
public:
    virtual ~SourceListener() = default;
    // Every code read, repeats included.
    virtual void codeSeen(std::uint32_t code, SeenTime seen) = 0;
    // A code of one of the devices a line stream holds (lines told apart by
    // a unit pattern): unit names it, empty for a line that names none. A
    // listener that keeps devices apart overrides this; else a code is a code.
    virtual void unitCodeSeen(std::string_view unit, std::uint32_t code, SeenTime seen)
    {
        static_cast<void>(unit);
        codeSeen(code, seen);
    }
    // Text found where a code should be that is none (a pattern's group).
    virtual void notACode(std::string_view text, SeenTime seen) = 0;
    // As notACode, in a line of one of several devices (see unitCodeSeen).
    virtual void unitNotACode(std::string_view unit, std::string_view text, SeenTime seen)
    {
        static_cast<void>(unit);
        notACode(text, seen);
    }
    // A line that a pattern gave up on, and why.
    virtual void lineSkipped(std::string_view why, SeenTime seen) = 0;
    virtual void sourceEvent(const SourceEvent &event) = 0;
};

// Driven by a loop its caller owns: wait until waitFor()'s descriptor is
// ready or deadline() passes, whichever comes first, then call process();
// ask again after each call, as both change. A source never ends for being
// lost: it tries again, later each time, and says when it is back.
class Source {
public:
    struct Wait {
        int fd = -1;             // -1: nothing to wait on but the deadline
        bool forWriting = false; // a connection being made
    };

    virtual ~Source() = default;
    Source() = default;
    Source(const Source &) = delete;
    Source &operator=(const Source &) = delete;

    // The first attempt to open; the listener may hear of it at once.
    virtual void start() = 0;
    [[nodiscard]] virtual Wait waitFor() const = 0;
    [[nodiscard]] virtual std::optional<Deadline> deadline() const = 0;
    // Reads what is there and does what is due; never waits for input, but a
    // Modbus poll waits for its answer (at most a second).
    virtual void process() = 0;
    // Standard input at its end: nothing more can come.
    [[nodiscard]] virtual bool ended() const { return false; }
    // The watch ends (Ctrl+C): what was read and is not told yet, a last
    // line without its end, is told now. While the watch goes on, such a
    // line may still be being written, and is not yet a line.
    virtual void stop() { }
};
