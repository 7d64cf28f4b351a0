// One change of the code field: decoding plus colouring all 32 cells, and
// the same with the repaint it causes. Runs offscreen.
#include "code_field.h"
#include "decoder_window.h"
#include "error_code_decoder.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTemporaryDir>

#include <memory>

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
