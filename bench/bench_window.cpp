// One change of the code field: decoding plus colouring all 32 cells, and
// the same with the repaint it causes. Runs offscreen.
#include "main_window.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// Alternating codes flip every cell, the most a keystroke can change.
void changeField(benchmark::State &state, bool repaint)
{
    QTemporaryDir dir;
    QFile texts(dir.filePath(QStringLiteral("Qort5_Error.dat")));
    if (!texts.open(QIODevice::WriteOnly)) {
        state.SkipWithError("cannot write the error text file");
        return;
    }
    for (int n = 0; n < ERROR_CODE_BYTES_COUNT; ++n)
        texts.write("Example error text\n");
    texts.close();

    TForm1 form(dir.filePath(QStringLiteral("qort5-decoder")));
    form.show();
    QApplication::processEvents();
    auto *field = form.findChild<QLineEdit *>(QStringLiteral("MaskEdit1"));
    const QString codes[] = {QStringLiteral("FFFFFFFF"), QStringLiteral("00000000")};
    int next = 0;
    for (auto _ : state) {
        field->setText(codes[next]);
        next ^= 1;
        if (repaint)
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
