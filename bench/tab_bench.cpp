// The emoji tab's responsiveness on Qt's offscreen platform: typing and scrolling, each measured
// up to the repaint that shows the result.
#include "assistive_client.h"
#include "fake_platform.h"
#include "ui/tabs/emoji_tab.h"
#include "ui/tabs/twemoji.h"

#include <QAccessible>
#include <QApplication>
#include <QFile>
#include <QScrollBar>
#include <QTest>
#include <QThread>
#include <QVBoxLayout>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double millisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Resident memory of this process in megabytes.
double residentMegabytes() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    return 0;
}

// An emoji tab in a window of the usual size, shown and active.
struct ShownTab {
    QWidget window;
    pickora::EmojiTab* tab;
    ShownTab() {
        auto* layout = new QVBoxLayout(&window);
        tab = new pickora::EmojiTab(&window);
        layout->addWidget(tab);
        window.resize(500, 350);
        window.show();
        QApplication::setActiveWindow(&window);
        QApplication::processEvents();
    }
};

// What a screen reader's bridge does with each event: it finds the object and reads its name and
// state, which for a cell makes its interface.
void bridgeLike(QAccessibleEvent* event) {
    if (QAccessibleInterface* iface = event->accessibleInterface()) {
        benchmark::DoNotOptimize(iface->text(QAccessible::Name));
        benchmark::DoNotOptimize(iface->state());
    }
}

// With `kListening`, as with an assistive client on: every accessibility event reaches a handler
// that reads what a bridge reads.
template <bool kListening> void keystroke(benchmark::State& state) {
    pickora::testing::FakePlatform fake;
    if (kListening) {
        QAccessible::installUpdateHandler(&bridgeLike);
        pickora::testing::setAssistiveClient(true);
        if (!QAccessible::isActive()) {
            state.SkipWithError("accessibility cannot be switched on here");
            return;
        }
    }
    ShownTab shown;
    pickora::ResultGrid* grid = shown.tab->grid();
    QLineEdit* field = shown.tab->searchField();
    const QString query = QStringLiteral("pizza");
    std::vector<double> times;
    std::vector<double> perCharacter(size_t(query.size()), 0);
    for (auto _ : state) {
        field->clear();
        grid->viewport()->repaint();
        double total = 0;
        for (qsizetype i = 0; i < query.size(); ++i) {
            const auto start = Clock::now();
            QTest::keyClick(field, query[i].toLatin1());
            grid->viewport()->repaint();
            const double ms = millisecondsSince(start);
            times.push_back(ms);
            perCharacter[size_t(i)] += ms;
            total += ms;
        }
        state.SetIterationTime(total / 1000.0 / double(query.size()));
    }
    if (kListening) {
        pickora::testing::setAssistiveClient(false);
        QAccessible::installUpdateHandler(nullptr);
    }
    if (grid->count() != 25) state.SkipWithError("the query did not find the 25 pizza results");
    std::sort(times.begin(), times.end());
    state.counters["median_ms"] = times[times.size() / 2];
    state.counters["max_ms"] = times.back();
    for (qsizetype i = 0; i < query.size(); ++i) {
        state.counters[std::string(1, char(query[i].toLatin1())) + "_" + std::to_string(i + 1) + "_ms"] =
            perCharacter[size_t(i)] / double(state.iterations());
    }
}
// Time per keystroke, from the key to the repainted grid; the target is a median of 8 ms or less.
BENCHMARK(keystroke<false>)->Name("Keystroke/pizza")->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(keystroke<true>)
    ->Name("Keystroke/pizza, assistive client listening")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// Scrolls the whole grid a page at a time, down and back up. With `frameGap` zero the frames
// follow each other at once, with no idle time between them; otherwise each frame starts that
// long after the one before, as a scroll at a steady frame rate shows them, and the tab may use
// the rest of the time. The picture cache lives as long as the process: for figures on a cold
// cache run one case alone (--benchmark_filter).
template <int frameGapMs> void scroll(benchmark::State& state) {
    pickora::testing::FakePlatform fake;
    ShownTab shown;
    pickora::ResultGrid* grid = shown.tab->grid();
    QScrollBar* bar = grid->verticalScrollBar();
    // The worst frame of the whole process: its first pass decodes the pictures.
    static double worst = 0;
    double worstWarm = 0;
    static bool first = true;
    for (auto _ : state) {
        const auto pass = Clock::now();
        std::vector<int> stops;
        for (int v = 0; v < bar->maximum(); v += bar->pageStep())
            stops.push_back(v);
        stops.push_back(bar->maximum());
        for (int i = int(stops.size()) - 2; i >= 0; --i)
            stops.push_back(stops[size_t(i)]);
        for (int value : stops) {
            const auto start = Clock::now();
            bar->setValue(value);
            grid->viewport()->repaint();
            const double ms = millisecondsSince(start);
            worst = std::max(worst, ms);
            if (!first) worstWarm = std::max(worstWarm, ms);
            if (frameGapMs > 0) {
                // Idle as the event loop would be: events handled, the rest of the time asleep.
                QCoreApplication::processEvents();
                const double left = frameGapMs - millisecondsSince(start);
                if (left > 0) QThread::usleep(static_cast<unsigned long>(left * 1000));
            }
        }
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - pass).count());
        state.counters["frames"] = double(stops.size());
        first = false;
    }
    if (grid->count() != 1849) state.SkipWithError("the grid does not hold the whole table");
    // Targets: no frame over 16 ms (the first pass decodes the pictures), under 120 MB resident.
    state.counters["max_frame_ms"] = worst;
    state.counters["max_warm_frame_ms"] = worstWarm;
    state.counters["rss_mb"] = residentMegabytes();
}
BENCHMARK(scroll<0>)->Name("Scroll/emoji grid")->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(scroll<16>)
    ->Name("Scroll/emoji grid, a frame every 16 ms")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    pickora::setTwemojiDirectory(QStringLiteral(PICKORA_TWEMOJI_DIR));
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
