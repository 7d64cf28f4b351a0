#include "artwork.h"
#include "command_line.h"
#include "decoder_window.h"
#include "design_fonts.h"
#include "error_text_file.h"
#include "platform_start.h"
#include "translations.h"
#include "window_module.h"

#include <QApplication>
#include <QIcon>

extern "C" Q_DECL_EXPORT int qort5_window_main(int argc, char *argv[], const char *errorTextsPath)
{
    static_assert(std::is_same_v<decltype(qort5_window_main), Qort5WindowMain>);
    // On X11, Qt's shared-memory images make every repaint of a region flushed
    // before wait for a server round trip; a keystroke repaints a few thousand
    // pixels, which are cheaper to send than that wait. Other platforms ignore
    // it, and a value the user set wins.
    if (!qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM"))
        qputenv("QT_XCB_NO_MITSHM", "1");
    PlatformStart platformStart(CommandLine::PROGRAM_NAME, argc, argv);
    QApplication app(argc, argv);
    platformStart.done();
    // Before the first text, the application's name included.
    Translations::install();
    QApplication::setApplicationDisplayName(DecoderWindow::title());
    QGuiApplication::setDesktopFileName(QStringLiteral("invalid.qort5.decoder"));
    QApplication::setWindowIcon(Artwork::applicationIcon());
    // Message boxes and tooltips speak in the window's font. Set first, it is
    // also the only font the code field's construction lays text out in.
    QApplication::setFont(DesignFonts::text(11));

    std::optional<std::string> textsPath;
    if (errorTextsPath)
        textsPath = errorTextsPath;
    // The program found this module through its own path, so it is known.
    DecoderWindow window(runningExecutablePath(), textsPath);
    window.show();
    platformStart.shown();
    return QApplication::exec();
}
