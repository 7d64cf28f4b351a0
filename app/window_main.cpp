#include "artwork.h"
#include "command_line.h"
#include "decoder_window.h"
#include "design_fonts.h"
#include "error_text_file.h"
#include "failure_report.h"
#include "platform_start.h"
#include "source_settings.h"
#include "translations.h"
#include "window_module.h"

#include <QApplication>
#include <QIcon>

extern "C" Q_DECL_EXPORT int qort5_window_main(int argc, char *argv[], const Qort5WindowStart *start)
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
    if (start->errorTextsPath)
        textsPath = start->errorTextsPath;
    // The program found this module through its own path, so it is known.
    DecoderWindow window(runningExecutablePath(), textsPath);
    window.show();
    platformStart.shown();
    if (start->watchSource) {
        SourceSettings settings;
        settings.baud = start->baud;
        settings.unit = start->unit;
        settings.firstRegister = start->firstRegister;
        settings.inputRegisters = start->inputRegisters != 0;
        settings.lowWordFirst = start->lowWordFirst != 0;
        settings.interval = std::chrono::milliseconds(start->intervalMillis);
        if (start->staleMillis >= 0)
            settings.stale = std::chrono::milliseconds(start->staleMillis);
        std::optional<std::string> pattern;
        if (start->pattern)
            pattern = start->pattern;
        std::optional<std::string> timePattern;
        if (start->timePattern)
            timePattern = start->timePattern;
        QString why = window.setLogRules(pattern, timePattern);
        if (why.isEmpty())
            why = window.follow(QString::fromLocal8Bit(start->watchSource), settings);
        if (!why.isEmpty())
            FailureReport::showError(&window, why);
    }
    return QApplication::exec();
}
