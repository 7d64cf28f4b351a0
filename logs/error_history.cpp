#include "error_history.h"

#include <bit>
#include <utility>

ErrorHistory::ErrorHistory(OnEpisode onEpisode) : onEpisode_(std::move(onEpisode))
{
}

void ErrorHistory::add(LogDuration &total, LogDuration &longest, std::size_t count, const LogDuration &span)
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

void ErrorHistory::feed(const LogTime &at, std::uint32_t code)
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
        if (onEpisode_)
            onEpisode_(HistoryEpisode{HistoryEpisode::Change::Raised, bit, at, at, {}});
    }
    for (std::uint32_t bits = cleared; bits != 0; bits &= bits - 1) {
        const int bit = std::countr_zero(bits);
        BitState &state = bits_[std::size_t(bit)];
        const LogDuration span = LogDuration::between(state.raisedAt, at);
        state.lastCleared = at;
        add(state.total, state.longest, state.cleared++, span);
        if (onEpisode_)
            onEpisode_(HistoryEpisode{HistoryEpisode::Change::Cleared, bit, at, state.raisedAt, span});
    }
}

std::vector<ErrorSummary> ErrorHistory::summaries() const
{
    std::vector<ErrorSummary> summaries;
    for (int bit = 0; bit < int(bits_.size()); ++bit) {
        const BitState &state = bits_[std::size_t(bit)];
        if (state.episodes == 0)
            continue;
        ErrorSummary summary{
            bit, state.episodes, state.firstRaised, std::nullopt, state.total, state.longest, false};
        if (state.cleared != 0)
            summary.lastCleared = state.lastCleared;
        summary.stillActive = (code_ >> bit & 1) != 0;
        if (summary.stillActive) {
            add(summary.total, summary.longest, state.cleared,
                LogDuration::between(state.raisedAt, lastSeen_));
        }
        // Both told alike: to the millisecond where any episode was.
        summary.longest.showsMillis = summary.total.showsMillis;
        summaries.push_back(summary);
    }
    return summaries;
}
