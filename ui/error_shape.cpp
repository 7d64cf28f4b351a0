#include "error_shape.h"

#include "accessibility.h"

#include <QPainter>

ErrorShape::ErrorShape(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void ErrorShape::setOn(bool on)
{
    if (on == on_)
        return;
    on_ = on;
    update();
    Accessibility::cellStateChanged(this);
}

void ErrorShape::paintEvent(QPaintEvent * /*event*/)
{
    // Two fills instead of a pen keep the outline one logical pixel, unbroken,
    // at any scale factor.
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    painter.fillRect(rect().adjusted(1, 1, -1, -1), QColor::fromRgb(on_ ? CELL_ON_COLOR : CELL_OFF_COLOR));
}
