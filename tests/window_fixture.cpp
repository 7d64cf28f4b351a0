/*
 * Starts a DecoderWindow in a temporary folder for tests, and reads back the colours of its cells.
 * Each constructor turns its argument into a prepare callback that writes the error-text file,
 * then start() builds the window from the folder's paths, shows it and waits for it to be exposed.
 * cellFillPixel maps a bit to one pixel of its cell's fill, and each redBits overload sorts that
 * pixel by colour, either in an image already taken or by rendering only those pixels from a live
 * widget.
 */
#include "window_fixture.h"

#include "cell_label.h"

#include <QFile>
#include <QTest>

WindowFixture::WindowFixture(const std::optional<QByteArray> &errorTexts)
    : WindowFixture([&errorTexts](const QString &path) {
          QFile file(path);
          // With no texts, preparing succeeds and no file is made; otherwise it succeeds only when
          // every byte was written.
          return !errorTexts
              || (file.open(QIODevice::WriteOnly) && file.write(*errorTexts) == errorTexts->size());
      })
{
}

WindowFixture::WindowFixture(const std::function<bool(const QString &errorTextsPath)> &prepare)
{
    start(prepare);
}

WindowFixture::WindowFixture(const QString &fileName, const QByteArray &contents) : namedFile_(fileName)
{
    start([&contents](const QString &path) {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(contents) == contents.size();
    });
}

void WindowFixture::start(const std::function<bool(const QString &errorTextsPath)> &prepare)
{
    // A failed folder or preparation leaves window_ null, so started() is false.
    if (!dir_.isValid() || !prepare(errorTextsPath()))
        return;
    std::optional<std::string> named;
    if (namedFile_)
        named = QFile::encodeName(errorTextsPath()).toStdString();
    window_ = std::make_unique<DecoderWindow>(QFile::encodeName(executablePath()).toStdString(), named);
    window_->show();
    // A window that never gets exposed is dropped, which also makes started() false.
    if (!QTest::qWaitForWindowExposed(window_.get()))
        window_.reset();
}

QString WindowFixture::captionText(int bit) const
{
    return grid().caption(bit)->text();
}

// For bit 5 (column 1, row 1) the outline is at (104, 148), and the pixel read is (105, 195).
QPoint cellFillPixel(int bit)
{
    // Grid at (8, 64); cells step 72 x 48 from (24, 36) in it.
    const QPoint outline(8 + 24 + 72 * (bit % 4), 64 + 36 + 48 * (bit / 4));
    // The fill's bottom-left corner: below the caption, outside a focus frame.
    return outline + QPoint(1, 47);
}

QList<int> redBits(const QImage &window)
{
    QList<int> bits;
    for (int bit = 0; bit < ERROR_FLAG_COUNT; ++bit) {
        // Only the channels under RGB_MASK are compared.
        const QRgb pixel = window.pixel(cellFillPixel(bit)) & RGB_MASK;
        if (pixel == (CELL_ON_COLOR & RGB_MASK))
            bits << bit;
        else if (pixel != (CELL_OFF_COLOR & RGB_MASK))
            bits << NEITHER_RED_NOR_WHITE + bit;
    }
    return bits;
}

QList<int> redBits(QWidget &window)
{
    // Painting only the pixels read keeps this cheap enough to call after every keystroke.
    QRegion pixels;
    for (int bit = 0; bit < ERROR_FLAG_COUNT; ++bit)
        pixels += QRect(cellFillPixel(bit), QSize(1, 1));
    QImage image(window.size(), QImage::Format_RGB32);
    image.fill(Qt::black);
    // The target offset equals the region's top-left, so each read pixel lands in the image at its
    // window position; the rest stays black and is never read.
    window.render(&image, pixels.boundingRect().topLeft(), pixels);
    return redBits(image);
}
