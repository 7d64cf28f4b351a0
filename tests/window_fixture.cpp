#include "window_fixture.h"

#include "cell_label.h"
#include "error_shape.h"

#include <QFile>
#include <QTest>

WindowFixture::WindowFixture(const std::optional<QByteArray> &errorTexts)
    : WindowFixture([&errorTexts](const QString &path) {
          QFile file(path);
          return !errorTexts
              || (file.open(QIODevice::WriteOnly) && file.write(*errorTexts) == errorTexts->size());
      })
{
}

WindowFixture::WindowFixture(const std::function<bool(const QString &errorTextsPath)> &prepare)
{
    if (!dir_.isValid() || !prepare(errorTextsPath()))
        return;
    form_ = std::make_unique<TForm1>(QFile::encodeName(executablePath()).toStdString());
    form_->show();
    if (!QTest::qWaitForWindowExposed(form_.get()))
        form_.reset();
}

MaskEdit &WindowFixture::field() const
{
    return *form_->findChild<MaskEdit *>(QStringLiteral("MaskEdit1"));
}

QString WindowFixture::labelText(int cellNumber) const
{
    const auto *label = form_->findChild<CellLabel *>(QStringLiteral("lblRealTimeError%1").arg(cellNumber));
    return label ? label->text() : QStringLiteral("<no label>");
}

QPoint cellFillPixel(int cellNumber)
{
    // Panel at (8, 64); cells step 72 x 48 from (24, 36) in it.
    const int row = (cellNumber - 1) / 4;
    const int column = (cellNumber - 1) % 4;
    const QPoint outline(8 + 24 + 72 * column, 64 + 36 + 48 * row);
    return outline + QPoint(2, 46);
}

QList<int> redCells(const QImage &window)
{
    QList<int> cells;
    for (int n = 1; n <= ERROR_FLAG_COUNT; ++n) {
        const QRgb pixel = window.pixel(cellFillPixel(n)) & RGB_MASK;
        if (pixel == (CELL_ON_COLOR & RGB_MASK))
            cells << n;
        else if (pixel != (CELL_OFF_COLOR & RGB_MASK))
            cells << -n;
    }
    return cells;
}

QList<int> redCells(QWidget &window)
{
    // Painting only the pixels read keeps this cheap enough to call after every keystroke.
    QRegion pixels;
    for (int n = 1; n <= ERROR_FLAG_COUNT; ++n)
        pixels += QRect(cellFillPixel(n), QSize(1, 1));
    QImage image(window.size(), QImage::Format_RGB32);
    image.fill(Qt::black);
    window.render(&image, pixels.boundingRect().topLeft(), pixels);
    return redCells(image);
}
