#pragma once

#include <QColor>
#include <QWidget>

inline constexpr QRgb CELL_ON_COLOR = qRgb(255, 0, 0);
inline constexpr QRgb CELL_OFF_COLOR = qRgb(255, 255, 255);

// One error flag's cell: a rectangle with a 1 px black outline and a solid
// fill. Placed one pixel wider and higher than the grid step, neighbours
// share their border line. A click, Space or an assistive tool asks for its
// flag to be flipped; the cell changes only when the code does.
class ErrorCell : public QWidget {
    Q_OBJECT

public:
    explicit ErrorCell(QWidget *parent = nullptr);

    // The decoded flag the cell stands for: red when on, white when off.
    // Repaints only when it really changes: a keystroke should cost no more
    // than the cells it turns.
    [[nodiscard]] bool isOn() const { return on_; }
    void setOn(bool on);

signals:
    void toggleRequested();
    void focusChanged(bool hasFocus);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    bool on_ = false;
};
