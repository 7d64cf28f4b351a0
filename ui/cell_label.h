#pragma once

#include <QFont>
#include <QImage>
#include <QString>
#include <QWidget>

#include <optional>

// A transparent, centred, word-wrapped caption for a grid cell. Its text is
// plain (never rich text); '&' underlines the next character and "&&" draws
// one '&', but no keyboard shortcut is taken. A word wider than the label
// (a German device text) is never cut at both ends: the caption is made
// smaller, as far as it stays readable, and a word still too wide is cut
// at its end with "…", so that its start shows.
class CellLabel : public QWidget {
    Q_OBJECT

public:
    explicit CellLabel(QWidget *parent = nullptr);

    [[nodiscard]] QString text() const { return text_; }
    void setText(const QString &text);
    // What is drawn, and in which font: the text, unless a word is too wide.
    [[nodiscard]] QString shownText() const { return fitted().text; }
    [[nodiscard]] QFont shownFont() const { return fitted().font; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    struct Fitted {
        QString text;
        QFont font;
    };
    [[nodiscard]] const Fitted &fitted() const;
    void forgetDrawing();
    void drawCaption(qreal devicePixelRatio);
    void drawText(QPainter &painter) const;

    QString text_;
    // The caption drawn once on a transparent image: a keystroke repaints the
    // labels of the cells it turns, and laying their text out again each time
    // cost more than all the rest of the repaint.
    QImage caption_;
    bool paintedBefore_ = false;
    mutable std::optional<Fitted> fitted_;
};
