#pragma once

#include <QString>

#include <functional>
#include <utility>

class QWidget;

// The one place that decides how the user is told of a failure.
namespace FailureReport {

enum class Kind {
    Error,     // a modal error box with one OK button
    Unhandled, // a failure no handler dealt with: the user may go on or end the program
    Refused,   // input that was not taken: the user can only go on
};

// Shows a modal error box now.
void showError(QWidget *parent, const QString &text);

// Reports a failure as the generic report of unhandled failures does: the
// user may go on or end the program. The box opens once the current event is
// done, never inside a widget's own event handling.
void reportUnhandled(const QString &message) noexcept;
// Tells why input was not taken, in a box with one OK button, once the
// current event is done.
void reportRefused(const QString &why) noexcept;
// The same as reportUnhandled() for the exception being handled.
void reportCurrentException() noexcept;

// Runs a handler that Qt calls. An exception must never unwind through Qt's
// frames, so whatever it throws is reported here.
template <class Handler> void guarded(Handler &&handler) noexcept
{
    try {
        std::forward<Handler>(handler)();
    } catch (...) {
        reportCurrentException();
    }
}

// Where reports go instead of boxes, for tests; an empty sink restores the boxes.
using Sink = std::function<void(Kind kind, const QString &text)>;
void setSink(Sink sink);

} // namespace FailureReport
