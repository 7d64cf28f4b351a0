#pragma once

#include "source_address.h"
#include "source_settings.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <memory>

class CodePattern;
struct SourceBatch;

// Follows one source (sources/) on a thread of its own, so that a Modbus
// poll or a connection that waits for its answer never holds up typing or
// painting: the thread drives the source as the terminal's loop does, and
// hands what it heard to the window's thread in one queued call after each
// step. The window hears codes and the source's health as signals, and
// knows nothing of how they were read.
class DeviceFollower : public QObject {
    Q_OBJECT

public:
    enum class Health { Waiting, Live, Lost, Stale };

    // pattern: where codes sit in a line, or null for the default rule.
    DeviceFollower(const SourceAddress &address, const SourceSettings &settings,
        std::shared_ptr<const CodePattern> pattern = {}, QObject *parent = nullptr);
    // Ends the thread and waits for it: at most the step it is in (a
    // Modbus poll waits a second at most).
    ~DeviceFollower() override;

    void start();
    // Asks the thread to end after its step, without waiting; stopped() once
    // it has. Nothing more is heard of the source.
    void stop();
    [[nodiscard]] Health health() const { return health_; }
    // Lost: why, in the system's or the library's words; empty otherwise.
    [[nodiscard]] const QString &lostReason() const { return lostReason_; }
    [[nodiscard]] bool hasCode() const { return hasCode_; }
    [[nodiscard]] std::uint32_t lastCode() const { return lastCode_; }

signals:
    // Every code read, repeats included; seen: milliseconds since 1970 (UTC).
    void codeRead(quint32 code, qint64 seen);
    void healthChanged(DeviceFollower::Health health, qint64 seen);
    // Still lost, for another reason than lostReason() was: a retry failed
    // otherwise than the loss (unplugged, then no such port).
    void lostReasonChanged();
    // After the codes read at once (a burst of lines, one poll): the last of
    // them is lastCode().
    void codesTold();
    void stopped();

private:
    class Worker;

    // On the window's thread: what the source's thread heard in one step.
    void take(const SourceBatch &batch);
    void setHealth(Health health, qint64 seen);

    std::unique_ptr<Worker> worker_;
    bool stopping_ = false;
    Health health_ = Health::Waiting;
    QString lostReason_;
    std::uint32_t lastCode_ = 0;
    bool hasCode_ = false;
};
