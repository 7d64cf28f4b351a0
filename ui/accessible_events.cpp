/*
 * Routes accessibility events through raise(), which hands each event to an optional observer and
 * then to Qt. The observer lives in a function-local static set by setObserver, and events are
 * built only while isListening() is true.
 */
#include "accessible_events.h"

#include <QAccessible>

namespace AccessibleEvents {
namespace {

Observer &observer()
{
    static Observer instance;
    return instance;
}

void raise(QAccessibleEvent &event)
{
    // The observer sees the event even when Qt has no active assistive tool.
    if (observer())
        observer()(&event);
    QAccessible::updateAccessibility(&event);
}

} // namespace

bool isListening()
{
    return observer() || QAccessible::isActive();
}

void shown(QObject *object)
{
    // Nothing is built when no one listens.
    if (!isListening())
        return;
    QAccessibleEvent event(object, QAccessible::ObjectShow);
    raise(event);
}

void rowsAdded(QObject *table, int first, int last)
{
    if (!isListening())
        return;
    QAccessibleTableModelChangeEvent event(table, QAccessibleTableModelChangeEvent::RowsInserted);
    event.setFirstRow(first);
    event.setLastRow(last);
    raise(event);
}

void setObserver(Observer newObserver)
{
    observer() = std::move(newObserver);
}

} // namespace AccessibleEvents
