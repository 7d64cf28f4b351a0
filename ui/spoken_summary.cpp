#include "spoken_summary.h"

#include "accessible_events.h"
#include "announcer.h"
#include "code_field.h"
#include "error_report.h"
#include "failure_report.h"
#include "window_texts.h"

#include <QTimer>

SpokenSummary::SpokenSummary(CodeField *field, QWidget *window)
    : QObject(window),
      field_(field),
      announcer_(Announcer::create(window))
{
}

void SpokenSummary::setInitial(const ErrorReport &report)
{
    field_->setAccessibleDescription(WindowTexts::spokenSummary(report));
}

void SpokenSummary::codeChanged(const ErrorReport &report)
{
    if (!AccessibleEvents::isListening())
        return;
    // An undecodable code has its own report, which speaks for itself.
    pending_ = WindowTexts::spokenSummary(report);
    if (!pause_) {
        constexpr int PAUSE_MS = 500;
        pause_ = new QTimer(this);
        pause_->setSingleShot(true);
        pause_->setInterval(PAUSE_MS);
        connect(pause_, &QTimer::timeout, this, [this] { FailureReport::guarded([this] { speak(); }); });
    }
    pause_->start();
}

void SpokenSummary::speak()
{
    if (pending_.isEmpty())
        return;
    field_->setAccessibleDescription(pending_);
    announcer_->announce(pending_);
}
