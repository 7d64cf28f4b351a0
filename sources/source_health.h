#pragma once

#include "source.h"

#include <chrono>
#include <optional>
#include <string>

// What every source keeps of its state for its listener: a code's time, lost
// and back told once each (lost again only when its reason changes), stale
// told once per quiet spell (never while lost) and back told when a code
// ends it, and the backoff between attempts to open again.
class SourceHealth {
public:
    using Duration = std::chrono::steady_clock::duration;
    static constexpr Duration FIRST_RETRY = std::chrono::milliseconds(250);
    static constexpr Duration LONGEST_RETRY = std::chrono::seconds(4);

    // stale: the quiet time after which stale is told; none: never.
    SourceHealth(SourceListener &listener, std::optional<Duration> stale);

    // Starts the stale clock.
    void start();
    [[nodiscard]] SourceListener &listener() const { return listener_; }
    void codeSeen(std::uint32_t code, SeenTime seen);
    // As codeSeen, of a device among several (see SourceListener).
    void unitCodeSeen(std::string_view unit, std::uint32_t code, SeenTime seen);
    // The first loss is told, and a failed retry whose reason differs from
    // the one told (unplugged, then no such port); the source waits for the
    // backoff's next delay.
    void lost(int error, std::string words = {});
    // An open or a read that works again; told only after a loss.
    void back();
    [[nodiscard]] bool isLost() const { return lost_; }
    // When to try again after a loss.
    [[nodiscard]] Deadline retryAt() const { return retryAt_; }
    // The stale deadline, while one is to come (none while lost).
    [[nodiscard]] std::optional<Deadline> staleAt() const;
    // Tells stale once it is due.
    void checkStale();

private:
    // Ends a quiet spell; tells back where stale was told.
    void codeArrived(SeenTime seen);

    SourceListener &listener_;
    std::optional<Duration> stale_;
    Deadline lastCode_{};
    bool staleTold_ = false;
    bool lost_ = false;
    // The reason last told while lost.
    int lostError_ = 0;
    std::string lostWords_;
    Duration nextDelay_ = FIRST_RETRY;
    Deadline retryAt_{};
};
