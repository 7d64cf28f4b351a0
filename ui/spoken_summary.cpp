#include "spoken_summary.h"

#include "accessible_events.h"
#include "announcer.h"
#include "code_field.h"
#include "error_report.h"
#include "failure_report.h"
#include "window_texts.h"

#include <QEvent>
#include <QTimer>

#include <utility>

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
    field_->installEventFilter(this);
}

bool SpokenSummary::eventFilter(QObject *watched, QEvent *event)
{
    // A screen reader reads the field's description as the focus arrives,
    // right after this event: a summary still waiting for its pause is read
    // then, and need not be spoken again.
    if (watched == field_ && event->type() == QEvent::FocusIn && !pending_.isEmpty()) {
        field_->setAccessibleDescription(std::exchange(pending_, {}));
        if (pause_)
            pause_->stop();
    }
    return QObject::eventFilter(watched, event);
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

void SpokenSummary::announce(const QString &text)
{
    announcer_->announce(text);
}

void SpokenSummary::speak()
{
    const QString summary = std::exchange(pending_, {});
    if (summary.isEmpty())
        return;
    field_->setAccessibleDescription(summary);
    announcer_->announce(summary);
}
