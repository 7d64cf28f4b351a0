/*
 * Stores a pixmap, repaints on each change, and draws it at the origin without smoothing.
 */
#include "picture_box.h"

#include <QPainter>

void PictureBox::setPixmap(const QPixmap &pixmap)
{
    pixmap_ = pixmap;
    update();
}

void PictureBox::paintEvent(QPaintEvent * /*event*/)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawPixmap(QPoint(0, 0), pixmap_);
}
