#pragma once

#include <QLabel>
#include <QPointer>

// The focused cell's details (its whole text, bit and mask), which a
// keyboard user cannot hover for: shown next to the cell inside the window.
// A child of the window, it moves, hides and closes with it; clicks pass
// through to the cells it covers.
class CellDetails : public QLabel {
public:
    explicit CellDetails(QWidget *window);

    // Shows text below anchor (above it when there is no room below),
    // wrapped to fit inside the window, and keeps it there as the window
    // is resized.
    void showFor(QWidget *anchor, const QString &text);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void place();

    QPointer<QWidget> anchor_;
};
