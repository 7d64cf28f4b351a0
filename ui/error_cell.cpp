#include "error_cell.h"

#include "accessible_events.h"

#include <QKeyEvent>
#include <QPainter>

ErrorCell::ErrorCell(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Reached by Tab and the arrow keys only: a click flips the bit but
    // leaves the focus in the code field, where typing goes on.
    setFocusPolicy(Qt::NoFocus);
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
    const QColor fill = QColor::fromRgb(on_ ? CELL_ON_COLOR : CELL_OFF_COLOR);
    painter.fillRect(rect().adjusted(1, 1, -1, -1), fill);
    if (hasFocus()) {
        // A black frame inside the outline reads on red and white alike, and
        // stays clear of the caption.
        const QRect frame = rect().adjusted(2, 2, -2, -2);
        painter.fillRect(frame, Qt::black);
        painter.fillRect(frame.adjusted(2, 2, -2, -2), fill);
    }
}

void ErrorCell::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit toggleRequested();
    event->accept();
}

void ErrorCell::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The second press of a double click: its release toggles once more.
    event->accept();
}

void ErrorCell::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Space && event->modifiers() == Qt::NoModifier) {
        emit toggleRequested();
        return;
    }
    // Arrows and digits are the grid's and the window's.
    event->ignore();
}

void ErrorCell::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    update();
    emit focusChanged(true);
}

void ErrorCell::focusOutEvent(QFocusEvent *event)
{
    QWidget::focusOutEvent(event);
    update();
    emit focusChanged(false);
}
