#pragma once

#include <QColor>
#include <QWidget>

// A rectangle with a 1 px black outline and a solid fill. Placed one pixel
// wider and higher than the grid step, neighbours share their border line.
class ErrorShape : public QWidget {
    Q_OBJECT

public:
    explicit ErrorShape(QWidget *parent = nullptr);

    [[nodiscard]] QColor brushColor() const { return brushColor_; }
    // Repaints only when the colour really changes: a keystroke should cost
    // no more than the cells it turns.
    void setBrushColor(const QColor &color);

    // The decoded flag the cell stands for, as assistive tools read it.
    [[nodiscard]] bool isOn() const { return on_; }
    void setOn(bool on);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor brushColor_ = Qt::white;
    bool on_ = false;
};
