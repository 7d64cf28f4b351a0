// The history's lanes: a day at 10 codes a second (10^6 codes) with 10^4
// episodes, drawn at 640x360 at every zoom from the whole day to a second,
// and panned. Runs offscreen; reports the time per frame, the slowest frame
// and how many frames missed a 60 Hz display's 16.7 ms, and the record's size.
#include "history_lanes.h"
#include "history_pane.h"
#include "history_record.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTableWidget>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <random>

#include <benchmark/benchmark.h>

namespace {

constexpr std::int64_t CODES = 1000000;
constexpr std::int64_t EPISODES = 10000;

// A day: every 100th code changes one bit.
void feedDay(HistoryRecord &record)
{
    std::mt19937 random(5);
    std::uint32_t code = 0;
    const LogTime::Moment start{std::chrono::milliseconds(1797548400000)};
    const std::int64_t every = CODES / (2 * EPISODES); // a raise and a clearing per episode
    for (std::int64_t k = 0; k < CODES; ++k) {
        if (k % every == 0)
            code ^= std::uint32_t{1} << (random() % 32);
        record.feed(LogTime::at(start + std::chrono::milliseconds(k * 100), std::chrono::minutes(60)), code);
    }
}

// The day's record, built once.
const HistoryRecord &dayOfCodes()
{
    static HistoryRecord record;
    static bool built = false;
    if (!built) {
        built = true;
        feedDay(record);
    }
    return record;
}

// The episode list and the summary filled again with the day's 10^4
// episodes, as a live source's change makes them (at most every
// HistoryPane::LIST_DELAY_MS).
void refillLists(benchmark::State &state)
{
    HistoryPane pane;
    feedDay(pane.record());
    for (auto _ : state)
        pane.setDefinitions({});
    state.counters["rows"] = double(pane.episodes().rowCount());
}

void drawAtZoom(benchmark::State &state)
{
    const HistoryRecord &record = dayOfCodes();
    HistoryLanes lanes(record);
    lanes.resize(640, 360);
    lanes.showAll();
    const double span = lanes.viewSpan() / double(state.range(0));
    lanes.zoom(span / lanes.viewSpan(), lanes.viewStart() + lanes.viewSpan() / 2);
    QImage frame(lanes.size(), QImage::Format_ARGB32_Premultiplied);
    std::int64_t frames = 0;
    double worst = 0;
    std::int64_t late = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        // As a drag moves it, frame by frame, back and forth over the same stretch.
        lanes.pan((frames++ / 25) % 2 == 0 ? span / 50 : -span / 50);
        lanes.render(&frame);
        benchmark::DoNotOptimize(frame.constBits());
        const double took =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        worst = std::max(worst, took);
        late += took > 1000.0 / 60 ? 1 : 0;
    }
    state.counters["spans"] = double(record.spans().size());
    state.counters["worst_ms"] = worst;
    state.counters["frames_over_16.7ms"] = double(late);
}

// The lists after one more change of a live source, over the day's 10^4
// episodes: one row added or finished, where they were filled again whole.
void listsAfterALiveChange(benchmark::State &state)
{
    HistoryPane pane;
    feedDay(pane.record());
    pane.refresh();
    const LogTime::Moment end{std::chrono::milliseconds(1797548400000 + CODES * 100)};
    std::uint32_t code = 0;
    std::int64_t k = 0;
    for (auto _ : state) {
        code ^= 1;
        pane.record().feed(
            LogTime::at(end + std::chrono::milliseconds(++k * 100), std::chrono::minutes(60)), code);
        pane.refresh();
    }
    state.counters["rows"] = double(pane.episodes().rowCount());
}

} // namespace

// The view's share of the day: all of it, an hour, a minute, a second.
BENCHMARK(drawAtZoom)->Arg(1)->Arg(24)->Arg(1440)->Arg(86400)->Unit(benchmark::kMillisecond);
BENCHMARK(refillLists)->Unit(benchmark::kMillisecond);
BENCHMARK(listsAfterALiveChange)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
