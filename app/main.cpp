#include "artwork.h"
#include "main_window.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationDisplayName(QStringLiteral("Error Decoder QORT5"));
    QGuiApplication::setDesktopFileName(QStringLiteral("qort5-decoder"));
    QApplication::setWindowIcon(Artwork::applicationIcon());

    TForm1 Form1(QCoreApplication::applicationFilePath());
    Form1.show();
    return QApplication::exec();
}
