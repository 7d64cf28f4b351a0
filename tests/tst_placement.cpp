// Where the window opens: at the design's position when it fits there, or
// else wholly inside the screen's available area, frame included; and with
// the history open, on screen and readable beside or below the design's
// panel. Run on offscreen screens of several sizes and scales (QORT5_SCREEN
// names the one configured, in logical pixels).
#include "window_fixture.h"

#include "history_lanes.h"
#include "history_pane.h"

#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QScopeGuard>
#include <QScreen>
#include <QTableWidget>
#include <QTest>

#include <algorithm>
#include <cmath>

namespace {

double luminance(QRgb pixel)
{
    const auto linear = [](int channel) {
        const double c = channel / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(qRed(pixel)) + 0.7152 * linear(qGreen(pixel)) + 0.0722 * linear(qBlue(pixel));
}

// The strongest contrast of any ink in the picture against its background,
// as WCAG counts it (1 to 21).
double inkContrast(const QImage &image, const QColor &background)
{
    const double back = luminance(background.rgb());
    double strongest = 1;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const double ink = luminance(image.pixel(x, y));
            strongest = std::max(strongest, (std::max(ink, back) + 0.05) / (std::min(ink, back) + 0.05));
        }
    }
    return strongest;
}

QString rectText(const QRect &rect)
{
    return QStringLiteral("%1,%2 %3x%4").arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height());
}

} // namespace

class TestPlacement : public QObject {
    Q_OBJECT

private slots:
    void opensWhollyOnScreen();
    void historyFitsTheScreen_data();
    void historyFitsTheScreen();
};

void TestPlacement::opensWhollyOnScreen()
{
    const WindowFixture window(QByteArray("a\n"));
    QVERIFY(window.started());
    const QRect available = window.decoder().screen()->availableGeometry();
    const QStringList screen = qEnvironmentVariable("QORT5_SCREEN").split(u'x');
    QCOMPARE(screen.size(), 2);
    QCOMPARE(available.size(), QSize(screen[0].toInt(), screen[1].toInt()));
    const QRect frame = window.decoder().frameGeometry();
    QVERIFY2(frame.size() != window.decoder().size(), "the platform must give the window a frame");

    const QRect atDesignPosition(QPoint(808, 179), frame.size());
    // Along each axis, the design's coordinate stays where the frame fits.
    if (atDesignPosition.right() <= available.right())
        QCOMPARE(frame.left(), atDesignPosition.left());
    if (atDesignPosition.bottom() <= available.bottom())
        QCOMPARE(frame.top(), atDesignPosition.top());
    if (available.contains(atDesignPosition))
        QCOMPARE(frame, atDesignPosition);
    else
        QVERIFY2(available.contains(frame),
            qPrintable(QStringLiteral("frame %1,%2 %3x%4 on %5x%6")
                           .arg(frame.x())
                           .arg(frame.y())
                           .arg(frame.width())
                           .arg(frame.height())
                           .arg(available.width())
                           .arg(available.height())));
    QCOMPARE(window.decoder().size(), QSize(368, 554));
}

void TestPlacement::historyFitsTheScreen_data()
{
    QTest::addColumn<bool>("dark");
    QTest::newRow("the system's colours") << false;
    QTest::newRow("dark (KDE Breeze Dark)") << true;
}

void TestPlacement::historyFitsTheScreen()
{
    QFETCH(bool, dark);
    const QPalette original = QApplication::palette();
    const auto restore = qScopeGuard([&original] { QApplication::setPalette(original); });
    if (dark) {
        const QColor background(32, 35, 38);
        const QColor text(252, 252, 252);
        QPalette scheme(text, background, background.lighter(), background.darker(), background, text, text,
            background, background);
        scheme.setColor(QPalette::ButtonText, text);
        QApplication::setPalette(scheme);
    }
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QFile log(folder.filePath(QStringLiteral("device.log")));
    QVERIFY(log.open(QIODevice::WriteOnly));
    QVERIFY(log.write("2026-12-18T08:00:00+01:00 err=00000000\n"
                      "2026-12-18T08:00:05+01:00 err=00000003\n"
                      "2026-12-18T08:01:00+01:00 err=80000001\n"
                      "2026-12-18T08:02:00+01:00 err=00000000\n")
        > 0);
    log.close();

    const WindowFixture window(QByteArray("a\nb\n"));
    QVERIFY(window.started());
    DecoderWindow &decoder = window.decoder();
    // Without the field's blinking caret, as when the lanes have the focus.
    window.field().clearFocus();
    const QRect design(0, 0, 368, 554);
    const QImage designLook = decoder.grab(design).toImage();

    QVERIFY(decoder.openLog(log.fileName()).isEmpty());
    const HistoryPane &pane = *decoder.historyPane();
    QVERIFY(pane.isVisible());
    const QRect available = decoder.screen()->availableGeometry();
    QTRY_VERIFY2(available.contains(decoder.frameGeometry()),
        qPrintable(rectText(decoder.frameGeometry()) + QStringLiteral(" on ") + rectText(available)));

    // The design's panel as it was, and the pane beside or below it, whole.
    QCOMPARE(decoder.grab(design).toImage(), designLook);
    QVERIFY2(!pane.geometry().intersects(design), qPrintable(rectText(pane.geometry())));
    QVERIFY2(decoder.rect().contains(pane.geometry()), qPrintable(rectText(pane.geometry())));
    // Readable: each of the 32 lanes at least 8 pixels high below the axis,
    // two rows of episodes (more scroll), and their words in the scheme's colours.
    HistoryLanes &lanes = pane.lanes();
    QVERIFY2(lanes.height() >= 16 + 32 * 8, qPrintable(rectText(lanes.geometry())));
    QTableWidget &episodes = pane.episodes();
    QVERIFY(episodes.rowCount() >= 3);
    QVERIFY2(episodes.viewport()->height() >= 2 * episodes.verticalHeader()->defaultSectionSize(),
        qPrintable(rectText(episodes.viewport()->geometry())));
    for (const QWidget *part : {static_cast<QWidget *>(&lanes), episodes.viewport()}) {
        const QRect shown(part->mapTo(&decoder, QPoint(0, 0)), part->size());
        QVERIFY2(decoder.rect().contains(shown), qPrintable(rectText(shown)));
    }
    const QColor base = lanes.palette().color(QPalette::Base);
    // The lanes' names, inside the focus frame.
    const QImage laneNames = lanes.grab(QRect(2, 18, 20, lanes.height() - 20)).toImage();
    QVERIFY2(inkContrast(laneNames, base) >= 4.5, qPrintable(QString::number(inkContrast(laneNames, base))));
    const QImage firstRow =
        episodes.viewport()
            ->grab(QRect(0, 0, episodes.viewport()->width(), episodes.verticalHeader()->defaultSectionSize()))
            .toImage();
    QVERIFY2(inkContrast(firstRow, episodes.palette().color(QPalette::Base)) >= 4.5,
        qPrintable(QString::number(inkContrast(firstRow, episodes.palette().color(QPalette::Base)))));
}

QTEST_MAIN(TestPlacement)
#include "tst_placement.moc"
