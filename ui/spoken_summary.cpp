#include "spoken_summary.h"

#include "accessible_events.h"
#include "announcer.h"
#include "code_field.h"
#include "error_report.h"
#include "failure_report.h"
#include "window_texts.h"

#include <QTimer>

namespace {

SpokenSummary::PauseStarter &pauseStarter()
{
    static SpokenSummary::PauseStarter starter;
    return starter;
}

} // namespace

void SpokenSummary::setPauseStarter(PauseStarter starter)
{
    pauseStarter() = std::move(starter);
}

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
    const auto whenOver = [this] { FailureReport::guarded([this] { speak(); }); };
    if (pauseStarter()) {
        pauseStarter()(PAUSE, whenOver);
        return;
    }
    if (!pause_) {
        pause_ = new QTimer(this);
        pause_->setSingleShot(true);
        pause_->setInterval(PAUSE);
        connect(pause_, &QTimer::timeout, this, whenOver);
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
