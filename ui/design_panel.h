#pragma once

#include <QWidget>

class CodeField;
class ErrorGrid;
class QBoxLayout;
class QLabel;
class QSpacerItem;
class QTimer;

// The design's area: the prompt, the code's caption and field, the logo and
// the error grid, in layouts of fixed sizes and spacing that give the
// design's pixels, anchored at the top left whatever room the window gives.
// Under the grid a line is kept for a brief note, so that the note is whole
// at every size the window allows.
class DesignPanel : public QWidget {
    Q_OBJECT

public:
    explicit DesignPanel(QWidget *parent = nullptr);

    [[nodiscard]] CodeField &codeField() const { return *codeField_; }
    [[nodiscard]] ErrorGrid &errorGrid() const { return *errorGrid_; }
    // Shows text under the grid for the given time.
    void showNote(const QString &text, int milliseconds);
    // The design's window.
    [[nodiscard]] QSize sizeHint() const override { return {368, 554}; }

private:
    CodeField *codeField_ = nullptr;
    ErrorGrid *errorGrid_ = nullptr;
    QBoxLayout *layout_ = nullptr;
    QSpacerItem *noteLine_ = nullptr; // the note's place until it is made
    QLabel *note_ = nullptr;          // made when first shown
    QTimer *noteShown_ = nullptr;
};
