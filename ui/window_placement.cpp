#include "window_placement.h"

#include <QEvent>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace {

// Some window managers set the frame's extents without a configure event
// that Qt would pass on: for a while after showing, look at them now and then.
constexpr int SETTLING_CHECK_MS = 50;
constexpr int SETTLING_CHECKS = 40;

} // namespace

WindowPlacement::WindowPlacement(QWidget *window) : QObject(window), window_(window)
{
    window_->installEventFilter(this);
}

bool WindowPlacement::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == window_ && event->type() == QEvent::Show && !event->spontaneous() && !settling_
        && window_->windowHandle()) {
        window_->windowHandle()->installEventFilter(this);
        settling_ = new QTimer(this);
        settling_->setInterval(SETTLING_CHECK_MS);
        connect(settling_, &QTimer::timeout, this, [this] {
            placeIfFrameChanged();
            if (--checksLeft_ <= 0)
                settling_->stop();
        });
        checksLeft_ = SETTLING_CHECKS;
        settling_->start();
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
