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
    if (observer())
        observer()(&event);
    QAccessible::updateAccessibility(&event);
}

} // namespace

bool isListening()
{
    return observer() || QAccessible::isActive();
}

void checkedChanged(QObject *object)
{
    // Without a listener Qt would still build and cache the object's
    // interface, on the keystroke's path, only to drop the event.
    if (!isListening())
        return;
    QAccessible::State changed;
    changed.checked = true;
    QAccessibleStateChangeEvent event(object, changed);
    raise(event);
}

void shown(QObject *object)
{
    if (!isListening())
        return;
    QAccessibleEvent event(object, QAccessible::ObjectShow);
    raise(event);
}

void setObserver(Observer newObserver)
{
    observer() = std::move(newObserver);
}

} // namespace AccessibleEvents
