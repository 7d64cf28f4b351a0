#include "cell_label.h"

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
    update();
}

void CellLabel::paintEvent(QPaintEvent * /*event*/)
{
    if (text_.isEmpty())
        return;
    QPainter painter(this);
    style()->drawItemText(&painter, rect(),
        Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap | Qt::TextShowMnemonic, palette(), isEnabled(),
        text_, QPalette::WindowText);
}
