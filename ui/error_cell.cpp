#include "error_cell.h"

#include <QEvent>
#include <QPainter>

ErrorCell::ErrorCell(QWidget *parent) : QAbstractButton(parent)
{
    setCheckable(true);
    // Reached by Tab and the arrow keys only: a click flips the bit but
    // leaves the focus in the code field, where typing goes on.
    setFocusPolicy(Qt::NoFocus);
}

void ErrorCell::showOn(bool on)
{
    showing_ = true;
    setChecked(on);
    showing_ = false;
}

void ErrorCell::nextCheckState()
{
    // A click asks through clicked(); the field's change sets the state.
}

void ErrorCell::checkStateSet()
{
    // toggle() has set the state already, without asking: ask now, and the
    // answer, through showOn(), sets it again.
    if (!showing_)
        emit toggleRequested();
}

bool ErrorCell::event(QEvent *event)
{
    const bool handled = QAbstractButton::event(event);
    if (event->type() == QEvent::Polish || event->type() == QEvent::StyleChange) {
        // Styles make buttons see-through and lit on hover; a cell paints
        // every pixel of itself, always the same, so that a keystroke
        // repaints the cells it turns and nothing behind them.
        setAttribute(Qt::WA_OpaquePaintEvent);
        setAttribute(Qt::WA_Hover, false);
    }
    return handled;
}

void ErrorCell::paintEvent(QPaintEvent * /*event*/)
{
    // Two fills instead of a pen keep the outline one logical pixel, unbroken,
    // at any scale factor.
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    const QColor fill = QColor::fromRgb(isChecked() ? CELL_ON_COLOR : CELL_OFF_COLOR);
    painter.fillRect(rect().adjusted(1, 1, -1, -1), fill);
    if (hasFocus()) {
        // A black frame inside the outline reads on red and white alike, and
        // stays clear of the caption.
        const QRect frame = rect().adjusted(2, 2, -2, -2);
        painter.fillRect(frame, Qt::black);
        painter.fillRect(frame.adjusted(2, 2, -2, -2), fill);
    }
}

void ErrorCell::focusInEvent(QFocusEvent *event)
{
    // Qt moves the group's one Tab stop here.
    QAbstractButton::focusInEvent(event);
    emit focusChanged(true);
}

void ErrorCell::focusOutEvent(QFocusEvent *event)
{
    QAbstractButton::focusOutEvent(event);
    emit focusChanged(false);
}
