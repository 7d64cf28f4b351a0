#pragma once

#include <QMargins>
#include <QObject>
#include <QPoint>

class QWidget;

// Keeps a top-level window at its position unless some of it, frame
// included, would lie off a small screen; then it goes wholly inside the
// screen's available area. On X11 the frame is asked for before the window is
// mapped; its extents may still arrive or change later, with no event of
// Qt's, so the window is placed again whenever the window manager sets them,
// and when it is exposed, moved or resized with a frame other than before.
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
    bool watching_ = false;
    bool exposed_ = false;
    QPoint wanted_; // where the window's frame is meant to be
    QMargins placedWithFrame_{-1, -1, -1, -1};
};
