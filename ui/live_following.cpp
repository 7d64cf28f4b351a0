/*
 * Follows one device source at a time: follow() parses the source, compiles a code pattern only
 * when the source reads lines, then builds a DeviceFollower and an ErrorHistory whose episodes
 * become pending sentences. Each code reaches onCode, which feeds the history and speaks pending
 * changes at once or leaves them for the speakGap_ timer to sum up. Health changes and lost
 * reasons are spoken and then hold later changes back for SPEAK_EVERY_MS. pause() and resume()
 * only gate showCode and what is spoken; stop() hands the old follower off to delete itself once
 * it has stopped.
 */
#include "live_following.h"

#include "announcer.h"
#include "code_pattern.h"
#include "error_history.h"

#include <QTimer>
#include <QWidget>

#include <utility>

LiveFollowing::LiveFollowing(QWidget *window, BitText bitText)
    : QObject(window),
      window_(window),
      bitText_(std::move(bitText))
{
}

LiveFollowing::~LiveFollowing() = default;

QString LiveFollowing::follow(
    const QString &source, const SourceSettings &settings, const std::optional<std::string> &pattern)
{
    const std::optional<SourceAddress> address = SourceAddress::read(source.toStdString());
    if (!address)
        return tr("'%1' names no source.").arg(source);
    std::shared_ptr<const CodePattern> compiled;
    // A pattern given for a source that does not read lines is ignored here, not refused.
    if (pattern && address->readsLines()) {
        std::string error;
        compiled = CodePattern::compile(*pattern, error);
        if (!compiled)
            return QString::fromStdString(error);
    }
    // Stopping only after the source and pattern are checked keeps any current following running
    // when follow() fails.
    stop();
    source_ = source;
    settings_ = settings;
    serialPort_ = address->kind == SourceAddress::Kind::Path && address->isSerialPort();
    paused_ = false;
    // Back to Waiting so that the new source's first Live is not spoken as "Source back".
    health_ = DeviceFollower::Health::Waiting;
    // Raised and cleared as the live code tells them, for the listener.
    changes_ = std::make_unique<ErrorHistory>([this](const HistoryEpisode &episode) {
        // The counts feed summedChanges when more than one change waits in pending_.
        if (episode.change == HistoryEpisode::Change::Raised)
            ++pendingRaised_;
        else
            ++pendingCleared_;
        const QString text = bitText_(episode.bit);
        pending_.append(episode.change == HistoryEpisode::Change::Raised ? tr("Raised: %1").arg(text)
                                                                         : tr("Cleared: %1").arg(text));
    });
    follower_ = std::make_unique<DeviceFollower>(*address, settings, std::move(compiled));
    connect(follower_.get(), &DeviceFollower::codeRead, this, &LiveFollowing::onCode);
    // Of a burst, the field shows the last code, once.
    connect(follower_.get(), &DeviceFollower::codesTold, this, [this] {
        if (!paused_)
            emit showCode(follower_->lastCode());
    });
    connect(follower_.get(), &DeviceFollower::healthChanged, this,
        [this](DeviceFollower::Health health, qint64 seen) {
            onHealth(health);
            emit healthChanged(health, seen);
        });
    connect(follower_.get(), &DeviceFollower::lostReasonChanged, this, [this] {
        say(tr("Source lost: %1").arg(follower_->lostReason()));
        holdChanges();
        emit stateChanged();
    });
    emit stateChanged();
    follower_->start();
    return {};
}

void LiveFollowing::stop()
{
    if (!follower_)
        return;
    // Its thread may be inside a poll: it ends on its own, unwaited for,
    // and is waited for only if the window closes first. It may also be
    // inside its own signal: gone once that returns.
    DeviceFollower *ending = follower_.release();
    // Cuts every connection to this object, so a late codeRead cannot reach onCode after changes_
    // is reset below.
    ending->disconnect(this);
    ending->setParent(this);
    connect(ending, &DeviceFollower::stopped, ending, &QObject::deleteLater);
    ending->stop();
    // The next follow() starts a fresh history, so the old source's active errors are not told as
    // cleared or raised again.
    changes_.reset();
    source_.clear();
    paused_ = false;
    pending_.clear();
    pendingRaised_ = pendingCleared_ = 0;
    emit stateChanged();
}

void LiveFollowing::pause()
{
    if (!follower_ || paused_)
        return;
    paused_ = true;
    say(tr("Following paused"));
    emit stateChanged();
}

void LiveFollowing::resume()
{
    if (!follower_ || !paused_)
        return;
    paused_ = false;
    // With the live code: the field's summary stays silent for a live code.
    say(follower_->hasCode() ? tr("Following resumed: %1", "then the live code")
                                   .arg(QString::asprintf("%08X", unsigned(follower_->lastCode())))
                             : tr("Following resumed"));
    emit stateChanged();
    if (follower_->hasCode())
        emit showCode(follower_->lastCode());
}

QString LiveFollowing::stateText() const
{
    if (!follower_)
        return {};
    if (paused_)
        return tr("%1 (paused)", "title: the source followed").arg(source_);
    switch (follower_->health()) {
    case DeviceFollower::Health::Waiting:
        return tr("%1 (waiting)", "title: the source followed").arg(source_);
    case DeviceFollower::Health::Live: return tr("%1 (live)", "title: the source followed").arg(source_);
    case DeviceFollower::Health::Lost:
        return tr("%1 (lost: %2)", "title: the source followed, why it was lost")
            .arg(source_, follower_->lostReason());
    case DeviceFollower::Health::Stale: return tr("%1 (stale)", "title: the source followed").arg(source_);
    }
    return {};
}

QString LiveFollowing::lastSpoken() const
{
    return announcer_ ? announcer_->text() : QString();
}

void LiveFollowing::onCode(quint32 code, qint64 seen)
{
    changes_->feed(LogTime::atLine(0), code);
    // Paused, the user reads a code of their own: the device's changes
    // would talk over it.
    if (paused_) {
        // The history is still fed while paused, so after resume() only changes from then on are
        // spoken.
        pending_.clear();
        pendingRaised_ = pendingCleared_ = 0;
    }
    // With the gap timer running, changes pile up and its timeout says them together: three
    // changes within 1500 ms of the last sentence become one summary.
    if (!pending_.isEmpty() && !(speakGap_ && speakGap_->isActive()))
        sayPending();
    emit codeSeen(code, seen);
}

void LiveFollowing::onHealth(DeviceFollower::Health health)
{
    // Keeps the previous health to tell a first connection from a return.
    const DeviceFollower::Health before = std::exchange(health_, health);
    QString sentence;
    switch (health) {
    case DeviceFollower::Health::Waiting: break;
    case DeviceFollower::Health::Live:
        // Live after Waiting is the first contact and stays silent; after Lost or Stale it is a
        // return.
        if (before != DeviceFollower::Health::Waiting)
            sentence = tr("Source back");
        break;
    case DeviceFollower::Health::Lost: sentence = tr("Source lost: %1").arg(follower_->lostReason()); break;
    case DeviceFollower::Health::Stale: sentence = tr("Source stale"); break;
    }
    if (!sentence.isEmpty()) {
        say(sentence);
        // The codes a source brings back with it would cut the sentence
        // short: they wait their turn.
        holdChanges();
    }
    emit stateChanged();
}

void LiveFollowing::say(const QString &sentence)
{
    // The announcer is made on the first sentence and reused after.
    if (!announcer_)
        announcer_ = Announcer::create(window_);
    announcer_->announce(sentence);
}

QString LiveFollowing::countedChanges(int raised, int cleared)
{
    const QString raisedPart = raised == 1 ? tr("1 error raised") : tr("%1 errors raised").arg(raised);
    // Raised 2, cleared 1 gives "2 errors raised, 1 cleared"; raised 0, cleared 0 gives "0 errors
    // raised".
    if (cleared == 0)
        return raisedPart;
    if (raised == 0)
        return cleared == 1 ? tr("1 error cleared") : tr("%1 errors cleared").arg(cleared);
    return tr("%1, %2 cleared", "errors raised, then how many cleared").arg(raisedPart).arg(cleared);
}

QString LiveFollowing::summedChanges(int raised, int cleared, const QStringList &active)
{
    const QString counted = countedChanges(raised, cleared);
    if (active.isEmpty())
        return tr("%1; now none active", "changes counted, then that no error is active").arg(counted);
    // With five active errors A to E and MOST_NAMED 3: "A, B, C and 2 more".
    QString named = active.mid(0, MOST_NAMED).join(QStringLiteral(", "));
    if (active.size() > MOST_NAMED)
        named = tr("%1 and %n more", "the first active errors named, then how many others",
            int(active.size() - MOST_NAMED))
                    .arg(named);
    return tr("%1; now %n active: %2", "changes counted, then the errors active now", int(active.size()))
        .arg(counted, named);
}

void LiveFollowing::sayPending()
{
    if (pending_.isEmpty())
        return;
    // One change in a gap is said as it is; more are counted, and what
    // they left active is named: a count alone tells nothing of the state.
    if (pending_.size() == 1) {
        say(pending_.front());
    } else {
        QStringList active;
        // What is active is read from the follower's last code, bits 0 to 31 in order, not from
        // the pending episodes.
        const std::uint32_t code = follower_->lastCode();
        for (int bit = 0; bit < 32; ++bit) {
            if ((code >> bit & 1U) != 0)
                active << bitText_(bit);
        }
        say(summedChanges(pendingRaised_, pendingCleared_, active));
    }
    pending_.clear();
    pendingRaised_ = pendingCleared_ = 0;
    // Restarting the gap makes the next changes wait a full SPEAK_EVERY_MS after this sentence.
    holdChanges();
}

void LiveFollowing::holdChanges()
{
    // Made once, single-shot; each start() restarts it, so every sentence pushes pending speech
    // back by the whole interval.
    if (!speakGap_) {
        speakGap_ = new QTimer(this);
        speakGap_->setSingleShot(true);
        speakGap_->setInterval(SPEAK_EVERY_MS);
        connect(speakGap_, &QTimer::timeout, this, &LiveFollowing::sayPending);
    }
    speakGap_->start();
}
