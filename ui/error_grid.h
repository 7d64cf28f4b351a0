#pragma once

#include "error_code_decoder.h"
#include "error_definitions.h"

#include <QFrame>

#include <array>
#include <cstdint>

class CellDetails;
class CellLabel;
class ErrorCell;
class QButtonGroup;
class QLabel;

// The sunken panel with one cell per error flag, four to a row, bit 0 at the
// top left and bit 31 at the bottom right, each with its caption on top, and
// the "Error table" heading. It owns its cells; the only way to change what
// they show is setDefinitions() and showCode().
//
// The cells are checkable buttons in one non-exclusive group whose ids are
// the bit numbers. From the keyboard the grid is one stop in the Tab chain:
// Tab enters it at the cell last focused (bit 0 at first), the arrow keys,
// Home and End move between cells, Space flips the focused cell's bit. A
// click, Space or an assistive tool only asks, through bitToggleRequested;
// the cells change when showCode() is called with the new code. The focused
// cell's details are shown next to it, inside the window.
class ErrorGrid : public QFrame {
    Q_OBJECT

public:
    explicit ErrorGrid(QWidget *parent = nullptr);

    // The cells' captions, tooltips, accessible names and descriptions, from
    // a texts file's lines or a table's rows; an undefined bit's caption is empty.
    void setDefinitions(const ErrorDefinitions &definitions);
    // What the grid tells of a bit beyond its caption (its whole text or
    // that it has none, bit and mask, then what a table adds), as rich
    // text: the cell's tooltip, and its details while it has the focus.
    [[nodiscard]] static QString details(int bit, const ErrorDefinitions &definitions);
    // Turns the cells of the code's set bits red and all others white.
    void showCode(std::uint32_t code);
    // Where the texts come from, on the heading; empty for none.
    void setHeadingToolTip(const QString &text);
    // The code the cells show.
    [[nodiscard]] std::uint32_t shownCode() const { return shownCode_; }

    [[nodiscard]] ErrorCell *cell(int bit) const { return cells_.at(std::size_t(bit)); }
    [[nodiscard]] CellLabel *caption(int bit) const { return captions_.at(std::size_t(bit)); }

signals:
    void bitToggleRequested(int bit);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void askToggle(int bit);
    // The bit of the cell that has the focus, or -1.
    [[nodiscard]] int focusedBit() const;
    // What a cell's tooltip shows, for the keyboard: shown while it has the
    // focus, since a tooltip closes at the next key.
    void showDetails(int bit, bool show);

    std::array<ErrorCell *, ERROR_FLAG_COUNT> cells_{};
    std::array<CellLabel *, ERROR_FLAG_COUNT> captions_{};
    QButtonGroup *group_ = nullptr;
    QLabel *heading_ = nullptr;
    CellDetails *details_ = nullptr; // made when first shown
    std::uint32_t shownCode_ = 0;
};
