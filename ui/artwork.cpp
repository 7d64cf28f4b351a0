#include "artwork.h"

#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QResource>

namespace Artwork {
namespace {

// Raw RGB pixels, top row first, as resources/make_artwork.py draws them.
// An image file would cost start-up time: Qt looks through every image plugin
// before it reads one, even of a format it decodes itself.
QPixmap load(const QString &path, QSize size)
{
    const QResource resource(path);
    const qint64 bytes = qint64(size.width()) * size.height() * 3;
    if (!resource.isValid() || resource.compressionAlgorithm() != QResource::NoCompression
        || resource.size() != bytes)
        return {};
    return QPixmap::fromImage(
        QImage(resource.data(), size.width(), size.height(), size.width() * 3, QImage::Format_RGB888));
}

} // namespace

QPixmap logo()
{
    return load(QStringLiteral(":/qort5/logo.rgb"), {110, 59});
}

QIcon applicationIcon()
{
    return QIcon(load(QStringLiteral(":/qort5/icon.rgb"), {128, 128}));
}

} // namespace Artwork
