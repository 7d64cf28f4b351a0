#include "device_follower.h"

#include "code_pattern.h"
#include "make_source.h"

#include <QMetaObject>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <thread>
#include <utility>
#include <variant>
#include <vector>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace {

qint64 millisSince1970(SeenTime seen)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(seen.time_since_epoch()).count();
}

} // namespace

struct SourceBatch {
    struct CodeHeard {
        std::uint32_t code;
        SeenTime seen;
    };
    std::vector<std::variant<CodeHeard, SourceEvent>> heard;
};

// The source's thread: once it runs, it alone touches the source, to its
// end; what it hears is gathered during a step and posted as one batch.
class DeviceFollower::Worker : private SourceListener {
public:
    Worker(DeviceFollower &follower, const SourceAddress &address, const SourceSettings &settings,
        std::shared_ptr<const CodePattern> pattern)
        : follower_(follower),
          pattern_(std::move(pattern)),
          source_(makeSource(address, settings, *this, pattern_.get())),
          // A file or a port opens at once, so that a file is followed from
          // its end as it was when asked; a network source first resolves
          // and connects, and a Modbus one polls, on the thread.
          startsAtOnce_(address.kind == SourceAddress::Kind::Path
              || address.kind == SourceAddress::Kind::StandardInput),
          wake_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
    {
    }

    ~Worker() override
    {
        stop();
        if (thread_.joinable())
            thread_.join();
        if (wake_ >= 0)
            ::close(wake_);
    }

    void start()
    {
        if (startsAtOnce_)
            source_->start();
        thread_ = std::thread([this] { run(); });
    }

    void stop()
    {
        if (stopping_.exchange(true))
            return;
        const std::uint64_t one = 1;
        if (wake_ >= 0)
            while (::write(wake_, &one, sizeof one) < 0 && errno == EINTR) { }
    }

    // What the source's thread heard since the window's thread last took it.
    SourceBatch taken()
    {
        const std::lock_guard lock(pendingGuard_);
        posted_ = false;
        return std::exchange(pending_, {});
    }

private:
    void run()
    {
        Source *source = source_.get();
        if (!startsAtOnce_)
            source->start();
        post();
        while (!stopping_ && !source->ended()) {
            const Source::Wait wait = source->waitFor();
            pollfd watched[2] = {{wake_, POLLIN, 0}, {wait.fd, short(wait.forWriting ? POLLOUT : POLLIN), 0}};
            int timeout = -1;
            if (const std::optional<Deadline> deadline = source->deadline()) {
                // Rounded up: woken a little early, the loop would only spin.
                const auto left = std::chrono::ceil<std::chrono::milliseconds>(
                    *deadline - std::chrono::steady_clock::now());
                timeout = int(std::clamp<std::int64_t>(left.count(), 0, 24 * 3600 * 1000));
            }
            if (::poll(watched, wait.fd >= 0 ? 2 : 1, timeout) < 0 && errno != EINTR)
                break;
            if (stopping_)
                break;
            source->process();
            post();
        }
        source_.reset();
        QMetaObject::invokeMethod(
            &follower_, [follower = &follower_] { emit follower->stopped(); }, Qt::QueuedConnection);
    }

    void post()
    {
        if (batch_.heard.empty())
            return;
        bool call = false;
        {
            // One call at a time is on its way: a source faster than the
            // window is taken in larger batches, not queued without end
            // before the user's keys.
            const std::lock_guard lock(pendingGuard_);
            if (pending_.heard.empty())
                pending_ = std::move(batch_);
            else
                pending_.heard.insert(pending_.heard.end(), batch_.heard.begin(), batch_.heard.end());
            call = !std::exchange(posted_, true);
        }
        batch_ = {};
        // The follower outlives this thread (it joins it), and a call posted
        // to it is dropped if it is gone before the call is delivered.
        if (call)
            QMetaObject::invokeMethod(
                &follower_, [follower = &follower_] { follower->take(follower->worker_->taken()); },
                Qt::QueuedConnection);
    }

    void codeSeen(std::uint32_t code, SeenTime seen) override
    {
        batch_.heard.emplace_back(SourceBatch::CodeHeard{code, seen});
    }
    void notACode(std::string_view, SeenTime) override { }
    void lineSkipped(std::string_view, SeenTime) override { }
    void sourceEvent(const SourceEvent &event) override { batch_.heard.emplace_back(event); }

    DeviceFollower &follower_;
    const std::shared_ptr<const CodePattern> pattern_;
    // Used by the thread alone once it runs.
    std::unique_ptr<Source> source_;
    const bool startsAtOnce_;
    const int wake_;
    std::atomic<bool> stopping_ = false;
    SourceBatch batch_; // this step's
    std::mutex pendingGuard_;
    SourceBatch pending_;
    bool posted_ = false;
    std::thread thread_;
};

DeviceFollower::DeviceFollower(const SourceAddress &address, const SourceSettings &settings,
    std::shared_ptr<const CodePattern> pattern, QObject *parent)
    : QObject(parent),
      worker_(std::make_unique<Worker>(*this, address, settings, std::move(pattern)))
{
}

DeviceFollower::~DeviceFollower() = default;

void DeviceFollower::start()
{
    worker_->start();
}

void DeviceFollower::stop()
{
    stopping_ = true;
    worker_->stop();
}

void DeviceFollower::setHealth(Health health, qint64 seen)
{
    if (health == health_)
        return;
    health_ = health;
    emit healthChanged(health, seen);
}

void DeviceFollower::take(const SourceBatch &batch)
{
    bool coded = false;
    for (const auto &heard : batch.heard) {
        // A listener may stop following from inside a signal.
        if (stopping_)
            return;
        if (const auto *code = std::get_if<SourceBatch::CodeHeard>(&heard)) {
            lastCode_ = code->code;
            hasCode_ = true;
            lostReason_.clear();
            const qint64 seen = millisSince1970(code->seen);
            setHealth(Health::Live, seen);
            emit codeRead(quint32(code->code), seen);
            coded = true;
            continue;
        }
        const SourceEvent &event = std::get<SourceEvent>(heard);
        switch (event.kind) {
        case SourceEvent::Kind::Lost: {
            QString reason;
            if (!event.words.empty())
                reason = QString::fromStdString(event.words);
            else if (event.error != 0)
                reason = QString::fromLocal8Bit(std::strerror(event.error));
            else
                reason = tr("closed by the other end");
            const bool reasonChanged = reason != lostReason_;
            lostReason_ = reason;
            if (health_ == Health::Lost) {
                // The loss goes on: the same spell, told anew.
                if (reasonChanged)
                    emit lostReasonChanged();
            } else {
                setHealth(Health::Lost, millisSince1970(event.time));
            }
            break;
        }
        case SourceEvent::Kind::Back:
            lostReason_.clear();
            setHealth(Health::Live, millisSince1970(event.time));
            break;
        case SourceEvent::Kind::Stale:
            // Lost says more: why, and that no code can come.
            if (health_ != Health::Lost)
                setHealth(Health::Stale, millisSince1970(event.time));
            break;
        }
    }
    if (coded && !stopping_)
        emit codesTold();
}
