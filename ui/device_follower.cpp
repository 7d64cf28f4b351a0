#include "device_follower.h"

#include "make_source.h"

#include <QSocketNotifier>
#include <QTimer>

#include <algorithm>
#include <cstring>

namespace {

qint64 millisSince1970(SeenTime seen)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(seen.time_since_epoch()).count();
}

} // namespace

DeviceFollower::DeviceFollower(
    const SourceAddress &address, const SourceSettings &settings, const CodePattern *pattern, QObject *parent)
    : QObject(parent),
      timer_(new QTimer(this))
{
    source_ = makeSource(address, settings, *this, pattern);
    timer_->setSingleShot(true);
    timer_->setTimerType(Qt::PreciseTimer);
    connect(timer_, &QTimer::timeout, this, &DeviceFollower::step);
}

DeviceFollower::~DeviceFollower() = default;

void DeviceFollower::start()
{
    source_->start();
    arm();
}

void DeviceFollower::step()
{
    source_->process();
    arm();
}

void DeviceFollower::arm()
{
    if (source_->ended()) {
        delete notifier_;
        notifier_ = nullptr;
        timer_->stop();
        return;
    }
    const Source::Wait wait = source_->waitFor();
    if (notifier_ == nullptr || wait.fd != armed_.fd || wait.forWriting != armed_.forWriting) {
        delete notifier_;
        notifier_ = nullptr;
        if (wait.fd >= 0) {
            notifier_ = new QSocketNotifier(
                wait.fd, wait.forWriting ? QSocketNotifier::Write : QSocketNotifier::Read, this);
            connect(notifier_, &QSocketNotifier::activated, this, &DeviceFollower::step);
        }
        armed_ = wait;
    }
    if (const std::optional<Deadline> deadline = source_->deadline()) {
        const auto left =
            std::chrono::ceil<std::chrono::milliseconds>(*deadline - std::chrono::steady_clock::now());
        timer_->start(int(std::clamp<std::int64_t>(left.count(), 0, 24 * 3600 * 1000)));
    } else {
        timer_->stop();
    }
}

void DeviceFollower::setHealth(Health health, SeenTime seen)
{
    if (health == health_)
        return;
    health_ = health;
    emit healthChanged(health, millisSince1970(seen));
}

void DeviceFollower::codeSeen(std::uint32_t code, SeenTime seen)
{
    lastCode_ = code;
    hasCode_ = true;
    lostReason_.clear();
    setHealth(Health::Live, seen);
    emit codeRead(quint32(code), millisSince1970(seen));
}

void DeviceFollower::notACode(std::string_view, SeenTime)
{
}

void DeviceFollower::lineSkipped(std::string_view, SeenTime)
{
}

void DeviceFollower::sourceEvent(const SourceEvent &event)
{
    switch (event.kind) {
    case SourceEvent::Kind::Lost:
        if (!event.words.empty())
            lostReason_ = QString::fromStdString(event.words);
        else if (event.error != 0)
            lostReason_ = QString::fromLocal8Bit(std::strerror(event.error));
        else
            lostReason_ = tr("closed by the other end");
        setHealth(Health::Lost, event.time);
        break;
    case SourceEvent::Kind::Back:
        lostReason_.clear();
        setHealth(Health::Live, event.time);
        break;
    case SourceEvent::Kind::Stale: setHealth(Health::Stale, event.time); break;
    }
}
