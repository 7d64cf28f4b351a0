#pragma once

#include <functional>

class Announcer;
class ErrorShape;
class QAccessibleEvent;

// What a screen reader gets of the window: the code field's value is the
// eight characters shown, each cell is one check box named by its label, and
// the labels add no objects of their own.
namespace Accessibility {

// Installs the interfaces; once per application is enough, more is harmless.
void install();

// Whether an assistive tool (or a test) listens: work done only for them is
// skipped otherwise.
[[nodiscard]] bool isListening();

// Tells assistive tools that a cell turned on or off.
void cellStateChanged(ErrorShape *cell);

// Shows the announcer's notification, which a screen reader speaks.
void announced(Announcer *announcer);

// Qt delivers events only while an assistive tool listens, so tests watch here.
using EventObserver = std::function<void(QAccessibleEvent *event)>;
void setEventObserver(EventObserver observer);

} // namespace Accessibility
