#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>

class QWindow;

// Tells when an X11 window manager sets or changes the frame around a
// window, which Qt learns of without passing it on; and asks for the frame
// before the window is mapped, so that it can be placed with it from the
// start. Does nothing on other platforms, where frames are known otherwise.
class FrameExtents : public QObject, public QAbstractNativeEventFilter {
    Q_OBJECT

public:
    // window: a top-level whose native window exists and is not yet mapped.
    explicit FrameExtents(QWindow *window);
    ~FrameExtents() override;

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

signals:
    // Qt has read the new extents when this arrives.
    void changed();

private:
    quint32 window_ = 0;
    quint32 extentsAtom_ = 0;
};
