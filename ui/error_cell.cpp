#include "error_cell.h"

#include "accessible_events.h"

#include <QPainter>

ErrorCell::ErrorCell(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void ErrorCell::setOn(bool on)
{
    if (on == on_)
        return;
    on_ = on;
    update();
    AccessibleEvents::checkedChanged(this);
}

void ErrorCell::paintEvent(QPaintEvent * /*event*/)
{
    // Two fills instead of a pen keep the outline one logical pixel, unbroken,
    // at any scale factor.
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    painter.fillRect(rect().adjusted(1, 1, -1, -1), QColor::fromRgb(on_ ? CELL_ON_COLOR : CELL_OFF_COLOR));
}
