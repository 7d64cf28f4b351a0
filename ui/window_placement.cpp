#include "window_placement.h"

#include "frame_extents.h"

#include <QEvent>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <algorithm>

WindowPlacement::WindowPlacement(QWidget *window) : QObject(window), window_(window)
{
    window_->installEventFilter(this);
}

bool WindowPlacement::eventFilter(QObject *watched, QEvent *event)
{
    // Shown, not yet mapped.
    if (watched == window_ && event->type() == QEvent::Show && !event->spontaneous() && !watching_
        && window_->windowHandle()) {
        watching_ = true;
        wanted_ = window_->pos(); // the frame's, also before Qt has applied it
        window_->windowHandle()->installEventFilter(this);
        connect(new FrameExtents(window_->windowHandle()), &FrameExtents::changed, this,
            &WindowPlacement::placeIfFrameChanged);
        place();
    } else if (watched == window_->windowHandle()) {
        switch (event->type()) {
        case QEvent::Expose:
            exposed_ = exposed_ || window_->windowHandle()->isExposed();
            placeIfFrameChanged();
            break;
        case QEvent::Move:
            // Until the window is on screen, moves are the window manager's
            // passing states (reparenting, answers to earlier requests);
            // after that, where the window is, by the user's hand or ours.
            // Read with the frame it was placed with: Qt also reports a move
            // when only the frame changed, and the new frame is applied below.
            if (exposed_)
                wanted_ = window_->windowHandle()->position()
                    - QPoint(placedWithFrame_.left(), placedWithFrame_.top());
            placeIfFrameChanged();
            break;
        // Grown (a pane opened beside the design's panel), it may reach off
        // the screen.
        case QEvent::Resize:
            if (exposed_)
                place();
            else
                placeIfFrameChanged();
            break;
        default: break;
        }
    }
    return QObject::eventFilter(watched, event);
}

void WindowPlacement::placeIfFrameChanged()
{
    const QWindow *window = window_->windowHandle();
    if (window && window->isVisible() && window->frameMargins() != placedWithFrame_)
        place();
}

void WindowPlacement::place()
{
    const QScreen *screen = window_->screen();
    if (!screen || !window_->windowHandle())
        return;
    placedWithFrame_ = window_->windowHandle()->frameMargins();
    // From where the window is meant to be, not from Qt's idea of where it
    // is: while the window manager frames it, that passes through other places.
    const QRect available = screen->availableGeometry();
    const QRect frame(wanted_, window_->size().grownBy(placedWithFrame_));
    const QPoint topLeft(
        std::max(available.left(), std::min(frame.left(), available.right() + 1 - frame.width())),
        std::max(available.top(), std::min(frame.top(), available.bottom() + 1 - frame.height())));
    if (topLeft == frame.topLeft())
        return;
    wanted_ = topLeft;
    // The contents' position, computed with the frame just read, so that an
    // older frame of Qt's cannot shift it.
    window_->setGeometry(
        QRect(topLeft + QPoint(placedWithFrame_.left(), placedWithFrame_.top()), window_->size()));
}
