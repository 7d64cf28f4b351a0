#include "source_health.h"

#include <algorithm>
#include <utility>

using std::chrono::steady_clock;
using std::chrono::system_clock;

SourceHealth::SourceHealth(SourceListener &listener, std::optional<Duration> stale)
    : listener_(listener),
      stale_(stale)
{
}

void SourceHealth::start()
{
    lastCode_ = steady_clock::now();
}

void SourceHealth::codeSeen(std::uint32_t code, SeenTime seen)
{
    codeArrived(seen);
    listener_.codeSeen(code, seen);
}

void SourceHealth::unitCodeSeen(std::string_view unit, std::uint32_t code, SeenTime seen)
{
    codeArrived(seen);
    listener_.unitCodeSeen(unit, code, seen);
}

void SourceHealth::codeArrived(SeenTime seen)
{
    lastCode_ = steady_clock::now();
    if (!staleTold_)
        return;
    // Stale was told: that it is live again is told too, even where the
    // code is the one it had, which would print nothing of its own.
    staleTold_ = false;
    listener_.sourceEvent({SourceEvent::Kind::Back, seen, 0, {}});
}

void SourceHealth::lost(int error, std::string words)
{
    retryAt_ = steady_clock::now() + nextDelay_;
    nextDelay_ = std::min(nextDelay_ * 2, LONGEST_RETRY);
    if (lost_ && error == lostError_ && words == lostWords_)
        return;
    lost_ = true;
    lostError_ = error;
    lostWords_ = words;
    listener_.sourceEvent({SourceEvent::Kind::Lost, system_clock::now(), error, std::move(words)});
}

void SourceHealth::back()
{
    nextDelay_ = FIRST_RETRY;
    if (!lost_)
        return;
    lost_ = false;
    // Back says it is live: a stale told before is over, and the quiet
    // time for the next one starts now.
    staleTold_ = false;
    lastCode_ = steady_clock::now();
    listener_.sourceEvent({SourceEvent::Kind::Back, system_clock::now(), 0, {}});
}

std::optional<Deadline> SourceHealth::staleAt() const
{
    // A lost source is known to give nothing: stale would say no more.
    if (!stale_ || staleTold_ || lost_)
        return std::nullopt;
    return lastCode_ + *stale_;
}

void SourceHealth::checkStale()
{
    const std::optional<Deadline> due = staleAt();
    if (!due || steady_clock::now() < *due)
        return;
    staleTold_ = true;
    listener_.sourceEvent({SourceEvent::Kind::Stale, system_clock::now(), 0, {}});
}
