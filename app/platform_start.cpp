#include "platform_start.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

PlatformStart *current = nullptr;

std::string displayFailure()
{
    const QByteArray x11 = qgetenv("DISPLAY");
    const QByteArray wayland = qgetenv("WAYLAND_DISPLAY");
    if (x11.isEmpty() && wayland.isEmpty())
        return "no display";
    return "display \"" + (x11.isEmpty() ? wayland : x11).toStdString() + "\" cannot be opened";
}

} // namespace

PlatformStart::PlatformStart(const char *programName) : programName_(programName)
{
    current = this;
    previous_ = qInstallMessageHandler(&PlatformStart::onMessage);
}

void PlatformStart::done()
{
    if (done_)
        return;
    done_ = true;
    qInstallMessageHandler(previous_);
    current = nullptr;
    for (const HeldMessage &message : held_) {
        const QMessageLogContext context(nullptr, 0, nullptr, message.category.constData());
        previous_(message.type, context, message.text);
    }
    held_.clear();
}

void PlatformStart::onMessage(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (type == QtFatalMsg) {
        const std::string line = std::string(current->programName_)
            + ": cannot open a window: " + displayFailure() + " (use --decode CODE to decode without one)\n";
        std::fputs(line.c_str(), stderr);
        std::fflush(stderr);
        // Not abort(): nothing crashed.
        std::_Exit(2);
    }
    if (context.category && QByteArray(context.category).startsWith("qt.qpa")) {
        current->held_.append({type, QByteArray(context.category), text});
        return;
    }
    current->previous_(type, context, text);
}
