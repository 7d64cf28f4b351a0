#pragma once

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

private:
    QString text_;
};
