#pragma once

#include <QAbstractButton>
#include <QColor>

inline constexpr QRgb CELL_ON_COLOR = qRgb(255, 0, 0);
inline constexpr QRgb CELL_OFF_COLOR = qRgb(255, 255, 255);

// One error flag's cell: a checkable button, checked while its flag is on,
// drawn as a rectangle with a 1 px black outline and a red or white fill.
// Placed one pixel wider and higher than the grid step, neighbours share
// their border line. Qt gives the click, Space and the accessible check box;
// a click or a toggle only asks (clicked(), toggleRequested()), and the cell
// changes when the code does, through showOn().
class ErrorCell : public QAbstractButton {
    Q_OBJECT

public:
    explicit ErrorCell(QWidget *parent = nullptr);

    // The decoded flag: repaints only when it really changes, so that a
    // keystroke costs no more than the cells it turns.
    void showOn(bool on);

signals:
    // A toggle that set the state without a click (QAbstractButton::toggle(),
    // an assistive tool's toggle action).
    void toggleRequested();
    void focusChanged(bool hasFocus);

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void nextCheckState() override;
    void checkStateSet() override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    bool showing_ = false;
};
