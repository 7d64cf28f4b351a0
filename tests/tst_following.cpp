// The window following a device: a real log being appended, a socat
// pseudo-terminal pair unplugged and plugged back, and Modbus TCP servers.

#include "accessible_events.h"
#include "follow_dialog.h"
#include "history_lanes.h"
#include "history_pane.h"
#include "history_record.h"
#include "live_following.h"
#include "source_settings.h"
#include "spoken_summary.h"
#include "window_fixture.h"

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDoubleSpinBox>
#include <QFile>
#include <QHeaderView>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QProcess>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTabBar>
#include <QTableWidget>
#include <QTabWidget>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtEndian>
#include <QTest>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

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

// A log with known spans: a bit toggling fast, overlapping bits, two
// changes at one moment, midnight, a line without a code, a bit still
// active at the end.
const QByteArray LOG = "2026-12-17T23:59:58.500+01:00 boot err=00000000\n"
                       "2026-12-17T23:59:59.000+01:00 err=00000003\n"
                       "2026-12-17T23:59:59.010+01:00 err=0x00000013\n"
                       "2026-12-17T23:59:59.020+01:00 err=00000003\n"
                       "2026-12-18T00:00:01.250+01:00 err=00000001\n"
                       "2026-12-18T00:00:01.250+01:00 err=00000005\n"
                       "2026-12-18T00:00:02+01:00 nothing here\n"
                       "2026-12-18T00:00:04+01:00 err=00000000\n"
                       "2026-12-18T00:00:06+01:00 err=80000000\n";

qint64 msOf(const QString &stamp)
{
    return QDateTime::fromString(stamp, Qt::ISODateWithMs).toMSecsSinceEpoch();
}

// What the program prints for arguments (its standard output).
QByteArray programSays(const QStringList &arguments)
{
    QProcess program;
    program.start(QStringLiteral(QORT5_PROGRAM), arguments);
    if (!program.waitForFinished(20000))
        return {};
    return program.readAllStandardOutput();
}

// The Modbus server script (Debian's pymodbus): its port once it listens,
// or -1 when it does not start.
int startModbusServer(QProcess &server, int port)
{
    server.start(
        QStringLiteral("/usr/bin/python3"), {QStringLiteral(QORT5_MODBUS_SERVER), QString::number(port)});
    QDeadlineTimer deadline(15000);
    while (!server.canReadLine() && server.state() != QProcess::NotRunning && !deadline.hasExpired())
        server.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())));
    const QByteArray line = server.readLine().trimmed();
    return line.startsWith("port ") ? line.mid(5).toInt() : -1;
}

bool setRegisters(QProcess &server, const QByteArray &command)
{
    server.write(command + '\n');
    QDeadlineTimer deadline(15000);
    while (!server.canReadLine() && server.state() == QProcess::Running && !deadline.hasExpired())
        server.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())));
    return server.readLine() == "set\n";
}

// A Modbus TCP server served by the test's own thread, which is the window's:
// it answers a request for holding registers 0 and 1 with code only when
// that thread is free to, and never while silent.
class ThreadsModbusServer {
public:
    explicit ThreadsModbusServer(quint32 code) : code_(code)
    {
        QObject::connect(&server_, &QTcpServer::newConnection, &server_, [this] {
            while (QTcpSocket *client = server_.nextPendingConnection())
                QObject::connect(client, &QTcpSocket::readyRead, client, [this, client] { answer(*client); });
        });
    }
    bool listen() { return server_.listen(QHostAddress::LocalHost); }
    [[nodiscard]] quint16 port() const { return server_.serverPort(); }
    void setSilent(bool silent) { silent_ = silent; }
    // Silent, and a request came that waits for its answer.
    [[nodiscard]] bool keepsAPollWaiting() const { return waiting_; }

private:
    void answer(QTcpSocket &client)
    {
        // MBAP header (transaction, protocol, length, unit), function 3,
        // first register, count.
        waiting_ = silent_;
        while (!silent_ && client.bytesAvailable() >= 12) {
            const QByteArray request = client.read(12);
            QByteArray reply = request.left(4);
            reply += QByteArray::fromHex("0007") + request.mid(6, 1) + QByteArray::fromHex("0304");
            char words[4];
            qToBigEndian(code_, words);
            client.write(reply + QByteArray(words, 4));
        }
    }

    QTcpServer server_;
    quint32 code_;
    bool silent_ = false;
    bool waiting_ = false;
};

// The episode list's rows: each one's bit, and whether it was cleared.
QStringList episodeRows(const QTableWidget &list)
{
    QStringList rows;
    for (int row = 0; row < list.rowCount(); ++row) {
        const bool cleared = !list.item(row, 3)->text().isEmpty() && list.item(row, 4)->text() != u"active";
        rows << list.item(row, 0)->text()
                + (cleared ? QStringLiteral(" cleared") : QStringLiteral(" active"));
    }
    rows.sort();
    return rows;
}

} // namespace

class TestFollowing : public QObject {
    Q_OBJECT

private slots:
    void dialogNamesTheSourceAsWatchDoes_data();
    void dialogNamesTheSourceAsWatchDoes();
    void dialogStartsFromTheSourceFollowed_data();
    void dialogStartsFromTheSourceFollowed();
    void dialogShowsAWholePath();
    void changesFasterThanSpeechAreCounted_data();
    void changesFasterThanSpeechAreCounted();
    void changesFasterThanSpeechNameWhatIsActive_data();
    void changesFasterThanSpeechNameWhatIsActive();
    void showsTheLiveCodeUntilTheUserTypes();
    void staleAndLiveAgain();
    void serialPortUnpluggedAndBack();
    void portBacklogIsNotHistory();
    void modbusServerStoppedAndStarted();
    void modbusPollsLeaveTheWindowFree();
    void titleInGerman();
    void closedPaneLeavesTheDesign();
    void lanesAreTheTerminalsHistory_data();
    void lanesAreTheTerminalsHistory();
    void cursorShowsTheCodeOfItsMoment_data();
    void cursorShowsTheCodeOfItsMoment();
    void longestEpisodeOfADayByKeyboard();
    void lanesReadAsATableOfEpisodes();
    void episodeListByKeyboard_data();
    void episodeListByKeyboard();
    void summaryByKeyboard();
    void tabsReadByName_data();
    void tabsReadByName();
    void listsFitTheirRoom_data();
    void listsFitTheirRoom();
};

// A control of the dialog, found as a screen reader finds it.
template <typename Control> Control *named(QWidget &dialog, const QString &name)
{
    for (Control *control : dialog.findChildren<Control *>()) {
        if (control->accessibleName() == name)
            return control;
    }
    return nullptr;
}

void TestFollowing::dialogNamesTheSourceAsWatchDoes_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("port"); // a serial port, or the host
    QTest::addColumn<QString>("source");
    QTest::addColumn<int>("firstRegister");
    QTest::addColumn<int>("intervalMs");
    QTest::newRow("a serial port") << int(FollowDialog::SerialPort) << "/dev/ttyUSB3"
                                   << "/dev/ttyUSB3" << 0 << 1000;
    QTest::newRow("a TCP line stream") << int(FollowDialog::TcpStream) << "gateway.local"
                                       << "tcp:gateway.local:4001" << 0 << 1000;
    QTest::newRow("Modbus TCP on IPv6") << int(FollowDialog::ModbusTcp) << "::1"
                                        << "modbus-tcp:[::1]:502" << 100 << 2500;
    QTest::newRow("Modbus RTU") << int(FollowDialog::ModbusRtu) << "/dev/ttyS1"
                                << "modbus-rtu:/dev/ttyS1" << 100 << 2500;
}

void TestFollowing::dialogNamesTheSourceAsWatchDoes()
{
    QFETCH(int, kind);
    QFETCH(QString, port);
    QFETCH(QString, source);
    QFETCH(int, firstRegister);
    QFETCH(int, intervalMs);
    FollowDialog dialog;
    dialog.setKind(FollowDialog::Kind(kind));
    QComboBox *serial = named<QComboBox>(dialog, QStringLiteral("Serial port"));
    QLineEdit *host = named<QLineEdit>(dialog, QStringLiteral("Host"));
    QSpinBox *first = named<QSpinBox>(dialog, QStringLiteral("First register"));
    QDoubleSpinBox *interval = named<QDoubleSpinBox>(dialog, QStringLiteral("Interval in seconds"));
    QVERIFY(serial && host && first && interval);
    serial->setCurrentText(port);
    host->setText(port);
    first->setValue(firstRegister);
    interval->setValue(intervalMs / 1000.0);
    QCOMPARE(dialog.source(), source);
    QCOMPARE(dialog.settings().firstRegister, firstRegister);
    QCOMPARE(dialog.settings().interval, std::chrono::milliseconds(intervalMs));
    // What it names is a source that --watch takes.
    QVERIFY(SourceAddress::read(source.toStdString()));
}

void TestFollowing::dialogStartsFromTheSourceFollowed_data()
{
    dialogNamesTheSourceAsWatchDoes_data();
    QTest::newRow("a log file") << int(FollowDialog::LogFile) << QString() << "/var/log/device.log" << 0
                                << 1000;
}

void TestFollowing::dialogStartsFromTheSourceFollowed()
{
    QFETCH(QString, source);
    QFETCH(int, firstRegister);
    QFETCH(int, intervalMs);
    SourceSettings followed;
    followed.firstRegister = firstRegister;
    followed.interval = std::chrono::milliseconds(intervalMs);
    followed.baud = 115200;
    // Asked for on the command line only: kept, not reset to the defaults.
    followed.lowWordFirst = true;
    followed.stale = std::chrono::milliseconds(7000);
    FollowDialog dialog;
    dialog.setCurrent(source, followed);
    QCOMPARE(dialog.source(), source);
    const SourceSettings settings = dialog.settings();
    QCOMPARE(settings.firstRegister, firstRegister);
    QCOMPARE(settings.interval, std::chrono::milliseconds(intervalMs));
    QCOMPARE(settings.baud, 115200);
    QVERIFY(settings.lowWordFirst);
    QCOMPARE(settings.stale, followed.stale);
    // A port unplugged is no character device any more: still a port.
    FollowDialog unplugged;
    unplugged.setCurrent(QStringLiteral("unplugged-port"), followed, true);
    QCOMPARE(
        named<QComboBox>(unplugged, QStringLiteral("Source"))->currentIndex(), int(FollowDialog::SerialPort));
    QCOMPARE(unplugged.source(), QStringLiteral("unplugged-port"));
    // Every label's mnemonic is a key, not a "&" shown.
    for (const QLabel *label : dialog.findChildren<QLabel *>())
        QVERIFY2(!label->text().contains(QLatin1Char('&')) || label->buddy(), qPrintable(label->text()));
}

void TestFollowing::dialogShowsAWholePath()
{
    // Made as small as it goes, as a window manager may open it when it
    // starts on a port and no port is there to widen it.
    FollowDialog dialog;
    dialog.setKind(FollowDialog::LogFile);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    dialog.resize(dialog.minimumSizeHint());
    QCoreApplication::processEvents();
    const QLineEdit *file = named<QLineEdit>(dialog, QStringLiteral("Log file"));
    const QString path = QStringLiteral("/var/log/qort5/device-2026-12-18.log");
    QVERIFY2(file->width() >= file->fontMetrics().horizontalAdvance(path),
        qPrintable(QStringLiteral("%1 px wide in a dialog %2 px wide").arg(file->width()).arg(dialog.width())));
}

void TestFollowing::changesFasterThanSpeechAreCounted_data()
{
    QTest::addColumn<int>("raised");
    QTest::addColumn<int>("cleared");
    QTest::addColumn<QString>("sentence");
    QTest::newRow("one raised") << 1 << 0 << "1 error raised";
    QTest::newRow("raised only") << 3 << 0 << "3 errors raised";
    QTest::newRow("one cleared") << 0 << 1 << "1 error cleared";
    QTest::newRow("cleared only") << 0 << 2 << "2 errors cleared";
    QTest::newRow("both") << 1 << 2 << "1 error raised, 2 cleared";
}

void TestFollowing::changesFasterThanSpeechAreCounted()
{
    QFETCH(int, raised);
    QFETCH(int, cleared);
    QFETCH(QString, sentence);
    QCOMPARE(LiveFollowing::countedChanges(raised, cleared), sentence);
}

void TestFollowing::changesFasterThanSpeechNameWhatIsActive_data()
{
    QTest::addColumn<QByteArray>("lines"); // appended at once
    QTest::addColumn<QString>("sentence"); // the last one said
    // The first change is said at once; the rest wait the gap, summed.
    QTest::newRow("toggled faster than speech, all cleared") << QByteArray(
        "00000001\n00000000\n00000002\n00000000\n") << "1 error raised, 2 cleared; now none active";
    QTest::newRow("more active than are named") << QByteArray(
        "0000001F\n") << "5 errors raised; now 5 active: Power low, Fan stall, Door open and 2 more";
    QTest::newRow("an active error without a text")
        << QByteArray("00000001\n00000041\n00000040\n") << "1 error raised, 1 cleared; now 1 active: No text";
}

void TestFollowing::changesFasterThanSpeechNameWhatIsActive()
{
    QFETCH(QByteArray, lines);
    QFETCH(QString, sentence);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString log = folder.filePath(QStringLiteral("device.log"));
    QVERIFY(append(log, ""));
    WindowFixture window(QByteArray("Power low\nFan stall\nDoor open\nOver-temp\nLow oil\n"));
    QVERIFY(window.started());
    QVERIFY(window.decoder().follow(log, SourceSettings{}).isEmpty());
    QVERIFY(append(log, lines));
    QTRY_COMPARE(window.decoder().following()->lastSpoken(), sentence);
}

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
    bool summaryWaits = false;
    SpokenSummary::setPauseStarter(
        [&summaryWaits](std::chrono::milliseconds, std::function<void()>) { summaryWaits = true; });
    const auto restorePause = qScopeGuard([] { SpokenSummary::setPauseStarter({}); });
    QVERIFY(decoder.follow(log, SourceSettings{}).isEmpty());
    LiveFollowing &following = *decoder.following();
    QVERIFY(decoder.windowTitle().contains(QStringLiteral("following %1 (waiting)").arg(log)));

    QVERIFY(append(log, "12:01 err=00000003\n"));
    QTRY_COMPARE(window.field().shownText(), QStringLiteral("00000003"));
    QCOMPARE(redBits(decoder), (QList<int>{0, 1}));
    QVERIFY2(decoder.windowTitle().endsWith(QStringLiteral("following %1 (live)").arg(log)),
        qPrintable(decoder.windowTitle()));
    // Two at once are counted; one alone, after the pause, is said. The
    // field's summary stays silent: it would say the same again, late.
    QCOMPARE(following.lastSpoken(), QStringLiteral("2 errors raised; now 2 active: Power low, Fan stall"));
    QVERIFY(!summaryWaits);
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
    // The episode list follows too, a row finished when its error clears.
    QTRY_COMPARE(episodeRows(decoder.historyPane()->episodes()),
        (QStringList{QStringLiteral("0 cleared"), QStringLiteral("1 active"), QStringLiteral("1 cleared")}));

    // Ctrl+L goes back to live: the last code read.
    QTest::keyClick(&window.field(), Qt::Key_L, Qt::ControlModifier);
    QVERIFY(!following.isPaused());
    QCOMPARE(window.field().shownText(), QStringLiteral("00000002"));
    QCOMPARE(redBits(decoder), QList<int>{1});
    QVERIFY(decoder.windowTitle().endsWith(QStringLiteral("(live)")));
    QCOMPARE(following.lastSpoken(), QStringLiteral("Following resumed: 00000002"));

    // A moment of the history looked at, then Resume: the lanes are live
    // again too, with no cursor left telling another moment's code.
    HistoryLanes &lanes = decoder.historyPane()->lanes();
    lanes.setCursor(decoder.historyPane()->record().first());
    QCOMPARE(window.field().shownText(), QStringLiteral("00000003"));
    QCOMPARE(following.lastSpoken(), QStringLiteral("Following paused"));
    QTest::keyClick(&window.field(), Qt::Key_L, Qt::ControlModifier);
    QCOMPARE(window.field().shownText(), QStringLiteral("00000002"));
    QCOMPARE(following.lastSpoken(), QStringLiteral("Following resumed: 00000002"));
    QVERIFY(!lanes.hasCursor());
    QVERIFY(lanes.accessibleDescription().isEmpty());

    following.stop();
    QCOMPARE(decoder.windowTitle(), DecoderWindow::title());

    // A log opened, or another source followed, shows no code of this one.
    QVERIFY(decoder.follow(log, SourceSettings{}).isEmpty());
    QVERIFY(append(log, "12:04 err=00000004\n"));
    QTRY_COMPARE(window.field().shownText(), QStringLiteral("00000004"));
    QVERIFY(decoder.openLog(log).isEmpty());
    QCOMPARE(window.field().shownText(), QStringLiteral("00000000"));
    QVERIFY(decoder.follow(log, SourceSettings{}).isEmpty());
    QVERIFY(append(log, "12:05 err=00000008\n"));
    QTRY_COMPARE(window.field().shownText(), QStringLiteral("00000008"));
    QVERIFY(decoder.follow(folder.filePath(QStringLiteral("other.log")), SourceSettings{}).isEmpty());
    QCOMPARE(window.field().shownText(), QStringLiteral("00000000"));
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
    const HistoryRecord &record = window.decoder().historyPane()->record();
    QCOMPARE(record.gaps().size(), std::size_t(1));
    QCOMPARE(record.gaps().front().kind, HistoryRecord::Gap::Stale);
    QVERIFY(!record.gaps().front().to);
    QVERIFY(append(log, "00000000\n"));
    QTRY_VERIFY(window.decoder().windowTitle().endsWith(QStringLiteral("(live)")));
    QCOMPARE(window.field().shownText(), QStringLiteral("00000000"));
    // The stale spell ends where the next code came.
    QVERIFY(record.gaps().front().to);
    QCOMPARE(record.spans().size(), std::size_t(1));
    QCOMPARE(*record.spans().front().to, *record.gaps().front().to);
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
    // The last code stays in sight while the port is gone, and the time
    // axis goes on: the lost span grows as it lasts.
    QCOMPARE(window.field().shownText(), QStringLiteral("00000002"));
    const qint64 endWhenLost = decoder.historyPane()->record().last();
    QTRY_VERIFY(decoder.historyPane()->record().last() > endWhenLost);
    // A retry that fails otherwise is told, as the latest reason: the port
    // gone, then a file where it was, which is no terminal.
    QTRY_VERIFY2_WITH_TIMEOUT(
        decoder.windowTitle().endsWith(QStringLiteral("(lost: No such file or directory)")),
        qPrintable(decoder.windowTitle()), 10000);
    QVERIFY(append(port, ""));
    QTRY_VERIFY2_WITH_TIMEOUT(
        decoder.windowTitle().endsWith(QStringLiteral("(lost: Inappropriate ioctl for device)")),
        qPrintable(decoder.windowTitle()), 10000);
    QCOMPARE(
        decoder.following()->lastSpoken(), QStringLiteral("Source lost: Inappropriate ioctl for device"));
    QVERIFY(QFile::remove(port));

    QVERIFY(startPortPair(socat, port, device));
    QTRY_VERIFY_WITH_TIMEOUT(decoder.windowTitle().endsWith(QStringLiteral("(live)")), 10000);
    QCOMPARE(decoder.following()->lastSpoken(), QStringLiteral("Source back"));
    const HistoryRecord &record = decoder.historyPane()->record();
    QCOMPARE(record.gaps().size(), std::size_t(1));
    QCOMPARE(record.gaps().front().kind, HistoryRecord::Gap::Lost);
    QVERIFY(record.gaps().front().to);
    for (int i = 0; i < 50 && window.field().shownText() != QLatin1String("00000000"); ++i) {
        QVERIFY(writeTo(device, "ERR 00000000\n"));
        QTest::qWait(100);
    }
    QCOMPARE(window.field().shownText(), QStringLiteral("00000000"));
}

void TestFollowing::portBacklogIsNotHistory()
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
    // The device talked before anyone listened: its lines wait at the port,
    // which a reader of its own, never reading, holds open until they all do.
    const QByteArray backlog = "ERR 00000001\nERR 00000000\nERR 00000003\n";
    const int waiting =
        ::open(QFile::encodeName(port).constData(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    QVERIFY(waiting >= 0);
    const auto closeWaiting = qScopeGuard([waiting] { ::close(waiting); });
    QVERIFY(writeTo(device, backlog));
    int queued = 0;
    QTRY_VERIFY(::ioctl(waiting, FIONREAD, &queued) == 0 && queued == backlog.size());

    WindowFixture window(TEXTS);
    QVERIFY(window.started());
    DecoderWindow &decoder = window.decoder();
    QVERIFY(decoder.follow(port, SourceSettings{}).isEmpty());
    // Opened at once: what comes now is the device's present.
    QVERIFY(writeTo(device, "ERR 00000004\n"));
    QTRY_COMPARE(window.field().shownText(), QStringLiteral("00000004"));
    QTRY_COMPARE(episodeRows(decoder.historyPane()->episodes()), QStringList{QStringLiteral("2 active")});
    QCOMPARE(decoder.historyPane()->record().spans().size(), std::size_t(1));
}

void TestFollowing::modbusServerStoppedAndStarted()
{
    QProcess server;
    const int port = startModbusServer(server, 0);
    if (port <= 0)
        QSKIP("no Modbus server: /usr/bin/python3 with python3-pymodbus is needed");
    const auto end = qScopeGuard([&server] {
        server.kill();
        server.waitForFinished();
    });
    QVERIFY(setRegisters(server, "0 0000 0003"));
    WindowFixture window(TEXTS);
    QVERIFY(window.started());
    DecoderWindow &decoder = window.decoder();
    SourceSettings settings;
    settings.interval = std::chrono::milliseconds(200);
    QVERIFY(decoder.follow(QStringLiteral("modbus-tcp:127.0.0.1:%1").arg(port), settings).isEmpty());
    QTRY_COMPARE_WITH_TIMEOUT(window.field().shownText(), QStringLiteral("00000003"), 10000);
    QCOMPARE(redBits(decoder), (QList<int>{0, 1}));
    QVERIFY(setRegisters(server, "0 0000 0002"));
    QTRY_COMPARE_WITH_TIMEOUT(window.field().shownText(), QStringLiteral("00000002"), 10000);
    QVERIFY(decoder.windowTitle().endsWith(QStringLiteral("(live)")));

    server.kill();
    QVERIFY(server.waitForFinished());
    QTRY_VERIFY2_WITH_TIMEOUT(
        decoder.windowTitle().contains(QStringLiteral("(lost: ")), qPrintable(decoder.windowTitle()), 10000);
    QVERIFY(decoder.following()->lastSpoken().startsWith(QStringLiteral("Source lost: ")));
    QCOMPARE(window.field().shownText(), QStringLiteral("00000002"));

    QCOMPARE(startModbusServer(server, port), port);
    QVERIFY(setRegisters(server, "0 0000 0006"));
    QTRY_COMPARE_WITH_TIMEOUT(window.field().shownText(), QStringLiteral("00000006"), 15000);
    QVERIFY2(decoder.windowTitle().endsWith(QStringLiteral("(live)")), qPrintable(decoder.windowTitle()));
    QCOMPARE(redBits(decoder), (QList<int>{1, 2}));
    // Lost until back, stale as long as that took: one gap.
    const HistoryRecord &record = decoder.historyPane()->record();
    QCOMPARE(record.gaps().size(), std::size_t(1));
    QCOMPARE(record.gaps().front().kind, HistoryRecord::Gap::Lost);
}

void TestFollowing::modbusPollsLeaveTheWindowFree()
{
    // The server answers from the window's thread: a poll that held that
    // thread would wait out its timeout unanswered, every time.
    ThreadsModbusServer server(0x00A0B0F1);
    QVERIFY(server.listen());
    WindowFixture window(TEXTS);
    QVERIFY(window.started());
    DecoderWindow &decoder = window.decoder();
    SourceSettings settings;
    settings.interval = std::chrono::milliseconds(100);
    QVERIFY(decoder.follow(QStringLiteral("modbus-tcp:127.0.0.1:%1").arg(server.port()), settings).isEmpty());
    QTRY_COMPARE_WITH_TIMEOUT(window.field().shownText(), QStringLiteral("00A0B0F1"), 10000);
    QVERIFY2(decoder.windowTitle().endsWith(QStringLiteral("(live)")), qPrintable(decoder.windowTitle()));

    // Silent, it holds each poll to its end; following another source, and
    // then closing the window, end that poll's thread cleanly.
    server.setSilent(true);
    QTRY_VERIFY(server.keepsAPollWaiting());
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString log = folder.filePath(QStringLiteral("device.log"));
    QVERIFY(append(log, ""));
    QVERIFY(decoder.follow(log, SourceSettings{}).isEmpty());
    QVERIFY(append(log, "00000004\n"));
    QTRY_COMPARE(window.field().shownText(), QStringLiteral("00000004"));
    QVERIFY(decoder.follow(QStringLiteral("modbus-tcp:127.0.0.1:%1").arg(server.port()), settings).isEmpty());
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
    QVERIFY(append(log, "00000003\n"));
    QTRY_COMPARE(window.field().shownText(), QStringLiteral("00000003"));
    QCOMPARE(
        window.decoder().windowTitle(), QStringLiteral("Fehlerdecoder QORT5 - folgt %1 (live)").arg(log));
    QCOMPARE(window.decoder().following()->lastSpoken(),
        QStringLiteral("2 Fehler aufgetreten; jetzt 2 aktiv: Power low, Fan stall"));
    QTest::keyClick(&window.field(), '4');
    QCOMPARE(window.decoder().following()->lastSpoken(), QStringLiteral("Folgen angehalten"));
    QVERIFY(window.decoder().windowTitle().endsWith(QStringLiteral("(angehalten)")));
    QTest::keyClick(&window.field(), Qt::Key_L, Qt::ControlModifier);
    QCOMPARE(window.decoder().following()->lastSpoken(), QStringLiteral("Folgen fortgesetzt: 00000003"));
    QStringList actions;
    for (const QAction *action : window.decoder().actions())
        actions << action->text();
    for (const char *german : {"Gerät folgen...", "Verlauf", "Protokoll öffnen..."})
        QVERIFY2(actions.contains(QString::fromUtf8(german)), qPrintable(actions.join(u',')));
    // The episode list's choices, as a screen reader finds them.
    QComboBox *shown =
        named<QComboBox>(*window.decoder().historyPane(), QStringLiteral("Angezeigter Fehler"));
    QComboBox *order =
        named<QComboBox>(*window.decoder().historyPane(), QStringLiteral("Episoden sortieren nach"));
    QVERIFY(shown && order);
    QCOMPARE(shown->itemText(0), QStringLiteral("Alle Fehler"));
    QTRY_COMPARE(shown->itemText(1), QStringLiteral("Bit 0: Power low")); // the lists follow a moment later
    QCOMPARE(order->itemText(1), QStringLiteral("Längste zuerst"));
}

void TestFollowing::closedPaneLeavesTheDesign()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString log = folder.filePath(QStringLiteral("device.log"));
    QVERIFY(append(log, LOG));
    WindowFixture window(TEXTS);
    QVERIFY(window.started());
    DecoderWindow &decoder = window.decoder();
    decoder.show();
    QVERIFY(QTest::qWaitForWindowExposed(&decoder));
    const QImage design = decoder.grab().toImage();
    QCOMPARE(decoder.historyPane(), nullptr); // nothing of it is made before it is asked for
    QTest::keyClick(&window.field(), Qt::Key_H, Qt::ControlModifier);
    QVERIFY(decoder.historyPane()->isVisible());
    QVERIFY(decoder.width() > design.width());
    QVERIFY(decoder.historyPane()->lanes().hasFocus());
    QVERIFY(decoder.openLog(log).isEmpty());
    QTest::keyClick(&decoder.historyPane()->lanes(), Qt::Key_H, Qt::ControlModifier);
    QVERIFY(!decoder.historyPane()->isVisible());
    QVERIFY(window.field().hasFocus());
    QCOMPARE(decoder.grab().toImage(), design);
}

void TestFollowing::lanesAreTheTerminalsHistory_data()
{
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<QString>("codePattern"); // empty: the default rules
    QTest::addColumn<QString>("timePattern");
    QTest::addColumn<int>("episodes");
    QTest::newRow("the default rules") << LOG << QString() << QString() << 5;
    // The default rule would take the ids for codes, and find no times.
    QTest::newRow("the command line's --pattern and --time-pattern")
        << QByteArray("boot id=12345678 ts=2026-12-17T23:59:58.500+01:00 err=00000000\n"
                      "id=20261217 ts=2026-12-17T23:59:59.000+01:00 err=00000003\n"
                      "id=20261218 ts=2026-12-18T00:00:04+01:00 err=0x00000001\n"
                      "ts=1766012406.250 err=80000000\n")
        << QStringLiteral("err=(\\w+)") << QStringLiteral("ts=(\\S+)") << 3;
}

void TestFollowing::lanesAreTheTerminalsHistory()
{
    QFETCH(QByteArray, contents);
    QFETCH(QString, codePattern);
    QFETCH(QString, timePattern);
    QFETCH(int, episodes);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString log = folder.filePath(QStringLiteral("device.log"));
    QVERIFY(append(log, contents));
    WindowFixture window(TEXTS);
    QVERIFY(window.started());
    QStringList rules;
    if (!codePattern.isEmpty()) {
        QVERIFY(window.decoder().setLogRules(codePattern.toStdString(), timePattern.toStdString()).isEmpty());
        rules << QStringLiteral("--pattern") << codePattern << QStringLiteral("--time-pattern")
              << timePattern;
    }
    QVERIFY(window.decoder().openLog(log).isEmpty());
    const HistoryPane &pane = *window.decoder().historyPane();
    QVERIFY(pane.isVisible());

    // Every span drawn is an episode of --history --json, and none is missing.
    const QByteArray json = programSays(QStringList{QStringLiteral("--history"), QStringLiteral("--json"),
                                            QStringLiteral("--texts"), window.errorTextsPath(), log}
        + rules);
    QVERIFY(!json.isEmpty());
    QList<std::tuple<int, qint64, qint64>> expected; // bit, from, to (-1: still active)
    for (const QByteArray &line : json.split('\n')) {
        const QJsonObject object = QJsonDocument::fromJson(line).object();
        const int bit = object.value(QStringLiteral("error")).toObject().value(QStringLiteral("bit")).toInt();
        const QString episode = object.value(QStringLiteral("episode")).toString();
        if (episode == QLatin1String("cleared")) {
            expected.append({bit, msOf(object.value(QStringLiteral("raised")).toString()),
                msOf(object.value(QStringLiteral("time")).toString())});
        } else if (episode == QLatin1String("raised")) {
            expected.append({bit, msOf(object.value(QStringLiteral("time")).toString()), -1});
        }
    }
    QList<std::tuple<int, qint64, qint64>> drawn;
    for (const HistoryRecord::Span &span : pane.record().spans()) {
        drawn.append({span.bit, span.from, span.to.value_or(-1)});
        if (span.to) // its raise is told as an episode of its own
            drawn.append({span.bit, span.from, -1});
    }
    std::sort(expected.begin(), expected.end());
    std::sort(drawn.begin(), drawn.end());
    QCOMPARE(drawn, expected);
    QCOMPARE(pane.episodes().rowCount(), episodes);
    QCOMPARE(pane.summaries().rowCount(), episodes);

    // Copied, the lines are the terminal's, word for word.
    const QByteArray plain = programSays(
        QStringList{QStringLiteral("--history"), QStringLiteral("--texts"), window.errorTextsPath(), log}
        + rules);
    QVERIFY(!plain.isEmpty());
    QCOMPARE(pane.historyLines(), QString::fromUtf8(plain));
    // The summary is in the grid's order, as the terminal's.
    for (int row = 1; row < pane.summaries().rowCount(); ++row)
        QVERIFY(pane.summaries().item(row - 1, 0)->text().toInt()
            < pane.summaries().item(row, 0)->text().toInt());
    // The summary's total and longest times are worded as those lines word them.
    for (int row = 0; row < pane.summaries().rowCount(); ++row) {
        for (const int column : {5, 6}) {
            const QString shown = pane.summaries().item(row, column)->text();
            QVERIFY2(plain.contains(shown.toUtf8()), qPrintable(shown));
        }
    }
}

void TestFollowing::cursorShowsTheCodeOfItsMoment_data()
{
    QTest::addColumn<QString>("moment");
    QTest::addColumn<QString>("code");
    QTest::newRow("before the first raise") << "2026-12-17T23:59:58.999+01:00"
                                            << "00000000";
    QTest::newRow("at a raise") << "2026-12-17T23:59:59.000+01:00"
                                << "00000003";
    QTest::newRow("a fast toggle, raised") << "2026-12-17T23:59:59.010+01:00"
                                           << "00000013";
    QTest::newRow("a fast toggle, cleared") << "2026-12-17T23:59:59.020+01:00"
                                            << "00000003";
    QTest::newRow("two changes at one moment: the last") << "2026-12-18T00:00:01.250+01:00"
                                                         << "00000005";
    QTest::newRow("just before a clearing") << "2026-12-18T00:00:03.999+01:00"
                                            << "00000005";
    QTest::newRow("at a clearing") << "2026-12-18T00:00:04+01:00"
                                   << "00000000";
    QTest::newRow("still active at the end") << "2026-12-18T00:00:06+01:00"
                                             << "80000000";
}

void TestFollowing::cursorShowsTheCodeOfItsMoment()
{
    QFETCH(QString, moment);
    QFETCH(QString, code);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString log = folder.filePath(QStringLiteral("device.log"));
    QVERIFY(append(log, LOG));
    WindowFixture window(TEXTS);
    QVERIFY(window.started());
    DecoderWindow &decoder = window.decoder();
    QVERIFY(decoder.openLog(log).isEmpty());
    QVERIFY2(decoder.windowTitle().endsWith(QStringLiteral(" - history of device.log")),
        qPrintable(decoder.windowTitle()));
    HistoryLanes &lanes = decoder.historyPane()->lanes();
    lanes.setCursor(msOf(moment));
    QCOMPARE(window.field().shownText(), code);
    QCOMPARE(window.grid().shownCode(), code.toUInt(nullptr, 16));
    // A screen reader hears the moment and its code.
    QVERIFY2(decoder.historyPane()->spokenMoment().endsWith(QStringLiteral(": ") + code),
        qPrintable(decoder.historyPane()->spokenMoment()));
    // Read only until Resume.
    QVERIFY(window.field().isReadOnly());
    QTest::keyClick(&window.field(), '7');
    QCOMPARE(window.field().shownText(), code);
    // The keyboard reaches the same moments: Home (the first code), then
    // from change to change.
    QTest::keyClick(&lanes, Qt::Key_Home);
    QCOMPARE(lanes.cursor(), msOf(QStringLiteral("2026-12-17T23:59:58.500+01:00")));
    QCOMPARE(window.field().shownText(), QStringLiteral("00000000"));
    QTest::keyClick(&lanes, Qt::Key_Right, Qt::ControlModifier);
    QTest::keyClick(&lanes, Qt::Key_Right, Qt::ControlModifier);
    QCOMPARE(lanes.cursor(), msOf(QStringLiteral("2026-12-17T23:59:59.010+01:00")));
    QCOMPARE(window.field().shownText(), QStringLiteral("00000013"));
    QTest::keyClick(&window.field(), Qt::Key_L, Qt::ControlModifier);
    QVERIFY(!window.field().isReadOnly());
    QTest::keyClick(&window.field(), Qt::Key_End);
    QTest::keyClick(&window.field(), Qt::Key_Backspace);
    QTest::keyClick(&window.field(), '8');
    QCOMPARE(window.field().shownText(), QStringLiteral("00000018"));
}

void TestFollowing::longestEpisodeOfADayByKeyboard()
{
    // A day at a line every 10 seconds: Fan stall (bit 1) raised and
    // cleared at random, once for two hours at 13:00; Power low (bit 0) once
    // for longer still.
    struct Episode {
        int bit, from, to; // seconds of the day
    };
    QList<Episode> episodes{{0, 2 * 3600, 7 * 3600}, {1, 13 * 3600, 15 * 3600}};
    QRandomGenerator random(39);
    for (int at = 0; at < 24 * 3600;) {
        at += 10 * random.bounded(60, 360);
        const int length = 10 * random.bounded(1, 180);
        if (at + length < 24 * 3600 && (at + length < 12 * 3600 || at >= 16 * 3600))
            episodes.append({1, at, at + length});
        at += length;
    }
    // And once more from late in the day, still active at its end: shorter
    // than the longest so far, whatever its end will be.
    int lastEnd = 0;
    for (const Episode &episode : episodes)
        lastEnd = std::max(lastEnd, episode.bit == 1 ? episode.to : 0);
    if (lastEnd < 24 * 3600 - 600)
        episodes.append({1, lastEnd + 60, 25 * 3600});
    QByteArray contents;
    for (int at = 0; at < 24 * 3600; at += 10) {
        quint32 code = 0;
        for (const Episode &episode : episodes)
            code |= (episode.from <= at && at < episode.to ? 1u : 0u) << episode.bit;
        contents += QStringLiteral("2026-12-17T%1:%2:%3+01:00 err=%4\n")
                        .arg(at / 3600, 2, 10, QLatin1Char('0'))
                        .arg(at / 60 % 60, 2, 10, QLatin1Char('0'))
                        .arg(at % 60, 2, 10, QLatin1Char('0'))
                        .arg(code, 8, 16, QLatin1Char('0'))
                        .toLatin1();
    }
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString log = folder.filePath(QStringLiteral("day.log"));
    QVERIFY(append(log, contents));
    WindowFixture window(TEXTS);
    QVERIFY(window.started());
    DecoderWindow &decoder = window.decoder();
    decoder.show();
    QVERIFY(QTest::qWaitForWindowActive(&decoder));
    QVERIFY(decoder.openLog(log).isEmpty());
    HistoryPane &pane = *decoder.historyPane();
    QTableWidget &list = pane.episodes();
    QComboBox *shown = named<QComboBox>(pane, QStringLiteral("Error shown"));
    QComboBox *order = named<QComboBox>(pane, QStringLiteral("Sort episodes by"));
    QVERIFY(shown && order);
    QCOMPARE(list.rowCount(), episodes.size());

    // From the lanes, by Tab and the arrow keys alone.
    QVERIFY(pane.lanes().hasFocus());
    for (int i = 0; i < 5 && QApplication::focusWidget() != shown; ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), shown);
    for (int i = 0; i < 5 && shown->currentData() != 1; ++i)
        QTest::keyClick(shown, Qt::Key_Down);
    QCOMPARE(shown->currentText(), QStringLiteral("Bit 1: Fan stall"));
    QTest::keyClick(shown, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), order);
    QTest::keyClick(order, Qt::Key_Down);
    QCOMPARE(order->currentText(), QStringLiteral("Longest first"));
    QTest::keyClick(order, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), &list);

    // The first Down chooses the first row: the longest of Fan stall's
    // episodes, in the lanes, the field and the grid.
    QTest::keyClick(&list, Qt::Key_Down);
    QCOMPARE(list.rowCount(), episodes.size() - 1);
    QCOMPARE(pane.lanes().cursor(), msOf(QStringLiteral("2026-12-17T13:00:00+01:00")));
    QCOMPARE(window.field().shownText(), QStringLiteral("00000002"));
    QVERIFY(pane.spokenMoment().endsWith(QStringLiteral(": 00000002")));
    // A screen reader reads the list as a table, a row an episode.
    QAccessibleInterface *table = QAccessible::queryAccessibleInterface(&list);
    QVERIFY(table && table->tableInterface());
    QCOMPARE(table->role(), QAccessible::Table);
    QCOMPARE(table->tableInterface()->rowCount(), episodes.size() - 1);
    QStringList row;
    for (int column = 0; column < 5; ++column)
        row << table->tableInterface()->cellAt(0, column)->text(QAccessible::Name);
    QCOMPARE(row,
        (QStringList{QStringLiteral("1"), QStringLiteral("Fan stall"),
            QStringLiteral("2026-12-17T13:00:00+01:00"), QStringLiteral("2026-12-17T15:00:00+01:00"),
            QStringLiteral("2h00m00s")}));
    // Cleared before and active again at the end: the summary says so.
    const QTableWidget &summaries = pane.summaries();
    QCOMPARE(summaries.item(1, 0)->text(), QStringLiteral("1"));
    QVERIFY2(summaries.item(1, 4)->text().endsWith(QStringLiteral(", still active")),
        qPrintable(summaries.item(1, 4)->text()));
}

void TestFollowing::lanesReadAsATableOfEpisodes()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString log = folder.filePath(QStringLiteral("device.log"));
    QVERIFY(append(log, LOG));
    WindowFixture window(TEXTS);
    QVERIFY(window.started());
    DecoderWindow &decoder = window.decoder();
    decoder.show();
    QVERIFY(QTest::qWaitForWindowActive(&decoder));
    QList<std::pair<int, int>> rowsTold;
    QStringList spoken;
    AccessibleEvents::setObserver([&](QAccessibleEvent *event) {
        if (event->type() == QAccessible::TableModelChanged
            && qobject_cast<HistoryLanes *>(event->object())) {
            const auto *change = static_cast<QAccessibleTableModelChangeEvent *>(event);
            rowsTold.append({change->firstRow(), change->lastRow()});
        } else if (event->type() == QAccessible::ObjectShow) {
            spoken << QAccessible::queryAccessibleInterface(event->object())->text(QAccessible::Name);
        }
    });
    const auto stopObserving = qScopeGuard([] { AccessibleEvents::setObserver({}); });
    QVERIFY(decoder.openLog(log).isEmpty());
    HistoryPane &pane = *decoder.historyPane();
    HistoryLanes &lanes = pane.lanes();
    QCOMPARE(rowsTold, (QList<std::pair<int, int>>{{0, 4}}));

    // A row an episode, in the order raised, worded as the episode list
    // (itself sorted by raise) words it, under the same headings.
    QAccessibleInterface *table = QAccessible::queryAccessibleInterface(&lanes);
    QVERIFY(table && table->tableInterface());
    QCOMPARE(table->role(), QAccessible::Table);
    QAccessibleTableInterface *lanesTable = table->tableInterface();
    QAccessibleTableInterface *listTable =
        QAccessible::queryAccessibleInterface(&pane.episodes())->tableInterface();
    QCOMPARE(lanesTable->rowCount(), 5);
    QCOMPARE(lanesTable->columnCount(), 5);
    QStringList bits;
    for (int row = 0; row < 5; ++row) {
        bits << lanesTable->cellAt(row, 0)->text(QAccessible::Name);
        for (int column = 0; column < 5; ++column) {
            QAccessibleInterface *cell = lanesTable->cellAt(row, column);
            QCOMPARE(cell->role(), QAccessible::Cell);
            QCOMPARE(cell->text(QAccessible::Name), listTable->cellAt(row, column)->text(QAccessible::Name));
            QCOMPARE(cell->parent(), table);
            QCOMPARE(table->child(table->indexOfChild(cell)), cell);
            const QList<QAccessibleInterface *> headers = cell->tableCellInterface()->columnHeaderCells();
            QCOMPARE(headers.size(), 1);
            QCOMPARE(headers.front()->role(), QAccessible::ColumnHeader);
            QCOMPARE(headers.front()->text(QAccessible::Name),
                pane.episodes().horizontalHeaderItem(column)->text());
        }
    }
    QCOMPARE(bits, (QStringList{"0", "1", "4", "2", "31"}));
    QCOMPARE(lanesTable->cellAt(4, 4)->text(QAccessible::Name), QStringLiteral("active"));
    // Each episode is found where it is drawn.
    lanes.showAll();
    const QRect drawn = lanesTable->cellAt(3, 2)->rect();
    QVERIFY(!drawn.isEmpty());
    QCOMPARE(table->childAt(drawn.center().x(), drawn.center().y()), lanesTable->cellAt(3, 0));

    // The episodes active at the cursor's moment are the selected rows; a
    // row selected puts the cursor at its raise, as the list does.
    QCOMPARE(lanesTable->selectedRowCount(), 0);
    lanes.setCursor(msOf(QStringLiteral("2026-12-17T23:59:59.010+01:00")));
    QCOMPARE(lanesTable->selectedRows(), (QList<int>{0, 1, 2}));
    QVERIFY(lanesTable->cellAt(2, 1)->state().selected);
    QVERIFY(!lanesTable->cellAt(3, 1)->state().selected);
    QVERIFY(lanesTable->selectRow(3));
    QCOMPARE(lanes.cursor(), msOf(QStringLiteral("2026-12-18T00:00:01.250+01:00")));
    QCOMPARE(window.field().shownText(), QStringLiteral("00000005"));
    QCOMPARE(lanesTable->selectedRows(), (QList<int>{0, 3}));

    // The keyboard back on the lanes hears the cursor's moment and its code.
    window.field().setFocus();
    spoken.clear();
    lanes.setFocus(Qt::TabFocusReason);
    QCOMPARE(spoken.size(), 1);
    QVERIFY2(spoken.front().endsWith(QStringLiteral(":01.250: 00000005")), qPrintable(spoken.front()));
    // Not when it comes back from a menu: nothing moved.
    window.field().setFocus();
    spoken.clear();
    lanes.setFocus(Qt::PopupFocusReason);
    QVERIFY(spoken.isEmpty());
}

void TestFollowing::episodeListByKeyboard_data()
{
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<int>("row");
    QTest::newRow("the first Down chooses the first row") << QList<int>{Qt::Key_Down} << 0;
    QTest::newRow("then the second") << QList<int>{Qt::Key_Down, Qt::Key_Down} << 1;
    QTest::newRow("Up stops at the first") << QList<int>{Qt::Key_Down, Qt::Key_Up} << 0;
    QTest::newRow("End: the last row") << QList<int>{Qt::Key_End} << 4;
    QTest::newRow("Home: the first row") << QList<int>{Qt::Key_End, Qt::Key_Home} << 0;
    QTest::newRow("Page Down: a page on, the last at most") << QList<int>{Qt::Key_PageDown} << 4;
}

void TestFollowing::episodeListByKeyboard()
{
    QFETCH(QList<int>, keys);
    QFETCH(int, row);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString log = folder.filePath(QStringLiteral("device.log"));
    QVERIFY(append(log, LOG));
    WindowFixture window(TEXTS);
    QVERIFY(window.started());
    DecoderWindow &decoder = window.decoder();
    decoder.show();
    QVERIFY(QTest::qWaitForWindowActive(&decoder));
    QVERIFY(decoder.openLog(log).isEmpty());
    HistoryPane &pane = *decoder.historyPane();
    QTableWidget &list = pane.episodes();
    QCOMPARE(list.rowCount(), 5);

    // From the lanes, Tab comes to the list with no row chosen yet.
    QVERIFY(pane.lanes().hasFocus());
    for (int i = 0; i < 5 && QApplication::focusWidget() != &list; ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), &list);
    QVERIFY(list.selectedItems().isEmpty());
    QVERIFY(!pane.lanes().hasCursor());
    for (const int key : keys)
        QTest::keyClick(&list, Qt::Key(key));
    const QList<QTableWidgetItem *> chosen = list.selectedItems();
    QVERIFY(!chosen.isEmpty());
    QCOMPARE(chosen.front()->row(), row);
    QCOMPARE(pane.lanes().cursor(), list.item(row, 2)->data(Qt::UserRole).toLongLong());
    // Tab goes on to the next control, not along the row's cells.
    QTest::keyClick(&list, Qt::Key_Tab);
    QVERIFY(QApplication::focusWidget() != &list);
}

void TestFollowing::summaryByKeyboard()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString log = folder.filePath(QStringLiteral("device.log"));
    QVERIFY(append(log, LOG));
    WindowFixture window(TEXTS);
    QVERIFY(window.started());
    DecoderWindow &decoder = window.decoder();
    decoder.show();
    QVERIFY(QTest::qWaitForWindowActive(&decoder));
    QVERIFY(decoder.openLog(log).isEmpty());
    HistoryPane &pane = *decoder.historyPane();
    QTableWidget &summary = pane.summaries();

    // Lanes, Tab to the tabs, Right to the summary, Tab into its list.
    QVERIFY(pane.lanes().hasFocus());
    QTest::keyClick(&pane.lanes(), Qt::Key_Tab);
    auto *tabs = qobject_cast<QTabBar *>(QApplication::focusWidget());
    QVERIFY(tabs);
    QTest::keyClick(tabs, Qt::Key_Right);
    QVERIFY(summary.isVisible());
    QTest::keyClick(tabs, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), &summary);
    QVERIFY(summary.selectedItems().isEmpty());
    QTest::keyClick(&summary, Qt::Key_Down);
    QCOMPARE(summary.currentRow(), 0);
    QTest::keyClick(&summary, Qt::Key_End);
    QCOMPARE(summary.currentRow(), summary.rowCount() - 1);
    QCOMPARE(summary.item(summary.currentRow(), 0)->text(), QStringLiteral("31"));
    QVERIFY(summary.item(summary.currentRow(), 0)->isSelected());
}

void TestFollowing::tabsReadByName_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("lists");
    QTest::addColumn<QStringList>("tabs");
    QTest::newRow("English") << "en"
                             << "Episodes and summary" << QStringList{"Episodes", "Summary"};
    QTest::newRow("German") << "de_DE"
                            << "Episoden und Zusammenfassung" << QStringList{"Episoden", "Zusammenfassung"};
}

void TestFollowing::tabsReadByName()
{
    QFETCH(QString, language);
    QFETCH(QString, lists);
    QFETCH(QStringList, tabs);
    const auto restore = qScopeGuard([] { QLocale::setDefault(QLocale(QLocale::English)); });
    QLocale::setDefault(QLocale(language));
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString log = folder.filePath(QStringLiteral("device.log"));
    QVERIFY(append(log, LOG));
    WindowFixture window(TEXTS);
    QVERIFY(window.started());
    DecoderWindow &decoder = window.decoder();
    decoder.show();
    QVERIFY(QTest::qWaitForWindowActive(&decoder));
    QVERIFY(decoder.openLog(log).isEmpty());
    QTabWidget *tabWidget = named<QTabWidget>(*decoder.historyPane(), lists);
    QVERIFY(tabWidget);

    // Each tab by its name, one of as many as there are: Qt's two scroll
    // buttons, hidden, made the second tab "2 of 4".
    QAccessibleInterface *bar = QAccessible::queryAccessibleInterface(tabWidget->tabBar());
    QCOMPARE(bar->role(), QAccessible::PageTabList);
    QCOMPARE(bar->childCount(), 2);
    QStringList names;
    for (int index = 0; index < bar->childCount(); ++index) {
        QAccessibleInterface *tab = bar->child(index);
        QCOMPARE(tab->role(), QAccessible::PageTab);
        QCOMPARE(bar->indexOfChild(tab), index);
        QCOMPARE(tab->parent(), bar);
        QCOMPARE(tab->state().selected, index == tabWidget->currentIndex());
        names << tab->text(QAccessible::Name);
    }
    QCOMPARE(names, tabs);
    // Pressed, a tab is chosen, and the focus on the bar is on it.
    bar->child(1)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QCOMPARE(tabWidget->currentIndex(), 1);
    QVERIFY(bar->child(1)->state().selected);
    QCOMPARE(bar->text(QAccessible::Name), tabs.at(1));
    tabWidget->tabBar()->setFocus();
    QCOMPARE(bar->focusChild(), bar->child(1));
}

void TestFollowing::listsFitTheirRoom_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<QList<int>>("whole"); // the columns whose every text is shown whole
    // Beside the design's panel on an 800x600 screen: the text and then
    // the times give up room, the times keeping their end.
    QTest::newRow("narrow") << 410 << QList<int>{0, 4};
    // Wide, only a text too long for the room is cut short.
    QTest::newRow("wide") << 640 << QList<int>{0, 2, 3, 4};
}

void TestFollowing::listsFitTheirRoom()
{
    QFETCH(int, width);
    QFETCH(QList<int>, whole);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString log = folder.filePath(QStringLiteral("device.log"));
    QVERIFY(append(log, LOG));
    HistoryPane pane;
    ErrorDefinitions definitions(32);
    definitions[0] = ErrorDefinition{"Power low", {}, {}, {}};
    definitions[1] = ErrorDefinition{"A text of an error long enough to be cut short", {}, {}, {}};
    pane.setDefinitions(definitions);
    QVERIFY(readHistoryLog(log, pane.record(), LogRules{}).isEmpty());
    pane.refresh();
    pane.resize(width, 480);
    pane.show();
    QVERIFY(QTest::qWaitForWindowExposed(&pane));
    auto *tabs = pane.findChild<QTabWidget *>();
    QVERIFY(tabs);
    for (QTableWidget *list : {&pane.episodes(), &pane.summaries()}) {
        tabs->setCurrentIndex(tabs->indexOf(list == &pane.episodes() ? list->parentWidget() : list));
        QVERIFY(list->isVisible());
        // Every column in view, none beyond it (once the list is laid out).
        const auto columns = [list] {
            int sum = 0;
            for (int column = 0; column < list->columnCount(); ++column)
                sum += list->columnWidth(column);
            return sum;
        };
        QTRY_COMPARE(columns(), list->viewport()->width());
        // Rows enough for a small screen, a line each.
        QVERIFY2(list->viewport()->height() >= 6 * list->rowHeight(0),
            qPrintable(QString::number(list->viewport()->height())));
        QCOMPARE(list->rowHeight(0), list->verticalHeader()->minimumSectionSize());
    }
    QTableWidget &list = pane.episodes();
    QCOMPARE(list.rowCount(), 5);
    // As wide as Qt's delegate asks for each value, and a line of the grid.
    QStyleOptionViewItem option;
    option.initFrom(&list);
    for (int row = 0; row < list.rowCount(); ++row) {
        for (const int column : whole) {
            const QModelIndex index = list.model()->index(row, column);
            QVERIFY2(list.itemDelegateForIndex(index)->sizeHint(option, index).width() + 1
                    <= list.columnWidth(column),
                qPrintable(index.data().toString()));
        }
    }
    // Where the room is short, the text still shows a few words.
    QVERIFY(list.columnWidth(1) >= 12 * list.fontMetrics().averageCharWidth());
}

QTEST_MAIN(TestFollowing)
#include "tst_following.moc"
