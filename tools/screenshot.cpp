// Renders the window with a code typed in and saves it as a PNG:
//   screenshot OUTPUT.png [CODE] [EXECUTABLE_PATH]
// The error texts are read beside EXECUTABLE_PATH (default: this program).
#include "code_field.h"
#include "decoder_window.h"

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
    QTest::keyClicks(&window.codeField(), args.size() > 2 ? args.at(2) : QString());
    return window.grab().save(args.at(1)) ? 0 : 1;
}
