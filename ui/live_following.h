#pragma once

#include "device_follower.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class Announcer;
class CodePattern;
class ErrorHistory;
class QTimer;
class QWidget;

// What the window does while it follows a device: the live code handed on
// for the field and the grid unless the user paused by typing, the title's
// words for what is followed and how it is, and raised and cleared errors
// spoken as they happen. Made only when following is asked for.
class LiveFollowing : public QObject {
    Q_OBJECT

public:
    // How often at most a sentence is spoken; what comes faster is summed up.
    static constexpr int SPEAK_EVERY_MS = 1500;
    using BitText = std::function<QString(int bit)>;

    LiveFollowing(QWidget *window, BitText bitText);
    ~LiveFollowing() override;

    // Follows source (as --watch names it), after any source followed before;
    // why not, in a sentence, when it names none or the pattern is broken.
    [[nodiscard]] QString follow(const QString &source, const SourceSettings &settings,
        const std::optional<std::string> &pattern = std::nullopt);
    void stop();
    [[nodiscard]] bool isFollowing() const { return follower_ != nullptr; }
    [[nodiscard]] bool isPaused() const { return paused_; }
    [[nodiscard]] const QString &source() const { return source_; }
    [[nodiscard]] const SourceSettings &settings() const { return settings_; }
    // Whether the source was a serial port when following began.
    [[nodiscard]] bool followsSerialPort() const { return serialPort_; }
    [[nodiscard]] DeviceFollower *follower() const { return follower_.get(); }
    // The user changed the code: the live one is no longer shown.
    void pause();
    // The live code is shown again.
    void resume();
    // "following SOURCE (live)", for the title; empty when not following.
    [[nodiscard]] QString stateText() const;
    // The last sentence spoken.
    [[nodiscard]] QString lastSpoken() const;
    // Changes come faster than they can be said: how many, in a sentence.
    [[nodiscard]] static QString countedChanges(int raised, int cleared);
    // At most this many active errors are named when changes are summed up.
    static constexpr int MOST_NAMED = 3;
    // How many changes, then what is active now (texts in the grid's
    // order), the first MOST_NAMED by name.
    [[nodiscard]] static QString summedChanges(int raised, int cleared, const QStringList &active);

signals:
    // The code to show: the live one, while not paused.
    void showCode(quint32 code);
    // stateText() changed.
    void stateChanged();
    // Every code seen, paused or not (for the history).
    void codeSeen(quint32 code, qint64 seen);
    void healthChanged(DeviceFollower::Health health, qint64 seen);

private:
    void onCode(quint32 code, qint64 seen);
    void onHealth(DeviceFollower::Health health);
    void say(const QString &sentence);
    void sayPending();
    // Changes wait a gap before they are said.
    void holdChanges();

    QWidget *window_;
    BitText bitText_;
    std::unique_ptr<DeviceFollower> follower_;
    std::unique_ptr<ErrorHistory> changes_;
    QString source_;
    SourceSettings settings_;
    bool serialPort_ = false;
    bool paused_ = false;
    DeviceFollower::Health health_ = DeviceFollower::Health::Waiting;
    Announcer *announcer_ = nullptr;
    QTimer *speakGap_ = nullptr;
    QStringList pending_;
    int pendingRaised_ = 0;
    int pendingCleared_ = 0;
};
