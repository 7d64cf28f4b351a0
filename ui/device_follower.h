#pragma once

#include "source.h"
#include "source_address.h"
#include "source_settings.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <memory>

class CodePattern;
class QSocketNotifier;
class QTimer;

// Follows one source (sources/) through Qt's event loop: a notifier on the
// descriptor it waits on and a timer for its next deadline, asked again after
// each process(), as the terminal's loop asks. The window hears codes and
// the source's health as signals, and knows nothing of how they were read.
class DeviceFollower : public QObject, private SourceListener {
    Q_OBJECT

public:
    enum class Health { Waiting, Live, Lost, Stale };

    // pattern: where codes sit in a line, or null for the default rule; kept
    // alive by the caller.
    DeviceFollower(const SourceAddress &address, const SourceSettings &settings,
        const CodePattern *pattern = nullptr, QObject *parent = nullptr);
    ~DeviceFollower() override;

    void start();
    [[nodiscard]] Health health() const { return health_; }
    // Lost: why, in the system's or the library's words; empty otherwise.
    [[nodiscard]] const QString &lostReason() const { return lostReason_; }
    [[nodiscard]] bool hasCode() const { return hasCode_; }
    [[nodiscard]] std::uint32_t lastCode() const { return lastCode_; }

signals:
    // Every code read, repeats included; seen: milliseconds since 1970 (UTC).
    void codeRead(quint32 code, qint64 seen);
    void healthChanged(DeviceFollower::Health health, qint64 seen);

private:
    void codeSeen(std::uint32_t code, SeenTime seen) override;
    void notACode(std::string_view text, SeenTime seen) override;
    void lineSkipped(std::string_view why, SeenTime seen) override;
    void sourceEvent(const SourceEvent &event) override;

    void step();
    // Waits for what the source now asks for.
    void arm();
    void setHealth(Health health, SeenTime seen);

    std::unique_ptr<Source> source_;
    QSocketNotifier *notifier_ = nullptr;
    Source::Wait armed_;
    QTimer *timer_;
    Health health_ = Health::Waiting;
    QString lostReason_;
    std::uint32_t lastCode_ = 0;
    bool hasCode_ = false;
};
