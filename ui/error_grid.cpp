#include "error_grid.h"

#include "cell_label.h"
#include "design_fonts.h"
#include "error_cell.h"
#include "error_report.h"
#include "fitted_label.h"
#include "object_names.h"

#include <QLabel>

namespace {

constexpr QSize GRID_SIZE(337, 447);
constexpr int CELL_COLUMNS = 4;
constexpr int CELL_STEP_X = 72;
constexpr int CELL_STEP_Y = 48;
constexpr QPoint FIRST_CELL(24, 36);
constexpr QSize CELL_SIZE(CELL_STEP_X + 1, CELL_STEP_Y + 1);
constexpr QPoint CAPTION_INSET(5, 4);
constexpr QSize CAPTION_SIZE(64, 41);
constexpr int PANEL_BACKGROUND = 14670037; // a BGR value: RGB (213, 216, 223)

QPoint cellPosition(int bit)
{
    return FIRST_CELL + QPoint(CELL_STEP_X * (bit % CELL_COLUMNS), CELL_STEP_Y * (bit / CELL_COLUMNS));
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
            cells_[std::size_t(bit)] = new ErrorCell(this);
            cells_[std::size_t(bit)]->setObjectName(ObjectNames::cell(bit));
            cells_[std::size_t(bit)]->setGeometry(QRect(cellPosition(bit), CELL_SIZE));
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
}

void ErrorGrid::setTexts(const std::vector<std::string> &texts)
{
    for (int bit = 0; bit < ERROR_FLAG_COUNT; ++bit) {
        const auto line = std::size_t(bit);
        captions_[line]->setText(line < texts.size() ? QString::fromStdString(texts[line]) : QString());

        // Named as the report names the bit.
        const ActiveError error = activeError(bit, texts);
        const QString caption = QString::fromStdString(error.text);
        const QString description =
            QStringLiteral("Bit %1, %2").arg(bit).arg(QString::fromStdString(maskText(error.mask)));
        ErrorCell *cell = cells_[line];
        cell->setAccessibleName(caption.isEmpty() ? QStringLiteral("Bit %1").arg(bit) : caption);
        cell->setAccessibleDescription(description);
        // The whole text, which the caption's box may clip; escaped, since a
        // tooltip would take a text with tags for rich text.
        cell->setToolTip(caption.isEmpty() ? description
                                           : QStringLiteral("<p style=\"white-space:pre-wrap\">%1<br>%2</p>")
                                                 .arg(caption.toHtmlEscaped(), description));
    }
}

void ErrorGrid::showCode(std::uint32_t code)
{
    for (int bit = 0; bit < ERROR_FLAG_COUNT; ++bit)
        cells_[std::size_t(bit)]->setOn((code >> bit & 1U) != 0);
}
