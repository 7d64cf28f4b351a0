#include "error_grid.h"

#include "cell_label.h"
#include "design_fonts.h"
#include "error_cell.h"
#include "error_report.h"
#include "fitted_label.h"
#include "object_names.h"

#include <QKeyEvent>
#include <QLabel>
#include <QScreen>

#include <algorithm>

namespace {

constexpr QSize GRID_SIZE(337, 447);
constexpr int CELL_COLUMNS = 4;
constexpr int CELL_STEP_X = 72;
constexpr int CELL_STEP_Y = 48;
constexpr QPoint FIRST_CELL(24, 36);
constexpr QSize CELL_SIZE(CELL_STEP_X + 1, CELL_STEP_Y + 1);
constexpr QPoint CAPTION_INSET(5, 4);
constexpr QSize CAPTION_SIZE(64, 41);
// The panel's colour as the design gives it: a Windows colour value, whose
// low byte is red and high byte blue. RGB (213, 216, 223).
constexpr int PANEL_BACKGROUND = 14670037;

QPoint cellPosition(int bit)
{
    return FIRST_CELL + QPoint(CELL_STEP_X * (bit % CELL_COLUMNS), CELL_STEP_Y * (bit / CELL_COLUMNS));
}

// Break opportunities in long unbroken runs, so that a tooltip wraps within
// the screen whatever the text.
QString breakable(const QString &text)
{
    constexpr int LONGEST_RUN = 40;
    QString out;
    int run = 0;
    for (const QChar c : text) {
        if (c.isSpace()) {
            run = 0;
        } else if (++run > LONGEST_RUN && !c.isLowSurrogate()) {
            out += QChar(0x200B); // zero width space
            run = 1;
        }
        out += c;
    }
    return out;
}

QColor bgrColor(int bgr)
{
    return {bgr & 0xff, (bgr >> 8) & 0xff, (bgr >> 16) & 0xff};
}

} // namespace

ErrorGrid::ErrorGrid(QWidget *parent) : QFrame(parent)
{
    setObjectName(QLatin1String(ObjectNames::GRID));
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setLineWidth(1);
    resize(GRID_SIZE);
    setAutoFillBackground(true);
    QPalette gridPalette = palette();
    gridPalette.setColor(QPalette::Window, bgrColor(PANEL_BACKGROUND));
    // The cells' fills and the panel are fixed colours, so are the captions on
    // them: a dark colour scheme's light text would vanish on the white cells.
    gridPalette.setColor(QPalette::WindowText, Qt::black);
    setPalette(gridPalette);

    // Positions count from the panel's top-left corner: its bevel is drawn
    // inside the same area. Siblings stack in creation order: cells, then
    // their captions on top, half a grid at a time.
    constexpr int HALF = ERROR_FLAG_COUNT / 2;
    for (const int first : {0, HALF}) {
        for (int bit = first; bit < first + HALF; ++bit) {
            ErrorCell *cell = new ErrorCell(this);
            cells_[std::size_t(bit)] = cell;
            cell->setObjectName(ObjectNames::cell(bit));
            cell->setGeometry(QRect(cellPosition(bit), CELL_SIZE));
            connect(cell, &ErrorCell::toggleRequested, this, [this, bit] { emit bitToggleRequested(bit); });
            connect(cell, &ErrorCell::focusChanged, this,
                [this, bit](bool focused) { showDetails(bit, focused); });
        }
        for (int bit = first; bit < first + HALF; ++bit) {
            captions_[std::size_t(bit)] = new CellLabel(this);
            captions_[std::size_t(bit)]->setObjectName(ObjectNames::cellCaption(bit));
            captions_[std::size_t(bit)]->setGeometry(QRect(cellPosition(bit) + CAPTION_INSET, CAPTION_SIZE));
        }
    }

    QFont headingFont = DesignFonts::text(11);
    headingFont.setBold(true);
    heading_ = makeFittedLabel(this, QStringLiteral("Error table"), QRect(24, 16, 61, 14), headingFont);
    heading_->setObjectName(QLatin1String(ObjectNames::GRID_HEADING));
    QPalette headingPalette = heading_->palette();
    headingPalette.setColor(QPalette::WindowText, Qt::red);
    heading_->setPalette(headingPalette);

    // One cell at a time is in the Tab chain.
    cells_[0]->setFocusPolicy(Qt::TabFocus);
}

void ErrorGrid::setTexts(const std::vector<std::string> &texts)
{
    for (int bit = 0; bit < ERROR_FLAG_COUNT; ++bit) {
        const auto line = std::size_t(bit);
        captions_[line]->setText(line < texts.size() ? QString::fromStdString(texts[line]) : QString());

        // Named as the report names the bit.
        const ActiveError error = activeError(bit, texts);
        const QString caption = QString::fromStdString(error.text.value_or(std::string()));
        const QString description =
            QStringLiteral("Bit %1, %2").arg(bit).arg(QString::fromStdString(maskText(error.mask)));
        ErrorCell *cell = cells_[line];
        cell->setAccessibleName(caption.isEmpty() ? QStringLiteral("Bit %1").arg(bit) : caption);
        cell->setAccessibleDescription(description);
        // The whole text, which the caption's box may clip; escaped, since a
        // tooltip would take a text with tags for rich text.
        cell->setToolTip(caption.isEmpty() ? description
                                           : QStringLiteral("<p style=\"white-space:pre-wrap\">%1<br>%2</p>")
                                                 .arg(breakable(caption).toHtmlEscaped(), description));
    }
}

void ErrorGrid::setHeadingToolTip(const QString &text)
{
    heading_->setToolTip(text);
}

void ErrorGrid::showCode(std::uint32_t code)
{
    shownCode_ = code;
    for (int bit = 0; bit < ERROR_FLAG_COUNT; ++bit)
        cells_[std::size_t(bit)]->setOn((code >> bit & 1U) != 0);
}

void ErrorGrid::keyPressEvent(QKeyEvent *event)
{
    // Reaches here from the focused cell, which leaves these to the grid.
    const int bit = focusBit_;
    int next = -1;
    switch (event->key()) {
    case Qt::Key_Left: next = bit % CELL_COLUMNS > 0 ? bit - 1 : bit; break;
    case Qt::Key_Right: next = bit % CELL_COLUMNS < CELL_COLUMNS - 1 ? bit + 1 : bit; break;
    case Qt::Key_Up: next = bit >= CELL_COLUMNS ? bit - CELL_COLUMNS : bit; break;
    case Qt::Key_Down: next = bit + CELL_COLUMNS < ERROR_FLAG_COUNT ? bit + CELL_COLUMNS : bit; break;
    case Qt::Key_Home: next = 0; break;
    case Qt::Key_End: next = ERROR_FLAG_COUNT - 1; break;
    default: QFrame::keyPressEvent(event); return;
    }
    if (event->modifiers() != Qt::NoModifier && event->modifiers() != Qt::KeypadModifier) {
        QFrame::keyPressEvent(event);
        return;
    }
    focusCell(next);
}

void ErrorGrid::focusCell(int bit)
{
    if (bit != focusBit_) {
        cells_[std::size_t(focusBit_)]->setFocusPolicy(Qt::NoFocus);
        cells_[std::size_t(bit)]->setFocusPolicy(Qt::TabFocus);
        focusBit_ = bit;
    }
    cells_[std::size_t(bit)]->setFocus(Qt::OtherFocusReason);
}

void ErrorGrid::showDetails(int bit, bool show)
{
    if (!show) {
        if (details_)
            details_->hide();
        return;
    }
    if (!details_) {
        details_ = new QLabel(this, Qt::ToolTip | Qt::FramelessWindowHint);
        details_->setObjectName(QStringLiteral("cellDetails"));
        details_->setForegroundRole(QPalette::ToolTipText);
        details_->setBackgroundRole(QPalette::ToolTipBase);
        details_->setAutoFillBackground(true);
        details_->setFrameStyle(QFrame::Box | QFrame::Plain);
        details_->setMargin(3);
        details_->setWordWrap(true);
    }
    const ErrorCell *cell = cells_[std::size_t(bit)];
    const QRect screen = cell->screen()->availableGeometry();
    details_->setText(cell->toolTip());
    details_->setMaximumWidth(std::min(screen.width(), 400));
    details_->adjustSize();
    // Below the cell, and wholly on the screen.
    QPoint at = cell->mapToGlobal(QPoint(0, cell->height() + 2));
    at.setX(
        std::clamp(at.x(), screen.left(), std::max(screen.left(), screen.right() + 1 - details_->width())));
    if (at.y() + details_->height() > screen.bottom() + 1)
        at.setY(cell->mapToGlobal(QPoint(0, 0)).y() - details_->height() - 2);
    details_->move(at);
    details_->show();
}
