#include "cell_label.h"

#include <QEvent>
#include <QPainter>
#include <QStyle>

CellLabel::CellLabel(QWidget *parent) : QWidget(parent)
{
    // The cell underneath shows through and takes the mouse, for its tooltip.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void CellLabel::setText(const QString &text)
{
    if (text == text_)
        return;
    text_ = text;
    caption_ = {};
    update();
}

void CellLabel::paintEvent(QPaintEvent * /*event*/)
{
    if (text_.isEmpty())
        return;
    QPainter painter(this);
    const qreal devicePixelRatio = devicePixelRatioF();
    if (caption_.isNull() || caption_.devicePixelRatio() != devicePixelRatio
        || caption_.deviceIndependentSize() != QSizeF(size())) {
        // Most labels are painted once, when the window opens; only those
        // painted again are worth the memory of a caption.
        if (!paintedBefore_) {
            paintedBefore_ = true;
            drawText(painter);
            return;
        }
        drawCaption(devicePixelRatio);
    }
    painter.drawImage(QPoint(0, 0), caption_);
}

void CellLabel::changeEvent(QEvent *event)
{
    switch (event->type()) {
    case QEvent::FontChange:
    case QEvent::PaletteChange:
    case QEvent::StyleChange:
    case QEvent::EnabledChange:
    case QEvent::LayoutDirectionChange: caption_ = {}; break;
    default: break;
    }
    QWidget::changeEvent(event);
}

void CellLabel::drawCaption(qreal devicePixelRatio)
{
    caption_ = QImage(size() * devicePixelRatio, QImage::Format_ARGB32_Premultiplied);
    caption_.setDevicePixelRatio(devicePixelRatio);
    caption_.fill(Qt::transparent);
    QPainter painter(&caption_);
    painter.setFont(font());
    painter.setLayoutDirection(layoutDirection());
    drawText(painter);
}

void CellLabel::drawText(QPainter &painter) const
{
    style()->drawItemText(&painter, rect(),
        Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap | Qt::TextShowMnemonic, palette(), isEnabled(),
        text_, QPalette::WindowText);
}
