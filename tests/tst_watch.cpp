// --watch against real sources: a log rotated by logrotate, a serial port
// (a socat pseudo-terminal pair) unplugged and plugged back, a Modbus TCP
// server (Debian's pymodbus) stopped and started again, and an interrupt
// in the middle of a stream.
#include <QByteArray>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

namespace {

// Bound for each wait on the program or a helper process; loops that retry use their own shorter
// waits.
constexpr int EVENT_TIMEOUT_MS = 15000;
// Matches the stamp the watch prints: a date, a time to the millisecond and a numeric offset of
// either sign.
const QString STAMP = QStringLiteral("\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}[+-]\\d\\d:\\d\\d");

// A program run whose output is read line by line as it comes.
class Running {
public:
    // Keeps only a reference, so the QProcess must outlive this object; each test declares the
    // process first.
    explicit Running(QProcess &process) : process_(process) { }

    // The next line, from the one after the last line found, that matches
    // pattern; empty after the timeout (the lines seen are kept for the message).
    QString waitForLine(const QString &pattern, int timeoutMs = EVENT_TIMEOUT_MS)
    {
        const QRegularExpression wanted(pattern);
        QDeadlineTimer deadline(timeoutMs);
        while (true) {
            // Lines read by an earlier call but not yet checked are tried first. A line that does
            // not match is passed over for good, so callers must ask for lines in the order the
            // program prints them.
            while (next_ < lines_.size()) {
                const QString line = lines_.at(next_++);
                if (wanted.match(line).hasMatch())
                    return line;
            }
            // The deadline is tested only after the buffer is searched, so a timeout of 0 checks
            // what is already read and returns without waiting.
            if (deadline.hasExpired())
                return {};
            // Waits for the time left, clamped to at least 1 ms. It gives up before the deadline
            // only when nothing came, the program has ended and no whole line is left, so lines
            // written just before the exit are still read.
            if (!process_.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())))
                && process_.state() != QProcess::Running && !process_.canReadLine())
                return {};
            // Only whole lines are taken, without their '\n'; a last line that has no end yet
            // stays in the QProcess buffer.
            while (process_.canReadLine())
                lines_.append(QString::fromUtf8(process_.readLine()).chopped(1));
        }
    }
    // Every line read so far, matched or not, for failure messages.
    QString seen() const { return lines_.join(QLatin1Char('\n')); }

private:
    QProcess &process_;
    QStringList lines_;
    // Index in lines_ of the first line not yet checked.
    qsizetype next_ = 0;
};

bool appendTo(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // Append creates a missing file, so empty bytes only make the file exist. Returns true only if
    // the file opened and every byte was written.
    return file.open(QIODevice::WriteOnly | QIODevice::Append) && file.write(bytes) == bytes.size();
}

// A device's bytes, written to a terminal, which has no end to append at.
bool writeTo(const QString &device, const QByteArray &bytes)
{
    QFile file(device);
    // ExistingOnly makes a missing pseudo-terminal link fail instead of creating a plain file in
    // its place.
    return file.open(QIODevice::WriteOnly | QIODevice::ExistingOnly) && file.write(bytes) == bytes.size();
}

void startProgram(QProcess &process, const QStringList &arguments)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The watch runs with TZ=UTC, whatever zone the machine is set to.
    environment.insert(QStringLiteral("TZ"), QStringLiteral("UTC"));
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(QORT5_PROGRAM), arguments);
}

// Ends the watch as Ctrl+C does; it must leave whole and with status 0.
void interrupt(QProcess &process)
{
    ::kill(pid_t(process.processId()), SIGINT);
    QVERIFY(process.waitForFinished(EVENT_TIMEOUT_MS));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 0);
}

// A socat pseudo-terminal pair: the port read at A, the device writing at B.
bool startPortPair(QProcess &socat, const QString &a, const QString &b)
{
    // Two linked pseudo-terminals with links at a and b, raw and without echo, so bytes written at
    // one end arrive unchanged at the other.
    socat.start(QStringLiteral("socat"),
        {QStringLiteral("pty,link=%1,raw,echo=0").arg(a), QStringLiteral("pty,link=%1,raw,echo=0").arg(b)});
    QDeadlineTimer deadline(EVENT_TIMEOUT_MS);
    // socat makes the links after it starts. They are polled every 10 ms, with events processed,
    // until both exist or the deadline passes.
    while (!(QFile::exists(a) && QFile::exists(b)) && !deadline.hasExpired())
        QTest::qWait(10);
    return QFile::exists(a) && QFile::exists(b);
}

// The Modbus server script; its port once it listens, or 0.
// TCP on port, or with device RTU on that serial port (its port then 0); -1
// when it does not start.
int startModbusServer(QProcess &server, int port, const QString &device = {})
{
    // Python runs the server script with a TCP port, or with "rtu" and a serial device. Tests pass
    // port 0 and then use the port the script reports.
    server.start(QStringLiteral("/usr/bin/python3"),
        device.isEmpty() ? QStringList{QStringLiteral(QORT5_MODBUS_SERVER), QString::number(port)}
                         : QStringList{QStringLiteral(QORT5_MODBUS_SERVER), QStringLiteral("rtu"), device});
    QDeadlineTimer deadline(EVENT_TIMEOUT_MS);
    // Waits for the script's first line, its end or the deadline.
    while (!server.canReadLine() && server.state() != QProcess::NotRunning && !deadline.hasExpired())
        server.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())));
    const QByteArray line = server.readLine().trimmed();
    if (!line.startsWith("port "))
        qWarning("%s%s", line.constData(), server.readAllStandardError().constData());
    // The first line must read "port N". Anything else is logged with the script's standard error
    // and gives -1, and a script that printed "port 0" returns 0, which the RTU test expects.
    return line.startsWith("port ") ? line.mid(5).toInt() : -1;
}

bool setRegisters(QProcess &server, const QByteArray &command)
{
    // One command per line on the script's standard input: a start register, then two 16-bit words
    // in hex, as the rows of modbusRegisters_data give them.
    server.write(command + '\n');
    QDeadlineTimer deadline(EVENT_TIMEOUT_MS);
    while (!server.canReadLine() && server.state() == QProcess::Running && !deadline.hasExpired())
        server.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())));
    // The script acknowledges with the line "set"; any other reply, or none before the deadline,
    // counts as failure.
    return server.readLine() == "set\n";
}

} // namespace

class TestWatch : public QObject {
    Q_OBJECT

private slots:
    void followsALogThroughRotation_data();
    void followsALogThroughRotation();
    void devicesOfOneLogKeptApart_data();
    void devicesOfOneLogKeptApart();
    void lostAgainOnlyWhenItsReasonChanges();
    void serialPortUnpluggedAndBack();
    void tcpStreamClosedAndBack();
    void modbusRegisters_data();
    void modbusRegisters();
    void modbusServerStoppedAndStarted();
    void modbusRtuOnAPseudoTerminal();
    void interruptedMidStream();
    void undecodableCodeStamped_data();
    void undecodableCodeStamped();
    void backAfterStale_data();
    void backAfterStale();
    void historyLiveWithSummaryOnInterrupt();
};

void TestWatch::followsALogThroughRotation_data()
{
    // rotation becomes the logrotate directive naming the mode; existsAtStart says whether the log
    // is there before the watch starts.
    QTest::addColumn<QString>("rotation"); // a logrotate mode, or none
    QTest::addColumn<bool>("existsAtStart");
    QTest::newRow("appended to") << QString() << true;
    QTest::newRow("made only after the watch began") << QString() << false;
    QTest::newRow("logrotate create: renamed, made again") << QStringLiteral("create") << true;
    QTest::newRow("logrotate copytruncate: copied, cut to nothing") << QStringLiteral("copytruncate") << true;
}

void TestWatch::followsALogThroughRotation()
{
    QFETCH(QString, rotation);
    QFETCH(bool, existsAtStart);
    // Looked for only in these folders, not on PATH.
    const QString logrotate = QStandardPaths::findExecutable(QStringLiteral("logrotate"),
        {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin"), QStringLiteral("/usr/bin")});
    // Only rows that rotate need logrotate; the others run without it.
    if (!rotation.isEmpty() && logrotate.isEmpty())
        QSKIP("logrotate is not installed (the test profile of scripts/install-deps.sh has it)");
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString log = folder.filePath(QStringLiteral("device.log"));
    if (existsAtStart)
        QVERIFY(appendTo(log, "before the watch: 00000004\n"));

    QProcess watch;
    startProgram(watch, {QStringLiteral("--watch"), log});
    Running output(watch);
    if (!existsAtStart) {
        // With no file, the watch says lost with the system's reason. The first append creates the
        // file, and the watch must then say back.
        QVERIFY2(
            !output.waitForLine(QStringLiteral("^%1 lost: No such file or directory$").arg(STAMP)).isEmpty(),
            qPrintable(output.seen()));
        QVERIFY(appendTo(log, "made: 00000001\n"));
        QVERIFY2(
            !output.waitForLine(QStringLiteral("^%1 back$").arg(STAMP)).isEmpty(), qPrintable(output.seen()));
    } else {
        // What the file held before is skipped; lines are taken once the
        // watch has opened it, which its first code shows.
        QString first;
        // Up to 100 appends, each followed by a wait of up to 200 ms, until the first code shows.
        for (int i = 0; i < 100 && first.isEmpty(); ++i) {
            QVERIFY(appendTo(log, "t=1 code=00000001 ok\n"));
            first = output.waitForLine(QStringLiteral("^%1 00000001$").arg(STAMP), 200);
        }
        QVERIFY2(!first.isEmpty(), qPrintable(output.seen()));
    }
    // Made after the watch began, the file is read from its start, so its first code follows back.
    if (!existsAtStart)
        QVERIFY2(!output.waitForLine(QStringLiteral("^%1 00000001$").arg(STAMP)).isEmpty(),
            qPrintable(output.seen()));
    // "." matches any next line, so the raised bit must follow the code at once: "+", the bit, its
    // mask and its text.
    QCOMPARE(output.waitForLine(QStringLiteral(".")), QStringLiteral("+ 0 0x00000001 Example: power low"));

    // A 0x-prefixed code with bits 0 and 1 set; bit 0 was already raised, so only bit 1 is
    // reported.
    QVERIFY(appendTo(log, "t=2 code=0x00000003 warm\n"));
    QVERIFY2(
        !output.waitForLine(QStringLiteral("^%1 00000003$").arg(STAMP)).isEmpty(), qPrintable(output.seen()));
    QCOMPARE(output.waitForLine(QStringLiteral(".")), QStringLiteral("+ 1 0x00000002 Example: power high"));

    if (!rotation.isEmpty()) {
        const QString configuration = folder.filePath(QStringLiteral("logrotate.conf"));
        // A configuration for this log alone, keeping two rotations, in the row's mode.
        QVERIFY(appendTo(
            configuration, QStringLiteral("\"%1\" {\n  rotate 2\n  %2\n}\n").arg(log, rotation).toUtf8()));
        // --force rotates now, whatever size or age the log has. The state file in the temporary
        // folder keeps the test apart from the system's state.
        QCOMPARE(QProcess::execute(logrotate,
                     {QStringLiteral("--force"), QStringLiteral("--state"),
                         folder.filePath(QStringLiteral("state")), configuration}),
            0);
        // device.log.1 existing shows that the rotation took place.
        QVERIFY(QFile::exists(log + QStringLiteral(".1")));
    }
    // The watch must read this line from the new or the cut file; code 2 against 3 clears bit 0
    // only.
    QVERIFY(appendTo(log, "2=00000002\n"));
    QVERIFY2(
        !output.waitForLine(QStringLiteral("^%1 00000002$").arg(STAMP)).isEmpty(), qPrintable(output.seen()));
    QCOMPARE(output.waitForLine(QStringLiteral(".")), QStringLiteral("- 0 0x00000001 Example: power low"));
    // A last line without its end is one once the watch ends.
    QVERIFY(appendTo(log, "3=00000006"));
    interrupt(watch);
    QVERIFY2(
        !output.waitForLine(QStringLiteral("^%1 00000006$").arg(STAMP)).isEmpty(), qPrintable(output.seen()));
    QCOMPARE(output.waitForLine(QStringLiteral(".")), QStringLiteral("+ 2 0x00000004 Example: over-temp"));
    // Nothing else was said: no loss, no code twice.
    watch.readAll();
    // With a timeout of 0, waitForLine checks only lines already read and not yet passed; there
    // must be none.
    QVERIFY2(output.waitForLine(QStringLiteral("."), 0).isEmpty(), qPrintable(output.seen()));
}

void TestWatch::devicesOfOneLogKeptApart_data()
{
    // options are added to the command. live lists the patterns that each next line must match
    // before the interrupt, and atEnd those after it.
    QTest::addColumn<QStringList>("options");
    // Each line the watch prints, in order, as it goes and once interrupted.
    QTest::addColumn<QStringList>("live");
    QTest::addColumn<QStringList>("atEnd");
    const QString power = QStringLiteral("0 0x00000001 Example: power low");
    // Unit 1 goes 1, 1, 0 and unit 2 gets 3. Unit 1's repeated code changes nothing, so there are
    // seven lines, each against the unit's own previous code.
    QTest::newRow("changes: every line names its unit")
        << QStringList()
        << QStringList{QStringLiteral("^unit 1: %1 00000001$").arg(STAMP),
               QStringLiteral("^unit 1: \\+ ") + power, QStringLiteral("^unit 2: %1 00000003$").arg(STAMP),
               QStringLiteral("^unit 2: \\+ ") + power,
               QStringLiteral("^unit 2: \\+ 1 0x00000002 Example: power high$"),
               QStringLiteral("^unit 1: %1 00000000$").arg(STAMP), QStringLiteral("^unit 1: - ") + power}
        << QStringList();
    const QString bit0 = QStringLiteral("\\{\"bit\":0,");
    // Same input with history: raises and clears as they happen. On the interrupt comes one
    // summary per bit and unit: unit 1's bit 0 is no longer active, and unit 2's bits 0 and 1 are
    // still active.
    QTest::newRow("history in JSON: every object names its unit")
        << QStringList{QStringLiteral("--history"), QStringLiteral("--json")}
        << QStringList{QStringLiteral("^\\{\"episode\":\"raised\",\"unit\":\"1\",\"error\":") + bit0,
               QStringLiteral("^\\{\"episode\":\"raised\",\"unit\":\"2\",\"error\":") + bit0,
               QStringLiteral("^\\{\"episode\":\"raised\",\"unit\":\"2\",\"error\":\\{\"bit\":1,"),
               QStringLiteral("^\\{\"episode\":\"cleared\",\"unit\":\"1\",\"error\":") + bit0}
        << QStringList{
               QStringLiteral("^\\{\"summary\":%1.*\"unit\":\"1\",\"episodes\":1,.*\"active\":false\\}$")
                   .arg(bit0),
               QStringLiteral("^\\{\"summary\":%1.*\"unit\":\"2\",\"episodes\":1,.*\"active\":true\\}$")
                   .arg(bit0),
               QStringLiteral("^\\{\"summary\":\\{\"bit\":1,.*\"unit\":\"2\",.*\"active\":true\\}$")};
}

void TestWatch::devicesOfOneLogKeptApart()
{
    QFETCH(QStringList, options);
    QFETCH(QStringList, live);
    QFETCH(QStringList, atEnd);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString log = folder.filePath(QStringLiteral("gateway.log"));
    QProcess watch;
    // --unit-pattern takes the unit from the first group of each line, and each unit keeps its own
    // codes.
    startProgram(watch,
        QStringList{
            QStringLiteral("--watch"), log, QStringLiteral("--unit-pattern"), QStringLiteral("unit=(\\d+)")}
            + options);
    Running output(watch);
    // Made once the watch looks for it, so that it is read from its start.
    QVERIFY2(!output.waitForLine(QStringLiteral("\"?lost")).isEmpty(), qPrintable(output.seen()));
    QVERIFY(appendTo(log,
        "10:00:01 unit=1 code=00000001\n10:00:01 unit=2 code=00000003\n"
        "10:00:02 unit=1 code=00000001\n10:00:03 unit=1 code=00000000\n"));
    // "\"? lets one wait match both the plain event and the quoted JSON value.
    QVERIFY2(!output.waitForLine(QStringLiteral("\"?back")).isEmpty(), qPrintable(output.seen()));
    // Each pattern must match the very next line, so the order is checked too. A mismatch prints
    // the line, the pattern and every line seen.
    const auto expect = [&output](const QStringList &lines) {
        for (const QString &pattern : lines) {
            const QString line = output.waitForLine(QStringLiteral("."));
            QVERIFY2(QRegularExpression(pattern).match(line).hasMatch(),
                qPrintable(QStringLiteral("%1\nis not\n%2\nin\n%3").arg(line, pattern, output.seen())));
        }
    };
    expect(live);
    interrupt(watch);
    expect(atEnd);
    watch.readAll();
    // No line beyond those listed may remain among those already read.
    QVERIFY2(output.waitForLine(QStringLiteral("."), 0).isEmpty(), qPrintable(output.seen()));
}

void TestWatch::lostAgainOnlyWhenItsReasonChanges()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString log = folder.filePath(QStringLiteral("device.log"));
    QProcess watch;
    startProgram(watch, {QStringLiteral("--watch"), log});
    Running output(watch);
    // Reads the next line, whatever it is, and matches it whole against a stamp and the event.
    const auto nextLineIs = [&output](const QString &event) {
        return QRegularExpression(QStringLiteral("^%1 %2$").arg(STAMP, event))
            .match(output.waitForLine(QStringLiteral(".")))
            .hasMatch();
    };
    QVERIFY2(nextLineIs(QStringLiteral("lost: No such file or directory")), qPrintable(output.seen()));
    // Looked for every 0.1 s, it is missing each time: said once. A folder
    // under its name is another reason: said once too.
    QTest::qWait(500);
    // A folder now stands under the log's name. The very next line must give the new reason, so no
    // repeat of the first came during the 500 ms.
    QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("device.log")));
    QVERIFY2(nextLineIs(QStringLiteral("lost: Is a directory")), qPrintable(output.seen()));
    QTest::qWait(500);
    // Another 500 ms of polling the folder passes before the interrupt, and it too must stay
    // silent.
    interrupt(watch);
    // The watch has ended: what it wrote is all there.
    QVERIFY2(output.waitForLine(QStringLiteral(".")).isEmpty(), qPrintable(output.seen()));
}

void TestWatch::serialPortUnpluggedAndBack()
{
    if (QStandardPaths::findExecutable(QStringLiteral("socat")).isEmpty())
        QSKIP("socat is not installed (the test profile of scripts/install-deps.sh has it)");
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString port = folder.filePath(QStringLiteral("port"));
    const QString device = folder.filePath(QStringLiteral("device"));
    QProcess socat;
    QVERIFY(startPortPair(socat, port, device));

    QProcess watch;
    startProgram(watch,
        {QStringLiteral("--watch"), port, QStringLiteral("--baud"), QStringLiteral("115200"),
            QStringLiteral("--json")});
    Running output(watch);
    // Lines end with CR alone, as some consoles end them.
    QString first;
    // Each line ends in CR alone. It is written again every 200 ms, up to 100 times, until the
    // watch has the port open and shows the code.
    for (int i = 0; i < 100 && first.isEmpty(); ++i) {
        QVERIFY(writeTo(device, "ERR 00000020\r"));
        first = output.waitForLine(QStringLiteral("\"code\":\"00000020\""), 200);
    }
    // One JSON object: the time, the code, a raised list whose first error is bit 5 (0x20 is 1 <<
    // 5), and an empty cleared list.
    QVERIFY2(first.contains(
                 QRegularExpression(QStringLiteral("^\\{\"time\":\"%1\",\"code\":\"00000020\",\"raised\":"
                                                   "\\[\\{\"bit\":5,[^]]*\\],\"cleared\":\\[\\]\\}$")
                                        .arg(STAMP))),
        qPrintable(output.seen()));

    // Ending socat removes both terminals. The next event object must say lost, with some reason.
    socat.terminate();
    QVERIFY(socat.waitForFinished(EVENT_TIMEOUT_MS));
    const QString lost = output.waitForLine(QStringLiteral("\"event\""));
    QVERIFY2(
        lost.contains(QRegularExpression(
            QStringLiteral("^\\{\"time\":\"%1\",\"event\":\"lost\",\"reason\":\"[^\"]+\"\\}$").arg(STAMP))),
        qPrintable(output.seen()));

    // The same link paths come back, and the watch must reopen the port and say back.
    QVERIFY(startPortPair(socat, port, device));
    QVERIFY2(!output.waitForLine(QStringLiteral("^\\{\"time\":\"%1\",\"event\":\"back\"\\}$").arg(STAMP))
                  .isEmpty(),
        qPrintable(output.seen()));
    // Code 0 clears bit 5, the bit raised before the loss.
    QVERIFY(writeTo(device, "ERR 00000000\n"));
    QVERIFY2(!output
                  .waitForLine(
                      QStringLiteral("\"code\":\"00000000\",\"raised\":\\[\\],\"cleared\":\\[\\{\"bit\":5,"))
                  .isEmpty(),
        qPrintable(output.seen()));
    interrupt(watch);
    socat.terminate();
    socat.waitForFinished(EVENT_TIMEOUT_MS);
}

// socat as a serial-to-network gateway: what it is given, it sends to the
// one client it accepts on 127.0.0.1:port.
bool startGateway(QProcess &socat, int port)
{
    // -u sends one way only, from socat's standard input to the TCP client. reuseaddr lets a
    // restart bind the same port again after a kill, and socat still running after 300 ms counts
    // as listening.
    socat.start(QStringLiteral("socat"),
        {QStringLiteral("-u"), QStringLiteral("STDIN"),
            QStringLiteral("TCP-LISTEN:%1,bind=127.0.0.1,reuseaddr").arg(port)});
    // A port that is taken makes socat leave at once.
    return socat.waitForStarted() && !socat.waitForFinished(300);
}

void TestWatch::tcpStreamClosedAndBack()
{
    if (QStandardPaths::findExecutable(QStringLiteral("socat")).isEmpty())
        QSKIP("socat is not installed (the test profile of scripts/install-deps.sh has it)");
    QProcess gateway;
    int port = 0;
    // Up to 20 random ports from 20000 to 59999, until one gateway stays up; 0 means none did.
    for (int attempt = 0; attempt < 20 && port == 0; ++attempt) {
        const int tried = 20000 + int(QRandomGenerator::global()->bounded(40000));
        if (startGateway(gateway, tried))
            port = tried;
    }
    QVERIFY(port != 0);

    QProcess watch;
    startProgram(watch, {QStringLiteral("--watch"), QStringLiteral("tcp:127.0.0.1:%1").arg(port)});
    Running output(watch);
    // No --pattern is given, and the watch must still find 00000010 in this line.
    gateway.write("unit 1 err=00000010\n");
    QVERIFY(gateway.waitForBytesWritten(EVENT_TIMEOUT_MS));
    QVERIFY2(
        !output.waitForLine(QStringLiteral("^%1 00000010$").arg(STAMP)).isEmpty(), qPrintable(output.seen()));

    // Killing socat closes the connection, which the watch must report as closed by the other end.
    gateway.kill();
    QVERIFY(gateway.waitForFinished(EVENT_TIMEOUT_MS));
    QVERIFY2(!output.waitForLine(QStringLiteral("^%1 lost: closed by the other end$").arg(STAMP)).isEmpty(),
        qPrintable(output.seen()));
    // The same port again; the watch must reconnect by itself and say back before the next code.
    QVERIFY(startGateway(gateway, port));
    QVERIFY2(
        !output.waitForLine(QStringLiteral("^%1 back$").arg(STAMP)).isEmpty(), qPrintable(output.seen()));
    gateway.write("unit 1 err=00000000\n");
    QVERIFY(gateway.waitForBytesWritten(EVENT_TIMEOUT_MS));
    QVERIFY2(
        !output.waitForLine(QStringLiteral("^%1 00000000$").arg(STAMP)).isEmpty(), qPrintable(output.seen()));
    interrupt(watch);
    gateway.kill();
    gateway.waitForFinished(EVENT_TIMEOUT_MS);
}

void TestWatch::modbusRegisters_data()
{
    // options follow the watch's address and interval. registers is the command sent to the
    // server: a start register, then two hex words.
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QByteArray>("registers"); // as the server script sets them
    QTest::newRow("holding registers, high word first") << QStringList() << QByteArray("0 00A0 B0F1");
    // The server stores B0F1 at 7 and 00A0 at 8; read low word first, that is still the code
    // 00A0B0F1.
    QTest::newRow("from register 7, low word first") << QStringList{QStringLiteral("--register"),
        QStringLiteral("7"), QStringLiteral("--word-order"), QStringLiteral("low-first")}
                                                     << QByteArray("7 B0F1 00A0");
    QTest::newRow("input registers, unit 3") << QStringList{QStringLiteral("--input-registers"),
        QStringLiteral("--unit"), QStringLiteral("3"), QStringLiteral("--register"), QStringLiteral("100")}
                                             << QByteArray("100 00A0 B0F1");
}

void TestWatch::modbusRegisters()
{
    QFETCH(QStringList, options);
    QFETCH(QByteArray, registers);
    QProcess server;
    // Port 0 lets the script report its own port. A result of 0 or -1 means no server started, and
    // the test is skipped.
    const int port = startModbusServer(server, 0);
    if (port <= 0)
        QSKIP("no Modbus server: /usr/bin/python3 with python3-pymodbus (and python3-serial-asyncio) is "
              "needed");
    QVERIFY(setRegisters(server, registers));

    QProcess watch;
    startProgram(watch,
        QStringList{QStringLiteral("--watch"), QStringLiteral("modbus-tcp:127.0.0.1:%1").arg(port),
            QStringLiteral("--interval"), QStringLiteral("0.1")}
            + options);
    Running output(watch);
    // Polled every 0.1 s, the registers give 00A0B0F1. The next line must raise bit 0, the lowest
    // of its set bits.
    QVERIFY2(
        !output.waitForLine(QStringLiteral("^%1 00A0B0F1$").arg(STAMP)).isEmpty(), qPrintable(output.seen()));
    QCOMPARE(output.waitForLine(QStringLiteral(".")), QStringLiteral("+ 0 0x00000001 Example: power low"));
    interrupt(watch);
    // The script is expected to end once its standard input is closed.
    server.closeWriteChannel();
    QVERIFY(server.waitForFinished(EVENT_TIMEOUT_MS));
}

void TestWatch::modbusServerStoppedAndStarted()
{
    QProcess server;
    const int port = startModbusServer(server, 0);
    if (port <= 0)
        QSKIP("no Modbus server: /usr/bin/python3 with python3-pymodbus (and python3-serial-asyncio) is "
              "needed");
    // Code 3 sets bits 0 and 1.
    QVERIFY(setRegisters(server, "0 0000 0003"));

    QProcess watch;
    startProgram(watch,
        {QStringLiteral("--watch"), QStringLiteral("modbus-tcp:127.0.0.1:%1").arg(port),
            QStringLiteral("--interval"), QStringLiteral("0.2")});
    Running output(watch);
    QVERIFY2(
        !output.waitForLine(QStringLiteral("^%1 00000003$").arg(STAMP)).isEmpty(), qPrintable(output.seen()));
    // Code 2 clears bit 0 only and keeps bit 1.
    QVERIFY(setRegisters(server, "0 0000 0002"));
    QVERIFY2(
        !output.waitForLine(QStringLiteral("^%1 00000002$").arg(STAMP)).isEmpty(), qPrintable(output.seen()));
    QCOMPARE(output.waitForLine(QStringLiteral(".")), QStringLiteral("- 0 0x00000001 Example: power low"));

    // Killing the server drops the connection; any lost reason is accepted.
    server.kill();
    QVERIFY(server.waitForFinished(EVENT_TIMEOUT_MS));
    QVERIFY2(
        !output.waitForLine(QStringLiteral("^%1 lost: .+$").arg(STAMP)).isEmpty(), qPrintable(output.seen()));
    // Longer than three intervals without a code, but lost says more: no
    // stale while lost, the next event is back.
    QTest::qWait(1000);
    // Started again on the port it had, which it must report, so the watch reaches it at the same
    // address.
    QCOMPARE(startModbusServer(server, port), port);
    QVERIFY(setRegisters(server, "0 0000 0006"));
    // A retry refused after the reset is a loss of another reason, told too.
    const QRegularExpression lostAgain(QStringLiteral("^%1 lost: .+$").arg(STAMP));
    // More lost lines with new reasons may come while the server starts. They are skipped until
    // the first other line, which must be back.
    QString next = output.waitForLine(QStringLiteral("."));
    while (lostAgain.match(next).hasMatch())
        next = output.waitForLine(QStringLiteral("."));
    QVERIFY2(QRegularExpression(QStringLiteral("^%1 back$").arg(STAMP)).match(next).hasMatch(),
        qPrintable(output.seen()));
    // Compared with the last code before the loss.
    QVERIFY2(
        !output.waitForLine(QStringLiteral("^%1 00000006$").arg(STAMP)).isEmpty(), qPrintable(output.seen()));
    // 6 against the last code before the loss, 2: bit 1 stays and bit 2 alone is raised.
    QCOMPARE(output.waitForLine(QStringLiteral(".")), QStringLiteral("+ 2 0x00000004 Example: over-temp"));
    interrupt(watch);
    server.closeWriteChannel();
    server.waitForFinished(EVENT_TIMEOUT_MS);
}

void TestWatch::modbusRtuOnAPseudoTerminal()
{
    if (QStandardPaths::findExecutable(QStringLiteral("socat")).isEmpty())
        QSKIP("socat is not installed (the test profile of scripts/install-deps.sh has it)");
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString port = folder.filePath(QStringLiteral("port"));
    const QString device = folder.filePath(QStringLiteral("device"));
    QProcess socat;
    // The watch reads at the port end of the pair, and the server answers at the device end.
    QVERIFY(startPortPair(socat, port, device));
    QProcess server;
    // An RTU server reports port 0; -1 or any other number skips the test.
    if (startModbusServer(server, 0, device) != 0)
        QSKIP("no Modbus server: /usr/bin/python3 with python3-pymodbus (and python3-serial-asyncio) is "
              "needed");
    QVERIFY(setRegisters(server, "4 00A0 B0F1"));

    QProcess watch;
    // --register 4 reads where the server was given the code.
    startProgram(watch,
        {QStringLiteral("--watch"), QStringLiteral("modbus-rtu:") + port, QStringLiteral("--register"),
            QStringLiteral("4"), QStringLiteral("--interval"), QStringLiteral("0.2")});
    Running output(watch);
    QVERIFY2(
        !output.waitForLine(QStringLiteral("^%1 00A0B0F1$").arg(STAMP)).isEmpty(), qPrintable(output.seen()));
    QVERIFY(setRegisters(server, "4 0000 0001"));
    QVERIFY2(
        !output.waitForLine(QStringLiteral("^%1 00000001$").arg(STAMP)).isEmpty(), qPrintable(output.seen()));
    // 1 against 00A0B0F1 keeps bit 0. The first cleared bit shown is 4, mask 0x10, the lowest bit
    // set in B0F1 above bit 0.
    QCOMPARE(output.waitForLine(QStringLiteral(".")), QStringLiteral("- 4 0x00000010 Example: sensor A"));
    interrupt(watch);
    server.kill();
    server.waitForFinished(EVENT_TIMEOUT_MS);
    socat.terminate();
    socat.waitForFinished(EVENT_TIMEOUT_MS);
}

void TestWatch::interruptedMidStream()
{
    QProcess watch;
    // "-" makes the watch read its standard input, which the test writes to directly.
    startProgram(watch, {QStringLiteral("--watch"), QStringLiteral("-"), QStringLiteral("--json")});
    Running output(watch);
    // Codes keep coming as the interrupt arrives.
    QByteArray codes;
    // 2,000 lines alternate 00A0B0F1 and 00000001, so every line is a change and prints an object.
    // The same block is written twice.
    for (int i = 0; i < 2000; ++i)
        codes += QByteArray::number(i % 2 == 0 ? 0x00A0B0F1 : 0x00000001, 16).rightJustified(8, '0') + '\n';
    watch.write(codes);
    // Output has begun before the second block is written, and SIGINT is sent right after it,
    // while that input is still waiting.
    QVERIFY2(
        !output.waitForLine(QStringLiteral("\"code\":\"00000001\"")).isEmpty(), qPrintable(output.seen()));
    watch.write(codes);
    ::kill(pid_t(watch.processId()), SIGINT);
    QVERIFY(watch.waitForFinished(EVENT_TIMEOUT_MS));
    QCOMPARE(watch.exitStatus(), QProcess::NormalExit);
    QCOMPARE(watch.exitCode(), 0);
    // Running took whole lines only, so the rest begins at the start of a line. It must end in a
    // newline, and each of its lines must be complete JSON.
    const QByteArray rest = watch.readAllStandardOutput();
    QVERIFY(rest.isEmpty() || rest.endsWith('\n'));
    for (const QByteArray &line : rest.split('\n')) {
        if (line.isEmpty())
            continue;
        QJsonParseError error{};
        QJsonDocument::fromJson(line, &error);
        QVERIFY2(error.error == QJsonParseError::NoError, line.constData());
    }
    // The interrupt must leave nothing on standard error.
    QVERIFY(watch.readAllStandardError().isEmpty());
}

void TestWatch::undecodableCodeStamped_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("output");   // all of standard output
    QTest::addColumn<QString>("messages"); // all of standard error
    // The message that both forms expect for the code ZZ, which ERR=(\w+) captures but which
    // cannot be read as a number.
    const QString failure = QStringLiteral(R"("\$ZZ" is an invalid integer)");
    const QByteArray input = "ERR=1\nERR=ZZ\nERR=0\n";
    const QByteArray units = "u1 ERR=1\nu2 ERR=ZZ\n";
    const QStringList byUnit{QStringLiteral("--unit-pattern"), QStringLiteral("u(\\d)")};
    const QString jsonError = QStringLiteral(R"("input":"ZZ","error":"\\"\$ZZ\\" is an invalid integer"\})");
    // Codes 1 and 0 show as usual. The ZZ between them goes only to standard error, with the
    // program's name and a stamp.
    QTest::newRow("plain: a message with its time")
        << input << QStringList()
        << QStringLiteral("^%1 00000001\n\\+ 0 0x00000001 Example: power low\n"
                          "%1 00000000\n- 0 0x00000001 Example: power low\n$")
               .arg(STAMP)
        << QStringLiteral("^qort5-decoder: %1 %2\n$").arg(STAMP, failure);
    // With --json, the failure is an object on standard output between the two codes, carrying the
    // input and the error text, and standard error stays empty.
    QTest::newRow("JSON: an object in the output with its time")
        << input << QStringList{QStringLiteral("--json")}
        << QStringLiteral(R"(^\{"time":"%1","code":"00000001",[^\n]*\}\n)"
                          R"(\{"time":"%1",%2\n)"
                          R"(\{"time":"%1","code":"00000000",[^\n]*\}\n$)")
               .arg(STAMP, jsonError)
        << QStringLiteral("^$");
    // Unit 2 only ever had ZZ, so it has no code line; the message names it.
    QTest::newRow("plain: the device named")
        << units << byUnit
        << QStringLiteral("^unit 1: %1 00000001\nunit 1: \\+ 0 0x00000001 Example: power low\n$").arg(STAMP)
        << QStringLiteral("^qort5-decoder: unit 2: %1 %2\n$").arg(STAMP, failure);
    QTest::newRow("JSON: the device named")
        << units << byUnit + QStringList{QStringLiteral("--json")}
        << QStringLiteral(
               R"(^\{"time":"%1","unit":"1","code":"00000001",[^\n]*\}\n\{"time":"%1","unit":"2",%2\n$)")
               .arg(STAMP, jsonError)
        << QStringLiteral("^$");
}

void TestWatch::undecodableCodeStamped()
{
    QFETCH(QByteArray, input);
    QFETCH(QStringList, arguments);
    QFETCH(QString, output);
    QFETCH(QString, messages);
    QProcess watch;
    startProgram(watch,
        QStringList{QStringLiteral("--watch"), QStringLiteral("-"), QStringLiteral("--pattern"),
            QStringLiteral("ERR=(\\w+)")}
            + arguments);
    // All the input, then its end: a watch of standard input ends by itself, with no interrupt.
    watch.write(input);
    watch.closeWriteChannel();
    QVERIFY(watch.waitForFinished(EVENT_TIMEOUT_MS));
    // A watch ends well however many codes were undecodable.
    QCOMPARE(watch.exitCode(), 0);
    const QString printed = QString::fromUtf8(watch.readAllStandardOutput());
    // The patterns cover the whole output from ^ to $, so no extra line may follow.
    QVERIFY2(QRegularExpression(output).match(printed).hasMatch(), qPrintable(printed));
    const QString told = QString::fromUtf8(watch.readAllStandardError());
    QVERIFY2(QRegularExpression(messages).match(told).hasMatch(), qPrintable(told));
}

void TestWatch::backAfterStale_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("code"); // each a line's pattern
    QTest::addColumn<QString>("stale");
    QTest::addColumn<QString>("back");
    QTest::newRow("plain") << QStringList() << QStringLiteral("^%1 00000001$").arg(STAMP)
                           << QStringLiteral("^%1 stale$").arg(STAMP)
                           << QStringLiteral("^%1 back$").arg(STAMP);
    const QString event = QStringLiteral(R"(^\{"time":"%1","event":"%2"\}$)");
    // In JSON, code matches only the start of the object, up to the code.
    QTest::newRow("JSON") << QStringList{QStringLiteral("--json")}
                          << QStringLiteral(R"(^\{"time":"%1","code":"00000001",)").arg(STAMP)
                          << event.arg(STAMP, QStringLiteral("stale"))
                          << event.arg(STAMP, QStringLiteral("back"));
}

void TestWatch::backAfterStale()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, code);
    QFETCH(QString, stale);
    QFETCH(QString, back);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString log = folder.filePath(QStringLiteral("device.log"));
    // The log exists but is empty when the watch starts.
    QVERIFY(appendTo(log, ""));
    QProcess watch;
    // --stale 0.3: after 0.3 s without a line, the watch says stale.
    startProgram(watch,
        QStringList{QStringLiteral("--watch"), log, QStringLiteral("--stale"), QStringLiteral("0.3")}
            + arguments);
    Running output(watch);
    // Appended until the watch, having opened the file, shows it.
    QString first;
    for (int i = 0; i < 100 && first.isEmpty(); ++i) {
        QVERIFY(appendTo(log, "code=00000001\n"));
        first = output.waitForLine(code, 200);
    }
    QVERIFY2(!first.isEmpty(), qPrintable(output.seen()));
    // No further line is written, so stale comes once the 0.3 s have passed.
    QVERIFY2(!output.waitForLine(stale).isEmpty(), qPrintable(output.seen()));
    // The code it had: no change to print, but the source is live again.
    QVERIFY(appendTo(log, "code=00000001\n"));
    // The very next line must be back, with no code line, since the code did not change.
    QVERIFY2(QRegularExpression(back).match(output.waitForLine(QStringLiteral("."))).hasMatch(),
        qPrintable(output.seen()));
    interrupt(watch);
    // Nothing but back for a code unchanged.
    const QString after = output.waitForLine(QStringLiteral("."));
    // After the interrupt nothing else may show, neither the code nor a second stale.
    QVERIFY2(after.isEmpty(), qPrintable(after));
}

void TestWatch::historyLiveWithSummaryOnInterrupt()
{
    QProcess watch;
    startProgram(watch,
        {QStringLiteral("--watch"), QStringLiteral("-"), QStringLiteral("--history"),
            QStringLiteral("--json")});
    Running output(watch);
    // An object with each of these members, in any order.
    const auto withMembers = [](const QStringList &members) {
        // Each member is a lookahead from the object's start, so members may come in any order;
        // the pattern is not anchored at the end.
        QString pattern = QStringLiteral("^\\{");
        for (const QString &member : members)
            pattern += QStringLiteral("(?=.*%1)").arg(member);
        return pattern;
    };
    const QString error0 =
        QStringLiteral("\\{\"bit\":0,\"mask\":\"0x00000001\",\"text\":\"Example: power low\"\\}");
    const QString stamp = QStringLiteral("\"%1\"").arg(STAMP);
    watch.write("00000001\n");
    // A nonempty line means a matching object was found; a size of 0 fails.
    QVERIFY2(output
                 .waitForLine(withMembers({QStringLiteral("\"episode\":\"raised\""),
                     QStringLiteral("\"time\":") + stamp, QStringLiteral("\"error\":") + error0}))
                 .size(),
        qPrintable(output.seen()));
    watch.write("00000000\n");
    // The cleared object carries its own time, the time the error was raised and after_seconds as
    // a number.
    QVERIFY2(output
                 .waitForLine(withMembers({QStringLiteral("\"episode\":\"cleared\""),
                     QStringLiteral("\"time\":") + stamp, QStringLiteral("\"raised\":") + stamp,
                     QStringLiteral("\"after_seconds\":[0-9.]+"), QStringLiteral("\"error\":") + error0}))
                 .size(),
        qPrintable(output.seen()));
    // Code 4 raises bit 2 while bit 0 stays cleared.
    watch.write("00000004\n");
    QVERIFY2(output
                 .waitForLine(withMembers(
                     {QStringLiteral("\"episode\":\"raised\""), QStringLiteral("\"error\":\\{\"bit\":2,")}))
                 .size(),
        qPrintable(output.seen()));
    // After SIGINT, bit 0 had one episode and is cleared, and bit 2 had one and is active.
    // waitForLine passes over other lines, so lines may come between the two, but bit 0's summary
    // must come before bit 2's.
    interrupt(watch);
    // The summaries, in the grid's order, once the watch is interrupted.
    QVERIFY2(output
                 .waitForLine(withMembers({QStringLiteral("\"summary\":") + error0,
                     QStringLiteral("\"episodes\":1[,}]"), QStringLiteral("\"active\":false")}))
                 .size(),
        qPrintable(output.seen()));
    QVERIFY2(output
                 .waitForLine(withMembers({QStringLiteral("\"summary\":\\{\"bit\":2,"),
                     QStringLiteral("\"episodes\":1[,}]"), QStringLiteral("\"active\":true")}))
                 .size(),
        qPrintable(output.seen()));
}

QTEST_GUILESS_MAIN(TestWatch)
#include "tst_watch.moc"
