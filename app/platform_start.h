#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QtGlobal>

// Qt aborts when no platform can start (no display, or one that cannot be
// opened): a page of text, SIGABRT and a core file, as if the program had
// crashed. While the application object is made, that is one line on
// standard error and exit status 2 instead. Qt's platform warnings are held
// meanwhile, and passed on once the window system has answered.
class PlatformStart {
public:
    explicit PlatformStart(const char *programName);
    // The application object is made: messages go their usual way again.
    void done();
    ~PlatformStart() { done(); }

    PlatformStart(const PlatformStart &) = delete;
    PlatformStart &operator=(const PlatformStart &) = delete;

private:
    struct HeldMessage {
        QtMsgType type;
        QByteArray category;
        QString text;
    };
    static void onMessage(QtMsgType type, const QMessageLogContext &context, const QString &text);

    QtMessageHandler previous_ = nullptr;
    const char *programName_;
    QList<HeldMessage> held_;
    bool done_ = false;
};
