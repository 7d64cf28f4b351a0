// Run with QT_SCALE_FACTOR set: the window keeps its layout in logical
// pixels, outlines stay one logical pixel wide and unbroken, neighbours
// share their border line, and the logo is not blurred.
#include "artwork.h"
#include "window_fixture.h"

#include <QImage>
#include <QSet>
#include <QTest>

#include <cmath>

namespace {

enum class Ink { Outline, Fill, Other };

Ink inkAt(const QImage &image, int x, int y)
{
    const QRgb pixel = image.pixel(x, y) & RGB_MASK;
    if (pixel == 0)
        return Ink::Outline;
    if (pixel == (CELL_ON_COLOR & RGB_MASK) || pixel == (CELL_OFF_COLOR & RGB_MASK))
        return Ink::Fill;
    return Ink::Other;
}

// Runs of ink along a line of device pixels, (kind, length), from the first
// outline pixel on; the start may fall half a pixel before the grid.
QList<std::pair<Ink, int>> runs(const QImage &image, QPoint from, QPoint step, int count)
{
    QList<std::pair<Ink, int>> result;
    if (inkAt(image, from.x(), from.y()) == Ink::Other)
        from += step;
    for (int i = 0; i < count; ++i) {
        const QPoint at = from + step * i;
        const Ink ink = inkAt(image, at.x(), at.y());
        if (!result.isEmpty() && result.back().first == ink)
            ++result.back().second;
        else
            result.append({ink, 1});
    }
    return result;
}

} // namespace

class TestScaling : public QObject {
    Q_OBJECT

private slots:
    void gridStaysCrisp();
    void logoIsNotBlurred();
};

void TestScaling::gridStaysCrisp()
{
    const WindowFixture window(QByteArray("a\n"));
    QVERIFY(window.started());
    QTest::keyClicks(&window.field(), "A5F0C3E1");
    const QPixmap grab = window.decoder().grab();
    const qreal scale = grab.devicePixelRatio();
    QVERIFY2(scale > 1, "run with QT_SCALE_FACTOR above 1");
    const QImage image = grab.toImage();
    QCOMPARE(image.size(), (QSize(368, 554) * scale));

    // The logical layout holds: each cell's fill pixel shows its bit.
    const auto device = [scale](QPointF logical) {
        return QPoint(int(logical.x() * scale), int(logical.y() * scale));
    };
    QList<int> red;
    for (int bit = 0; bit < ERROR_FLAG_COUNT; ++bit) {
        const QRgb pixel = image.pixel(device(cellFillPixel(bit) + QPointF(0.5, 0.5))) & RGB_MASK;
        if (pixel == (CELL_ON_COLOR & RGB_MASK))
            red << bit;
    }
    QCOMPARE(red, (QList<int>{0, 5, 6, 7, 8, 9, 14, 15, 20, 21, 22, 23, 24, 26, 29, 31}));

    // Across the grid, through the fills below the labels: outline, fill, outline ...
    // with every outline one logical pixel wide.
    const int maxLine = int(std::ceil(scale));
    const QPointF firstOutline = cellFillPixel(0) - QPointF(1, 47);
    for (int row = 0; row < 8; ++row) {
        const QPoint from = device(firstOutline + QPointF(0, 48 * row + 46.5));
        const auto across = runs(image, from, QPoint(1, 0), int(289 * scale));
        QCOMPARE(across.size(), 9);
        for (int i = 0; i < across.size(); ++i) {
            QCOMPARE(across[i].first, i % 2 == 0 ? Ink::Outline : Ink::Fill);
            if (i % 2 == 0)
                QVERIFY2(across[i].second <= maxLine,
                    qPrintable(
                        QStringLiteral("row %1 line %2: %3 pixels").arg(row).arg(i).arg(across[i].second)));
        }
    }
    for (int column = 0; column < 4; ++column) {
        const QPoint from = device(firstOutline + QPointF(72 * column + 2.5, 0));
        const auto down = runs(image, from, QPoint(0, 1), int(385 * scale));
        // Labels cover most of each fill; what matters is that no outline is thicker than a logical pixel.
        QCOMPARE(down.front().first, Ink::Outline);
        for (const auto &[ink, length] : down) {
            if (ink == Ink::Outline)
                QVERIFY(length <= maxLine);
        }
    }
}

void TestScaling::logoIsNotBlurred()
{
    const WindowFixture window(QByteArray("a\n"));
    QVERIFY(window.started());
    const QImage source = Artwork::logo().toImage();
    QVERIFY(!source.isNull());
    QSet<QRgb> sourceColors;
    for (int y = 0; y < source.height(); ++y) {
        for (int x = 0; x < source.width(); ++x)
            sourceColors.insert(source.pixel(x, y) & RGB_MASK);
    }

    auto *logo = window.decoder().findChild<QWidget *>(QStringLiteral("Image1"));
    const QImage shown = logo->grab().toImage();
    // Scaled without smoothing, every shown pixel is one of the source's colours.
    for (int y = 0; y < shown.height(); ++y) {
        for (int x = 0; x < shown.width(); ++x)
            QVERIFY2(sourceColors.contains(shown.pixel(x, y) & RGB_MASK),
                qPrintable(QStringLiteral("blended pixel at %1,%2").arg(x).arg(y)));
    }
}

QTEST_MAIN(TestScaling)
#include "tst_scaling.moc"
