// The window following a device: a real log being appended, and a socat
// pseudo-terminal pair unplugged and plugged back.

#include "live_following.h"
#include "source_settings.h"
#include "window_fixture.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QLocale>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QByteArray TEXTS("Power low\nFan stall\n");

bool append(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::Append) && file.write(bytes) == bytes.size();
}

bool writeTo(const QString &device, const QByteArray &bytes)
{
    QFile file(device);
    return file.open(QIODevice::WriteOnly | QIODevice::ExistingOnly) && file.write(bytes) == bytes.size();
}

// A socat pseudo-terminal pair: the port read at a, the device writing at b.
bool startPortPair(QProcess &socat, const QString &a, const QString &b)
{
    socat.start(QStringLiteral("socat"),
        {QStringLiteral("pty,link=%1,raw,echo=0").arg(a), QStringLiteral("pty,link=%1,raw,echo=0").arg(b)});
    QDeadlineTimer deadline(5000);
    while (!(QFile::exists(a) && QFile::exists(b)) && !deadline.hasExpired())
        QTest::qWait(10);
    return QFile::exists(a) && QFile::exists(b);
}

} // namespace

class TestFollowing : public QObject {
    Q_OBJECT

private slots:
    void showsTheLiveCodeUntilTheUserTypes();
    void staleAndLiveAgain();
    void serialPortUnpluggedAndBack();
    void titleInGerman();
};

void TestFollowing::showsTheLiveCodeUntilTheUserTypes()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString log = folder.filePath(QStringLiteral("device.log"));
    QVERIFY(append(log, "12:00 boot 000000FF\n")); // before following: not read
    WindowFixture window(TEXTS);
    QVERIFY(window.started());
    DecoderWindow &decoder = window.decoder();
    decoder.show();
    QVERIFY(decoder.follow(log, SourceSettings{}).isEmpty());
    LiveFollowing &following = *decoder.following();
    QVERIFY(decoder.windowTitle().contains(QStringLiteral("following %1 (waiting)").arg(log)));

    QVERIFY(append(log, "12:01 err=00000003\n"));
    QTRY_COMPARE(window.field().shownText(), QStringLiteral("00000003"));
    QCOMPARE(redBits(decoder), (QList<int>{0, 1}));
    QVERIFY2(decoder.windowTitle().endsWith(QStringLiteral("following %1 (live)").arg(log)),
        qPrintable(decoder.windowTitle()));
    // Two at once are counted; one alone, after the pause, is said.
    QCOMPARE(following.lastSpoken(), QStringLiteral("2 errors raised, 0 cleared"));
    QVERIFY(append(log, "12:02 err=00000001\n"));
    QTRY_COMPARE(window.field().shownText(), QStringLiteral("00000001"));
    QTRY_COMPARE(following.lastSpoken(), QStringLiteral("Cleared: Fan stall"));

    // Typing pauses: the user's code stays while the device goes on.
    window.field().setFocus();
    window.field().setCursorPosition(7);
    QTest::keyClick(&window.field(), '4');
    QCOMPARE(window.field().shownText(), QStringLiteral("00000004"));
    QVERIFY(following.isPaused());
    QVERIFY(decoder.windowTitle().endsWith(QStringLiteral("(paused)")));
    QCOMPARE(following.lastSpoken(), QStringLiteral("Following paused"));
    QVERIFY(append(log, "12:03 err=00000002\n"));
    QTRY_VERIFY(following.follower()->lastCode() == 2);
    QCOMPARE(window.field().shownText(), QStringLiteral("00000004"));
    QCOMPARE(redBits(decoder), QList<int>{2});

    // Ctrl+L goes back to live: the last code read.
    QTest::keyClick(&window.field(), Qt::Key_L, Qt::ControlModifier);
    QVERIFY(!following.isPaused());
    QCOMPARE(window.field().shownText(), QStringLiteral("00000002"));
    QCOMPARE(redBits(decoder), QList<int>{1});
    QVERIFY(decoder.windowTitle().endsWith(QStringLiteral("(live)")));
    QCOMPARE(following.lastSpoken(), QStringLiteral("Following resumed"));

    following.stop();
    QCOMPARE(decoder.windowTitle(), DecoderWindow::title());
}

void TestFollowing::staleAndLiveAgain()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString log = folder.filePath(QStringLiteral("device.log"));
    QVERIFY(append(log, ""));
    WindowFixture window(TEXTS);
    QVERIFY(window.started());
    SourceSettings settings;
    settings.stale = std::chrono::milliseconds(300);
    QVERIFY(window.decoder().follow(log, settings).isEmpty());
    QVERIFY(append(log, "00000001\n"));
    QTRY_COMPARE(window.field().shownText(), QStringLiteral("00000001"));
    QTRY_VERIFY2(window.decoder().windowTitle().endsWith(QStringLiteral("(stale)")),
        qPrintable(window.decoder().windowTitle()));
    QCOMPARE(window.decoder().following()->lastSpoken(), QStringLiteral("Source stale"));
    QVERIFY(append(log, "00000000\n"));
    QTRY_VERIFY(window.decoder().windowTitle().endsWith(QStringLiteral("(live)")));
    QCOMPARE(window.field().shownText(), QStringLiteral("00000000"));
}

void TestFollowing::serialPortUnpluggedAndBack()
{
    if (QStandardPaths::findExecutable(QStringLiteral("socat")).isEmpty())
        QSKIP("socat is not installed (the test profile of scripts/install-deps.sh has it)");
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString port = folder.filePath(QStringLiteral("port"));
    const QString device = folder.filePath(QStringLiteral("device"));
    QProcess socat;
    QVERIFY(startPortPair(socat, port, device));
    const auto end = qScopeGuard([&socat] {
        socat.terminate();
        socat.waitForFinished();
    });

    WindowFixture window(TEXTS);
    QVERIFY(window.started());
    DecoderWindow &decoder = window.decoder();
    SourceSettings settings;
    settings.baud = 115200;
    QVERIFY(decoder.follow(port, settings).isEmpty());
    // The port may take a moment to be opened: said until it is seen.
    for (int i = 0; i < 50 && window.field().shownText() != QLatin1String("00000002"); ++i) {
        QVERIFY(writeTo(device, "ERR 00000002\r"));
        QTest::qWait(100);
    }
    QCOMPARE(window.field().shownText(), QStringLiteral("00000002"));
    QVERIFY(decoder.windowTitle().endsWith(QStringLiteral("(live)")));

    socat.terminate();
    QVERIFY(socat.waitForFinished());
    QTRY_VERIFY2(
        decoder.windowTitle().contains(QStringLiteral("(lost: ")), qPrintable(decoder.windowTitle()));
    QVERIFY(decoder.following()->lastSpoken().startsWith(QStringLiteral("Source lost: ")));
    // The last code stays in sight while the port is gone.
    QCOMPARE(window.field().shownText(), QStringLiteral("00000002"));

    QVERIFY(startPortPair(socat, port, device));
    QTRY_VERIFY_WITH_TIMEOUT(decoder.windowTitle().endsWith(QStringLiteral("(live)")), 10000);
    QCOMPARE(decoder.following()->lastSpoken(), QStringLiteral("Source back"));
    for (int i = 0; i < 50 && window.field().shownText() != QLatin1String("00000000"); ++i) {
        QVERIFY(writeTo(device, "ERR 00000000\n"));
        QTest::qWait(100);
    }
    QCOMPARE(window.field().shownText(), QStringLiteral("00000000"));
}

void TestFollowing::titleInGerman()
{
    const auto restore = qScopeGuard([] { QLocale::setDefault(QLocale(QLocale::English)); });
    QLocale::setDefault(QLocale(QStringLiteral("de_DE")));
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString log = folder.filePath(QStringLiteral("device.log"));
    QVERIFY(append(log, ""));
    WindowFixture window(TEXTS);
    QVERIFY(window.started());
    QVERIFY(window.decoder().follow(log, SourceSettings{}).isEmpty());
    QVERIFY(append(log, "00000001\n"));
    QTRY_COMPARE(window.field().shownText(), QStringLiteral("00000001"));
    QCOMPARE(
        window.decoder().windowTitle(), QStringLiteral("Fehlerdecoder QORT5 - folgt %1 (live)").arg(log));
    QTest::keyClick(&window.field(), '4');
    QCOMPARE(window.decoder().following()->lastSpoken(), QStringLiteral("Folgen angehalten"));
    QVERIFY(window.decoder().windowTitle().endsWith(QStringLiteral("(angehalten)")));
    QStringList actions;
    for (const QAction *action : window.decoder().actions())
        actions << action->text();
    QVERIFY2(actions.contains(QStringLiteral("Gerät folgen...")), qPrintable(actions.join(u',')));
}

QTEST_MAIN(TestFollowing)
#include "tst_following.moc"
