#pragma once

#include "log_time.h"

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

// A bit raised or cleared.
struct HistoryEpisode {
    enum class Change : std::uint8_t { Raised, Cleared };
    Change change = Change::Raised;
    int bit = 0;
    LogTime at;
    // Cleared: when it was raised, and how long it was active.
    LogTime raisedAt;
    LogDuration after;
};

// One error's history so far.
struct ErrorSummary {
    int bit = 0;
    std::size_t episodes = 0;
    LogTime firstRaised;
    std::optional<LogTime> lastCleared;
    // Active time, an episode still active counted up to the last time seen.
    LogDuration total;
    LogDuration longest;
    bool stillActive = false;
};

// Each error's episodes, from codes seen one after another, each with its
// time. Knows no files and no terminal: a log reader or a live source
// feeds it, and whoever listens words what it hands on.
//
//     ErrorHistory history([](const HistoryEpisode &episode) { ... });
//     history.feed(LogTime::fromSystemClock(now, offset), code); // in order
//     for (const ErrorSummary &summary : history.summaries()) { ... }
//
// Every bit starts cleared (as --changes starts from 00000000). A code that
// raises and clears bits hands on the raised ones first, then the cleared
// ones, each lowest bit first. Memory is the same for any number of codes.
class ErrorHistory {
public:
    using OnEpisode = std::function<void(const HistoryEpisode &)>;

    explicit ErrorHistory(OnEpisode onEpisode = {});

    void feed(const LogTime &at, std::uint32_t code);
    // As feed(), but each episode goes to onEpisode(const HistoryEpisode &),
    // called inline: for a reader that tells a great many.
    template <typename OnEpisodeNow>
    void feed(const LogTime &at, std::uint32_t code, OnEpisodeNow &&onEpisode);
    // Each error ever active, lowest bit first (the grid's order).
    [[nodiscard]] std::vector<ErrorSummary> summaries() const;
    [[nodiscard]] std::uint32_t code() const { return code_; }
    // The time of the last code fed.
    [[nodiscard]] const LogTime &lastSeen() const { return lastSeen_; }

private:
    struct BitState {
        std::size_t episodes = 0;
        std::size_t cleared = 0;
        LogTime raisedAt; // of the episode now active, or the last one
        LogTime firstRaised;
        LogTime lastCleared; // once cleared
        LogDuration total;   // of the cleared episodes
        LogDuration longest;
    };
    // Adds an episode's span to a total and a longest that count count spans.
    static void add(LogDuration &total, LogDuration &longest, std::size_t count, const LogDuration &span)
    {
        if (count == 0) {
            total = span;
            longest = span;
            return;
        }
        total += span;
        if (span.longerThan(longest))
            longest = span;
    }

    OnEpisode onEpisode_;
    std::array<BitState, 32> bits_{};
    std::uint32_t code_ = 0;
    LogTime lastSeen_;
};

template <typename OnEpisodeNow>
void ErrorHistory::feed(const LogTime &at, std::uint32_t code, OnEpisodeNow &&onEpisode)
{
    lastSeen_ = at;
    const std::uint32_t raised = code & ~code_;
    const std::uint32_t cleared = code_ & ~code;
    code_ = code;
    for (std::uint32_t bits = raised; bits != 0; bits &= bits - 1) {
        const int bit = std::countr_zero(bits);
        BitState &state = bits_[std::size_t(bit)];
        if (state.episodes++ == 0)
            state.firstRaised = at;
        state.raisedAt = at;
        onEpisode(HistoryEpisode{HistoryEpisode::Change::Raised, bit, at, at, {}});
    }
    for (std::uint32_t bits = cleared; bits != 0; bits &= bits - 1) {
        const int bit = std::countr_zero(bits);
        BitState &state = bits_[std::size_t(bit)];
        const LogDuration span = LogDuration::between(state.raisedAt, at);
        state.lastCleared = at;
        add(state.total, state.longest, state.cleared++, span);
        onEpisode(HistoryEpisode{HistoryEpisode::Change::Cleared, bit, at, state.raisedAt, span});
    }
}
