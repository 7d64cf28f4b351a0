#include "platform_start.h"

#include "text_encoding.h"

#include <QStringList>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

PlatformStart *current = nullptr;

// Whether every platform in Qt's list needs a display server: Qt's default
// (empty) does here, as do xcb and wayland, options after ':' aside.
bool needsDisplay(const QByteArray &platforms)
{
    for (const QByteArray &platform : platforms.split(';')) {
        const QByteArray name = platform.split(':').front();
        if (!name.isEmpty() && !name.startsWith("xcb") && !name.startsWith("wayland"))
            return false;
    }
    return true;
}

} // namespace

PlatformStart::PlatformStart(const char *programName, int argc, char *argv[])
    : programName_(programName),
      platform_(qgetenv("QT_QPA_PLATFORM"))
{
    // As Qt reads it: the last -platform wins over the environment.
    for (int i = 1; i + 1 < argc; ++i) {
        const QByteArray argument(argv[i]);
        if (argument == "-platform" || argument == "--platform")
            platform_ = argv[++i];
    }
    current = this;
    previous_ = qInstallMessageHandler(&PlatformStart::onMessage);
}

void PlatformStart::done()
{
    if (done_)
        return;
    done_ = true;
    for (const HeldMessage &message : held_) {
        // An empty category is none: Qt would show it as ": ".
        const QMessageLogContext context(
            nullptr, 0, nullptr, message.category.isEmpty() ? nullptr : message.category.constData());
        passOn(message.type, context, message.text);
    }
    held_.clear();
}

PlatformStart::~PlatformStart()
{
    done();
    qInstallMessageHandler(previous_);
    current = nullptr;
}

void PlatformStart::passOn(QtMsgType type, const QMessageLogContext &context, const QString &text) const
{
    // Behind the program's name, line by line, as every message of the
    // program; what Qt echoes (a style's name, a display's) shown escaped.
    // Qt's message pattern still decides the rest.
    std::string out;
    for (const QString &line : qFormatLogMessage(type, context, text).split(u'\n', Qt::SkipEmptyParts)) {
        out.append(programName_).append(": ");
        appendMessageSafe(out, line.toStdString());
        out += '\n';
    }
    std::fputs(out.c_str(), stderr);
}

void PlatformStart::fail(const QString &fatal) const
{
    std::string out;
    const auto addLine = [this, &out](std::string_view lead, const QString &text) {
        out.append(programName_).append(": ").append(lead);
        appendMessageSafe(out, text.toStdString());
        out += '\n';
    };
    if (done_) {
        // Qt gives up after start-up: no screen for the window (linuxfb
        // without a frame buffer), or the display went away.
        const QStringList lines = fatal.split(u'\n', Qt::SkipEmptyParts);
        const char *lead = shown_ ? "the window system failed: " : "cannot open a window: ";
        for (qsizetype i = 0; i < lines.size(); ++i)
            addLine(i == 0 ? lead : "", lines[i]);
        if (lines.isEmpty())
            addLine(lead, QStringLiteral("the window system gave up"));
    } else if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
        && needsDisplay(platform_)) {
        // What Qt's "could not connect to display" means then, in the user's words.
        addLine("cannot open a window: ", QStringLiteral("no display (use --decode CODE to decode without one)"));
    } else {
        QStringList reasons;
        for (const HeldMessage &message : held_) {
            if (message.type != QtDebugMsg)
                reasons += message.text.split(u'\n', Qt::SkipEmptyParts);
        }
        for (QString &reason : reasons) {
            // Qt names the X display it could not reach, not the Wayland one.
            if (reason.startsWith(QLatin1String("Failed to create wl_display"))) {
                const QString display = qEnvironmentVariableIsSet("WAYLAND_DISPLAY")
                    ? qEnvironmentVariable("WAYLAND_DISPLAY")
                    : QStringLiteral("wayland-0");
                reason = QStringLiteral("could not connect to Wayland display %1: %2").arg(display, reason);
            }
        }
        QStringList closing = fatal.split(u'\n', Qt::SkipEmptyParts);
        // Qt's closing words open with a general sentence that its reasons
        // before say better; the plugins it has, after it, are worth telling.
        if (!reasons.isEmpty() && !closing.isEmpty())
            closing.removeFirst();
        reasons += closing;
        if (reasons.isEmpty())
            reasons += QStringLiteral("the window system did not start");
        for (qsizetype i = 0; i < reasons.size(); ++i)
            addLine(i == 0 ? "cannot open a window: " : "", reasons[i]);
    }
    std::fputs(out.c_str(), stderr);
    std::fflush(stderr);
    // Not abort(): nothing crashed.
    std::_Exit(2);
}

void PlatformStart::onMessage(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (type == QtFatalMsg)
        current->fail(text);
    // The platform's own, and errors of any kind, which may be why it fails.
    if (!current->done_
        && (type == QtCriticalMsg
            || (context.category && QByteArray(context.category).startsWith("qt.qpa")))) {
        current->held_.append({type, QByteArray(context.category), text});
        return;
    }
    current->passOn(type, context, text);
}
