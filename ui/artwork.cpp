#include "artwork.h"

#include <QIcon>
#include <QImageReader>
#include <QPixmap>

namespace Artwork {
namespace {

// Qt's built-in decoder for a named format. Left to detect the format, Qt
// first loads every image plugin to ask whether it can read the file, which
// costs start-up time and memory.
QPixmap load(const QString &path, const char *format)
{
    QImageReader reader(path, format);
    reader.setAutoDetectImageFormat(false);
    return QPixmap::fromImage(reader.read());
}

} // namespace

QPixmap logo()
{
    return load(QStringLiteral(":/qort5/logo.bmp"), "bmp");
}

QIcon applicationIcon()
{
    return QIcon(load(QStringLiteral(":/qort5/icon.png"), "png"));
}

} // namespace Artwork
