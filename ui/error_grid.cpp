#include "error_grid.h"

#include "cell_details.h"
#include "cell_label.h"
#include "design_fonts.h"
#include "error_cell.h"
#include "error_report.h"
#include "fitted_label.h"
#include "object_names.h"
#include "window_texts.h"

#include <QApplication>
#include <QButtonGroup>
#include <QKeyEvent>
#include <QLabel>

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

QString bitDescription(const ActiveError &error)
{
    return ErrorGrid::tr("Bit %1, %2", "bit number, mask")
        .arg(error.bit)
        .arg(QString::fromStdString(maskText(error.mask)));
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
    setFixedSize(GRID_SIZE);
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
    group_ = new QButtonGroup(this);
    group_->setExclusive(false);
    connect(group_, &QButtonGroup::idClicked, this, &ErrorGrid::askToggle);
    constexpr int HALF = ERROR_FLAG_COUNT / 2;
    for (const int first : {0, HALF}) {
        for (int bit = first; bit < first + HALF; ++bit) {
            ErrorCell *cell = new ErrorCell(this);
            cells_[std::size_t(bit)] = cell;
            cell->setObjectName(ObjectNames::cell(bit));
            cell->setGeometry(QRect(cellPosition(bit), CELL_SIZE));
            group_->addButton(cell, bit);
            connect(cell, &ErrorCell::toggleRequested, this, [this, bit] { askToggle(bit); });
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
    heading_ = makeFittedLabel(this, tr("Error table"), QSize(61, 14), headingFont);
    heading_->move(24, 16);
    heading_->setObjectName(QLatin1String(ObjectNames::GRID_HEADING));
    QPalette headingPalette = heading_->palette();
    headingPalette.setColor(QPalette::WindowText, Qt::red);
    heading_->setPalette(headingPalette);

    // One cell at a time is in the Tab chain; a grouped button that takes
    // the focus takes that place from the others.
    cells_[0]->setFocusPolicy(Qt::TabFocus);
}

void ErrorGrid::setDefinitions(const ErrorDefinitions &definitions)
{
    for (int bit = 0; bit < ERROR_FLAG_COUNT; ++bit) {
        const auto at = std::size_t(bit);
        const bool defined = at < definitions.size() && definitions[at];
        captions_[at]->setText(defined ? QString::fromStdString(definitions[at]->text) : QString());

        // Named as the report names the bit.
        const ActiveError error = activeError(bit, definitions);
        const QString caption = QString::fromStdString(error.text.value_or(std::string()));
        ErrorCell *cell = cells_[at];
        cell->setAccessibleName(caption.isEmpty() ? tr("Bit %1").arg(bit) : caption);
        // Where a screen reader's where-am-I looks for more than the name.
        QStringList description{bitDescription(error)};
        if (!error.text)
            description << WindowTexts::noText();
        description << WindowTexts::definitionLines(error);
        cell->setAccessibleDescription(description.join(QLatin1Char('\n')));
        cell->setToolTip(details(bit, definitions));
    }
    // The details in view follow the texts too.
    if (const int bit = focusedBit(); bit >= 0)
        showDetails(bit, true);
}

QString ErrorGrid::details(int bit, const ErrorDefinitions &definitions)
{
    const ActiveError error = activeError(bit, definitions);
    // The whole text, which the caption's box may clip, or that there is
    // none; escaped, since a tooltip would take a text with tags for rich text.
    QStringList lines;
    if (!error.text)
        lines << WindowTexts::noText().toHtmlEscaped();
    else if (!error.text->empty())
        lines << breakable(QString::fromStdString(*error.text)).toHtmlEscaped();
    lines << bitDescription(error);
    for (const QString &line : WindowTexts::definitionLines(error))
        lines << breakable(line).toHtmlEscaped();
    if (lines.size() == 1)
        return lines.front();
    return QStringLiteral("<p style=\"white-space:pre-wrap\">%1</p>").arg(lines.join(QLatin1String("<br>")));
}

void ErrorGrid::setHeadingToolTip(const QString &text)
{
    heading_->setToolTip(text);
}

void ErrorGrid::showCode(std::uint32_t code)
{
    shownCode_ = code;
    for (int bit = 0; bit < ERROR_FLAG_COUNT; ++bit)
        cells_[std::size_t(bit)]->showOn((code >> bit & 1U) != 0);
}

void ErrorGrid::askToggle(int bit)
{
    emit bitToggleRequested(bit);
    // Whatever the answer, the cell shows the code: a toggle that set the
    // state itself is taken back when the code did not change.
    cells_[std::size_t(bit)]->showOn((shownCode_ >> bit & 1U) != 0);
}

int ErrorGrid::focusedBit() const
{
    auto *cell = qobject_cast<QAbstractButton *>(QApplication::focusWidget());
    return cell ? group_->id(cell) : -1;
}

void ErrorGrid::keyPressEvent(QKeyEvent *event)
{
    // Reaches here from the focused cell. Qt moves among grouped buttons
    // only to those in the Tab chain, which holds one cell at a time.
    const int bit = focusedBit();
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    int next = -1;
    if (bit >= 0 && modifiers == Qt::NoModifier) {
        switch (event->key()) {
        case Qt::Key_Left: next = bit % CELL_COLUMNS > 0 ? bit - 1 : bit; break;
        case Qt::Key_Right: next = bit % CELL_COLUMNS < CELL_COLUMNS - 1 ? bit + 1 : bit; break;
        case Qt::Key_Up: next = bit >= CELL_COLUMNS ? bit - CELL_COLUMNS : bit; break;
        case Qt::Key_Down: next = bit + CELL_COLUMNS < ERROR_FLAG_COUNT ? bit + CELL_COLUMNS : bit; break;
        case Qt::Key_Home: next = 0; break;
        case Qt::Key_End: next = ERROR_FLAG_COUNT - 1; break;
        default: break;
        }
    }
    if (next < 0) {
        QFrame::keyPressEvent(event);
        return;
    }
    cells_[std::size_t(next)]->setFocus(next < bit ? Qt::BacktabFocusReason : Qt::TabFocusReason);
}

void ErrorGrid::showDetails(int bit, bool show)
{
    if (!show) {
        if (details_)
            details_->hide();
        return;
    }
    if (!details_)
        details_ = new CellDetails(window());
    ErrorCell *cell = cells_[std::size_t(bit)];
    details_->showFor(cell, cell->toolTip());
}
