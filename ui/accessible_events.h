#pragma once

#include <functional>

class QAccessibleEvent;
class QObject;

// The events widgets raise for assistive tools; a unit of its own, so that
// widgets need not know the interfaces that describe them.
namespace AccessibleEvents {

// Whether an assistive tool (or a test) listens: work done only for them is
// skipped otherwise.
[[nodiscard]] bool isListening();

// Tells assistive tools that a notification was shown, which a screen reader speaks.
void shown(QObject *object);

// Tells assistive tools that a table has new rows, first to last.
void rowsAdded(QObject *table, int first, int last);

// Qt delivers events only while an assistive tool listens, so tests watch here.
using Observer = std::function<void(QAccessibleEvent *event)>;
void setObserver(Observer observer);

} // namespace AccessibleEvents
