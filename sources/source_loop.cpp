/*
 * Drives one source until the caller's predicate says stop, the source ends, a stop signal
 * arrives, or ppoll fails other than by interruption. The stop signals are blocked outside ppoll
 * and unblocked only inside it. A signal is therefore caught only while the loop waits, and is
 * seen as soon as ppoll returns. The caller's handlers and signal mask are put back before
 * returning.
 */
#include "source_loop.h"

#include "source.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <ctime>
#include <vector>

#include <poll.h>

namespace {

// Set by the handler and read after each ppoll; sig_atomic_t and volatile keep that access valid
// from a signal handler.
volatile std::sig_atomic_t signalled = 0;

extern "C" void noteSignal(int)
{
    signalled = 1;
}

} // namespace

LoopEnd runSource(Source &source, std::initializer_list<int> stopSignals, const std::function<bool()> &goesOn)
{
    sigset_t blocked;
    sigemptyset(&blocked);
    for (const int signal : stopSignals)
        sigaddset(&blocked, signal);
    sigset_t before;
    ::sigprocmask(SIG_BLOCK, &blocked, &before);
    std::vector<struct sigaction> handlers(stopSignals.size());
    struct sigaction noting { };
    noting.sa_handler = noteSignal;
    sigemptyset(&noting.sa_mask);
    auto handler = handlers.begin();
    for (const int signal : stopSignals)
        ::sigaction(signal, &noting, &*handler++);
    // The mask used while ppoll waits: the caller's own mask, with the stop signals let through.
    sigset_t whileWaiting = before;
    for (const int signal : stopSignals)
        sigdelset(&whileWaiting, signal);

    // Cleared, so a signal noted in an earlier run does not end this one.
    signalled = 0;
    LoopEnd end = LoopEnd::Stopped;
    source.start();
    while (true) {
        if (!goesOn()) {
            end = LoopEnd::Stopped;
            break;
        }
        if (source.ended()) {
            end = LoopEnd::SourceEnded;
            break;
        }
        const Source::Wait wait = source.waitFor();
        pollfd watched{wait.fd, short(wait.forWriting ? POLLOUT : POLLIN), 0};
        timespec timeout{};
        timespec *until = nullptr;
        if (const std::optional<Deadline> deadline = source.deadline()) {
            // A deadline already past gives a zero timeout, so ppoll returns at once.
            const auto left = std::max(
                std::chrono::steady_clock::duration::zero(), *deadline - std::chrono::steady_clock::now());
            // Rounded up: woken a little early, the loop would only spin.
            const auto nanoseconds = std::chrono::ceil<std::chrono::milliseconds>(left).count() * 1000000;
            timeout.tv_sec = time_t(nanoseconds / 1000000000);
            timeout.tv_nsec = long(nanoseconds % 1000000000);
            until = &timeout;
        }
        // With no descriptor the count is 0, so only the timeout or a signal wakes the loop; with
        // no deadline either, only a signal can.
        const int ready = ::ppoll(&watched, wait.fd >= 0 ? 1 : 0, until, &whileWaiting);
        if (signalled != 0) {
            end = LoopEnd::Signalled;
            break;
        }
        // end still holds Stopped here, so a failed ppoll is returned as Stopped.
        if (ready < 0 && errno != EINTR)
            break;
        // Called after a ready descriptor, a timeout or an interruption alike; each source checks
        // for itself what is due.
        source.process();
    }
    handler = handlers.begin();
    for (const int signal : stopSignals)
        ::sigaction(signal, &*handler++, nullptr);
    ::sigprocmask(SIG_SETMASK, &before, nullptr);
    return end;
}
