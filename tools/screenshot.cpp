// Renders the window with a code typed in and saves it as a PNG:
//   screenshot OUTPUT.png [CODE] [EXECUTABLE_PATH] [FOLLOWED_SOURCE [SECONDS]]
// The error texts are read beside EXECUTABLE_PATH (default: this program).
// With FOLLOWED_SOURCE, the window follows it for SECONDS (default 3) first.
#include "code_field.h"
#include "decoder_window.h"
#include "source_settings.h"

#include <QApplication>
#include <QFile>
#include <QPixmap>
#include <QTest>

#include <cstdio>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: screenshot OUTPUT.png [CODE] [EXECUTABLE_PATH]\n");
        return 2;
    }
    QApplication::setApplicationDisplayName(DecoderWindow::title());
    DecoderWindow window(
        QFile::encodeName(args.size() > 3 ? args.at(3) : QCoreApplication::applicationFilePath())
            .toStdString());
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return 1;
    if (args.size() > 4) {
        const QString why = window.follow(args.at(4), SourceSettings{});
        if (!why.isEmpty()) {
            std::fprintf(stderr, "%s\n", qPrintable(why));
            return 1;
        }
        QTest::qWait(int((args.size() > 5 ? args.at(5).toDouble() : 3.0) * 1000));
    }
    QTest::keyClicks(&window.codeField(), args.size() > 2 ? args.at(2) : QString());
    return window.grab().save(args.at(1)) ? 0 : 1;
}
