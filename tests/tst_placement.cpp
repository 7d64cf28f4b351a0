// Where the window opens: at the design's position when it fits there, or
// else wholly inside the screen's available area, frame included. Run on
// offscreen screens of several sizes (QORT5_SCREEN names the one configured).
#include "window_fixture.h"

#include <QScreen>
#include <QTest>

class TestPlacement : public QObject {
    Q_OBJECT

private slots:
    void opensWhollyOnScreen();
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

QTEST_MAIN(TestPlacement)
#include "tst_placement.moc"
