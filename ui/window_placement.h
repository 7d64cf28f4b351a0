#pragma once

#include <QMargins>
#include <QObject>

class QTimer;
class QWidget;

// Keeps a top-level window at its position unless some of it, frame
// included, would lie off a small screen; then it goes wholly inside the
// screen's available area. The window manager's frame is known only once the
// window is on screen, and its extents may arrive after the first expose, so
// the window is placed again whenever they become known or change.
class WindowPlacement : public QObject {
    Q_OBJECT

public:
    explicit WindowPlacement(QWidget *window);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void place();
    void placeIfFrameChanged();

    QWidget *window_;
    QTimer *settling_ = nullptr;
    QMargins placedWithFrame_{-1, -1, -1, -1};
    int checksLeft_ = 0;
};
