/*
 * Builds each error's summary from the per-bit state that feed() keeps. The plain feed() passes
 * every episode through the template feed() to the stored listener. summaries() only reads, so an
 * episode still open is added to copies of the totals and never to the state.
 */
#include "error_history.h"

#include <bit>
#include <utility>

ErrorHistory::ErrorHistory(OnEpisode onEpisode) : onEpisode_(std::move(onEpisode))
{
}

void ErrorHistory::feed(const LogTime &at, std::uint32_t code)
{
    feed(at, code, [this](const HistoryEpisode &episode) {
        // The listener may be empty, since the constructor's default is an empty function, and
        // calling one would throw.
        if (onEpisode_)
            onEpisode_(episode);
    });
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
            // state.cleared is passed as the count, so with no cleared episode the open span
            // becomes both total and longest. Raised at 10 s, last seen at 15 s, none cleared:
            // total and longest are both 5 s.
            add(summary.total, summary.longest, state.cleared,
                LogDuration::between(state.raisedAt, lastSeen_));
        }
        // Both told alike: to the millisecond where any episode was.
        summary.longest.showsMillis = summary.total.showsMillis;
        summaries.push_back(summary);
    }
    return summaries;
}
