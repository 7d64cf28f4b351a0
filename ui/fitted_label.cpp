/*
 * Makes a fixed-size plain-text label whose font is the given one passed through
 * DesignFonts::fittedToWidth for the caption and the box's width.
 */
#include "fitted_label.h"

#include "design_fonts.h"

#include <QFont>
#include <QLabel>

QLabel *makeFittedLabel(QWidget *parent, const QString &caption, const QSize &size, const QFont &font)
{
    auto *label = new QLabel(caption, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFixedSize(size);
    label->setFont(DesignFonts::fittedToWidth(font, caption, size.width()));
    return label;
}
