#pragma once

#include <QPixmap>
#include <QWidget>

// Shows a bitmap unscaled from its top-left corner, clipped to the widget.
// On a scaled screen its pixels are repeated, never blended, so a small
// logo stays sharp.
class PictureBox : public QWidget {
    Q_OBJECT

public:
    explicit PictureBox(QWidget *parent = nullptr) : QWidget(parent) { }
    void setPixmap(const QPixmap &pixmap);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPixmap pixmap_;
};
