#include "artwork.h"
#include "command_line.h"
#include "decoder_window.h"
#include "design_fonts.h"
#include "platform_start.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char *argv[])
{
    CommandLine::WindowOptions options;
    if (const std::optional<int> status = CommandLine::handle(argc, argv, options))
        return *status;

    // On X11, Qt's shared-memory images make every repaint of a region flushed
    // before wait for a server round trip; a keystroke repaints a few thousand
    // pixels, which are cheaper to send than that wait. Other platforms ignore it.
    qputenv("QT_XCB_NO_MITSHM", "1");
    PlatformStart platformStart(CommandLine::PROGRAM_NAME);
    QApplication app(argc, argv);
    platformStart.done();
    QApplication::setApplicationDisplayName(DecoderWindow::title());
    QGuiApplication::setDesktopFileName(QStringLiteral("invalid.qort5.decoder"));
    QApplication::setWindowIcon(Artwork::applicationIcon());
    // Message boxes and tooltips speak in the window's font. Set first, it is
    // also the only font the code field's construction lays text out in.
    QApplication::setFont(DesignFonts::text(11));

    DecoderWindow window(CommandLine::executablePath(), options.errorTextsPath);
    window.show();
    return QApplication::exec();
}
