#pragma once

#include <functional>

class ErrorShape;
class QAccessibleEvent;

// What a screen reader gets of the window: the code field's value is the
// eight characters shown, each cell is one check box named by its label, and
// the labels add no objects of their own.
namespace Accessibility {

// Installs the interfaces; once per application is enough, more is harmless.
void install();

// Tells assistive tools that a cell turned on or off.
void cellStateChanged(ErrorShape *cell);

// Qt delivers events only while an assistive tool listens, so tests watch here.
using EventObserver = std::function<void(QAccessibleEvent *event)>;
void setEventObserver(EventObserver observer);

} // namespace Accessibility
