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
    lastCode_ = steady_clock::now();
    staleTold_ = false;
    listener_.codeSeen(code, seen);
}

void SourceHealth::unitCodeSeen(std::string_view unit, std::uint32_t code, SeenTime seen)
{
    lastCode_ = steady_clock::now();
    staleTold_ = false;
    listener_.unitCodeSeen(unit, code, seen);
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
    listener_.sourceEvent({SourceEvent::Kind::Back, system_clock::now(), 0, {}});
}

std::optional<Deadline> SourceHealth::staleAt() const
{
    if (!stale_ || staleTold_)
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
