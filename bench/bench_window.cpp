// One change of the code field: decoding plus colouring all 32 cells, and
// the same with the repaint it causes; and a typed key while the window
// follows a Modbus server that takes each poll and never answers it, so that
// every poll waits out its timeout. Runs offscreen.
#include "code_field.h"
#include "decoder_window.h"
#include "error_code_decoder.h"
#include "live_following.h"
#include "source_settings.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTemporaryDir>

#include <QScopeGuard>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

namespace {

// The window over a folder with 32 error texts, shown and painted once.
class ShownWindow {
public:
    ShownWindow()
    {
        QFile texts(dir_.filePath(QStringLiteral("Qort5_Error.dat")));
        if (texts.open(QIODevice::WriteOnly)) {
            for (int n = 0; n < ERROR_FLAG_COUNT; ++n)
                texts.write("Example error text\n");
        }
        texts.close();
        window_ = std::make_unique<DecoderWindow>(
            QFile::encodeName(dir_.filePath(QStringLiteral("qort5-decoder"))).toStdString());
        window_->show();
        QApplication::processEvents();
    }
    [[nodiscard]] CodeField *field() const { return &window_->codeField(); }
    [[nodiscard]] DecoderWindow &window() const { return *window_; }

private:
    QTemporaryDir dir_;
    std::unique_ptr<DecoderWindow> window_;
};

// Alternating codes flip every cell, the most a keystroke can change.
void changeField(benchmark::State &state, bool repaint)
{
    const ShownWindow window;
    CodeField *field = window.field();
    const QString codes[] = {QStringLiteral("FFFFFFFF"), QStringLiteral("00000000")};
    int next = 0;
    for (auto _ : state) {
        field->setCode(codes[next]);
        next ^= 1;
        if (repaint)
            QApplication::processEvents();
    }
}

// A typed key at the first position, as a user types it: "f" and "0" turn
// four cells on and off, with the repaint of the field and those cells.
void typedKey(benchmark::State &state)
{
    const ShownWindow window;
    QLineEdit *field = window.field();
    const QString keys[] = {QStringLiteral("f"), QStringLiteral("0")};
    int next = 0;
    for (auto _ : state) {
        field->setCursorPosition(0);
        QKeyEvent press(QEvent::KeyPress, next == 0 ? Qt::Key_F : Qt::Key_0, Qt::NoModifier, keys[next]);
        QApplication::sendEvent(field, &press);
        next ^= 1;
        QApplication::processEvents();
    }
}

// A TCP port on 127.0.0.1 that takes connections (the system completes them
// from its backlog) and never reads or answers.
class SilentServer {
public:
    SilentServer() : fd_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0))
    {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        if (fd_ >= 0 && ::bind(fd_, reinterpret_cast<sockaddr *>(&address), size) == 0
            && ::listen(fd_, 16) == 0
            && ::getsockname(fd_, reinterpret_cast<sockaddr *>(&address), &size) == 0)
            port_ = ntohs(address.sin_port);
    }
    ~SilentServer()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    SilentServer(const SilentServer &) = delete;
    SilentServer &operator=(const SilentServer &) = delete;
    [[nodiscard]] int port() const { return port_; }

private:
    int fd_;
    int port_ = 0;
};

// As typedKey, with its slowest key; state.range(0): 0 without following,
// 1 while following a Modbus server that never answers (polled every 0.1 s,
// each poll waiting out its timeout), 2 while following a log that a device
// writes a changed code to 100 times a second (each one a raised or cleared
// error in the history).
void typedKeyWhileFollowing(benchmark::State &state)
{
    const ShownWindow window;
    const SilentServer server;
    QTemporaryDir folder;
    const QString log = folder.filePath(QStringLiteral("device.log"));
    QFile(log).open(QIODevice::WriteOnly);
    std::atomic<bool> writing = true;
    std::thread device;
    if (state.range(0) != 0) {
        SourceSettings settings;
        settings.interval = std::chrono::milliseconds(100);
        const QString source =
            state.range(0) == 1 ? QStringLiteral("modbus-tcp:127.0.0.1:%1").arg(server.port()) : log;
        if (server.port() == 0 || !window.window().follow(source, settings).isEmpty()) {
            state.SkipWithError("no source to follow");
            return;
        }
        window.field()->setFocus();
    }
    if (state.range(0) == 2) {
        device = std::thread([&writing, log] {
            QFile file(log);
            if (!file.open(QIODevice::Append))
                return;
            for (std::uint32_t n = 0; writing; ++n) {
                file.write(QByteArray::number(1u << (n % 32), 16).rightJustified(8, '0') + '\n');
                file.flush();
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        });
    }
    const auto stopDevice = qScopeGuard([&] {
        writing = false;
        if (device.joinable())
            device.join();
    });
    QLineEdit *field = window.field();
    const QString keys[] = {QStringLiteral("f"), QStringLiteral("0")};
    int next = 0;
    double worst = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        field->setCursorPosition(0);
        QKeyEvent press(QEvent::KeyPress, next == 0 ? Qt::Key_F : Qt::Key_0, Qt::NoModifier, keys[next]);
        QApplication::sendEvent(field, &press);
        next ^= 1;
        QApplication::processEvents();
        worst = std::max(worst,
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    state.counters["worst_ms"] = worst;
    // What became of the source meanwhile: lost, its polls timed out; or
    // how many codes the log brought.
    if (const LiveFollowing *following = window.window().following()) {
        state.SetLabel(state.range(0) == 1
                ? "lost: " + following->follower()->lostReason().toStdString()
                : "code " + QString::number(following->follower()->lastCode(), 16).toStdString());
    }
}

// A followed log that grows by state.range(0) lines at once (a device's
// buffer flushed, a log copied in), each raising or clearing one error: the
// time until the window shows the last code, and the slowest turn of its
// event loop meanwhile, which a key would have waited for.
void burstFromFollowedLog(benchmark::State &state)
{
    const ShownWindow window;
    QTemporaryDir folder;
    const QString log = folder.filePath(QStringLiteral("device.log"));
    QFile file(log);
    if (!file.open(QIODevice::WriteOnly) || !window.window().follow(log, SourceSettings{}).isEmpty()) {
        state.SkipWithError("no log to follow");
        return;
    }
    QByteArray lines;
    std::uint32_t code = 0;
    for (std::int64_t n = 0; n < state.range(0); ++n) {
        code ^= std::uint32_t{1} << (n * 7 % 32);
        lines += QByteArray::number(code, 16).rightJustified(8, '0') + '\n';
    }
    const QString last = QString::fromLatin1(lines.right(9).left(8)).toUpper();
    double worst = 0;
    for (auto _ : state) {
        file.write(lines);
        file.flush();
        while (window.field()->shownText() != last) {
            // Without waiting: a turn's time is its work alone.
            const auto start = std::chrono::steady_clock::now();
            QApplication::processEvents();
            worst = std::max(worst,
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        }
        state.PauseTiming();
        // Back to the first code, for the next round.
        file.write("00000000\n");
        file.flush();
        while (window.field()->shownText() != QLatin1String("00000000"))
            QApplication::processEvents(QEventLoop::WaitForMoreEvents);
        state.ResumeTiming();
    }
    state.counters["worst_turn_ms"] = worst;
}

void fieldChange(benchmark::State &state)
{
    changeField(state, false);
}
void fieldChangeAndRepaint(benchmark::State &state)
{
    changeField(state, true);
}

} // namespace

BENCHMARK(fieldChange);
BENCHMARK(fieldChangeAndRepaint);
BENCHMARK(typedKey);
// Long enough for several polls to wait out their second.
BENCHMARK(burstFromFollowedLog)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(typedKeyWhileFollowing)->Arg(0)->Arg(1)->Arg(2)->MinTime(3.0)->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
