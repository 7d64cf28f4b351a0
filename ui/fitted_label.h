#pragma once

class QFont;
class QLabel;
class QSize;
class QString;
class QWidget;

// A fixed caption of the design: plain text in a box of a fixed size, in the font given,
// narrowed or made smaller only as far as the installed font needs to fit.
QLabel *makeFittedLabel(QWidget *parent, const QString &caption, const QSize &size, const QFont &font);
