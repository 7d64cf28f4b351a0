#pragma once

class QFont;
class QLabel;
class QRect;
class QString;
class QWidget;

// A fixed caption of the design: plain text in its box, in the font given,
// narrowed or made smaller only as far as the installed font needs to fit.
QLabel *makeFittedLabel(QWidget *parent, const QString &caption, const QRect &geometry, const QFont &font);
