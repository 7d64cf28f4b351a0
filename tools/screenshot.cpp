// Renders the window with a code typed in and saves it as a PNG:
//   screenshot OUTPUT.png [CODE] [EXECUTABLE_PATH]
// The error texts are read beside EXECUTABLE_PATH (default: this program).
#include "main_window.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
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
    QApplication::setApplicationDisplayName(QStringLiteral("Error Decoder QORT5"));
    TForm1 form(QFile::encodeName(args.size() > 3 ? args.at(3) : QCoreApplication::applicationFilePath())
                    .toStdString());
    form.show();
    if (!QTest::qWaitForWindowExposed(&form))
        return 1;
    auto *field = form.findChild<QLineEdit *>(QStringLiteral("MaskEdit1"));
    QTest::keyClicks(field, args.size() > 2 ? args.at(2) : QString());
    return form.grab().save(args.at(1)) ? 0 : 1;
}
