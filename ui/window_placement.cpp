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
        window_->windowHandle()->installEventFilter(this);
        connect(new FrameExtents(window_->windowHandle()), &FrameExtents::changed, this,
            &WindowPlacement::placeIfFrameChanged);
        place();
    } else if (watched == window_->windowHandle()) {
        switch (event->type()) {
        case QEvent::Expose:
        case QEvent::Move:
        case QEvent::Resize: placeIfFrameChanged(); break;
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
    const QRect available = screen->availableGeometry();
    const QRect frame = window_->frameGeometry();
    const QPoint topLeft(
        std::max(available.left(), std::min(frame.left(), available.right() + 1 - frame.width())),
        std::max(available.top(), std::min(frame.top(), available.bottom() + 1 - frame.height())));
    if (topLeft != frame.topLeft())
        window_->move(topLeft);
}
