#include "fitted_label.h"

#include "design_fonts.h"

#include <QFont>
#include <QLabel>

QLabel *makeFittedLabel(QWidget *parent, const QString &caption, const QRect &geometry, const QFont &font)
{
    auto *label = new QLabel(caption, parent);
    label->setTextFormat(Qt::PlainText);
    label->setGeometry(geometry);
    label->setFont(DesignFonts::fittedToWidth(font, caption, geometry.width()));
    return label;
}
