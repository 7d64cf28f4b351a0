/*
 * Creates a hidden announcer under its parent; announce() stores the text, then raises a shown
 * event for it.
 */
#include "announcer.h"

#include "accessible_events.h"

Announcer *Announcer::create(QWidget *parent)
{
    auto *announcer = new Announcer;
    announcer->setObjectName(QStringLiteral("announcer"));
    announcer->setParent(parent);
    announcer->hide();
    return announcer;
}

void Announcer::announce(const QString &text)
{
    text_ = text;
    AccessibleEvents::shown(this);
}
