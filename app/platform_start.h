#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QtGlobal>

// Qt aborts when no platform can start (no display, one that cannot be
// opened, a platform it does not have) or when it gives up later (no screen
// for the window, as linuxfb without a frame buffer): a page of text,
// SIGABRT and a core file, as if the program had crashed. While this object
// lives, that is Qt's reason on standard error and exit status 2 instead.
// Qt's platform warnings are held while the application object is made:
// passed on once the window system has answered, or told as the reason when
// it could not start. Every message Qt passes on shows what it echoes
// escaped, as the program's own do.
class PlatformStart {
public:
    // argc, argv: as the application object gets them.
    PlatformStart(const char *programName, int argc, char *argv[]);
    // The application object is made: messages are no longer held.
    void done();
    // The window is shown: a later failure is no failure to open it.
    void shown() { shown_ = true; }
    ~PlatformStart();

    PlatformStart(const PlatformStart &) = delete;
    PlatformStart &operator=(const PlatformStart &) = delete;

private:
    struct HeldMessage {
        QtMsgType type;
        QByteArray category;
        QString text;
    };
    static void onMessage(QtMsgType type, const QMessageLogContext &context, const QString &text);
    void passOn(QtMsgType type, const QMessageLogContext &context, const QString &text) const;
    [[noreturn]] void fail(const QString &fatal) const;

    QtMessageHandler previous_ = nullptr;
    const char *programName_;
    QByteArray platform_; // asked for with -platform or QT_QPA_PLATFORM; empty: Qt's default
    QList<HeldMessage> held_;
    bool done_ = false;
    bool shown_ = false;
};
