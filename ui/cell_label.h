#pragma once

#include <QImage>
#include <QString>
#include <QWidget>

// A transparent, centred, word-wrapped caption for a grid cell. Its text is
// plain (never rich text); '&' underlines the next character and "&&" draws
// one '&', but no keyboard shortcut is taken.
class CellLabel : public QWidget {
    Q_OBJECT

public:
    explicit CellLabel(QWidget *parent = nullptr);

    [[nodiscard]] QString text() const { return text_; }
    void setText(const QString &text);

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void drawCaption(qreal devicePixelRatio);
    void drawText(QPainter &painter) const;

    QString text_;
    // The caption drawn once on a transparent image: a keystroke repaints the
    // labels of the cells it turns, and laying their text out again each time
    // cost more than all the rest of the repaint.
    QImage caption_;
    bool paintedBefore_ = false;
};
