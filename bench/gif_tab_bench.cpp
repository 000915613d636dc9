// The GIF tab with a hundred loaded, playing tiles, drawn offscreen: scrolling frames, resident
// memory, and the processor time the tab takes while shown and while hidden. The services and the
// pictures come from a real HTTP server on 127.0.0.1.
#include "fake_platform.h"
#include "gif/giphy_client.h"
#include "gif/image_cache.h"
#include "gif/query_client.h"
#include "gif/tenor_client.h"
#include "http_server.h"
#include "ui/tabs/gif_tab.h"
#include "ui/tabs/gif_tiles.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <memory>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kPages = 5; // per service, 10 results each: 100 tiles

// Takes the first word after "VmRSS:", which Linux gives in kB, so "204800 kB" comes out as 200.
// The result is 0 when the file cannot be opened or has no such line.
double residentMegabytes() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    return 0;
}

// The clock covers all threads of the process, so work done on worker threads counts too. A single
// reading means little; callers subtract two.
double processCpuMilliseconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1000.0 + double(t.tv_nsec) / 1e6;
}

// Handles events in slices of about 5 ms until `done` holds or `ms` have passed, and returns what
// `done` says at the end. It does not sleep when no event is pending, so it keeps the processor
// busy and is no substitute for runFor where processor time is measured.
template <class F> bool waitUntil(F done, int ms = 20000) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return done();
}

// Runs the event loop, sleeping while there is nothing to do, as the program's own loop does.
void runFor(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// A GIF the size of a service's small rendition: 220 × 160, 12 frames of noise-like colour.
QByteArray makeGif(const QString& folder) {
    const QString path = folder + QStringLiteral("/tile.gif");
    QStringList args{QStringLiteral("-size"), QStringLiteral("220x160")};
    for (int i = 0; i < 12; ++i)
        args << QStringLiteral("-seed") << QString::number(i + 1) << QStringLiteral("plasma:");
    // -set changes the images already read, so it has to follow the plasma arguments. A delay of 8
    // hundredths of a second makes the 12 frames last 0.96 s, and loop 0 repeats them without end.
    args << QStringLiteral("-set") << QStringLiteral("delay") << QStringLiteral("8")
         << QStringLiteral("-loop") << QStringLiteral("0") << path;
    QProcess::execute(QStringLiteral("convert"), args);
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

struct Services {
    QTemporaryDir dir;
    QByteArray gif = makeGif(dir.path());
    FakeHttpServer server{[this](const FakeHttpServer::Request& r) { return answer(r); }};

    QString media(const QString& name) const { return server.base() + QStringLiteral("/media/") + name; }

    FakeHttpServer::Response answer(const FakeHttpServer::Request& r) {
        // Every media address gets the same bytes, whatever its name.
        if (r.path.startsWith("/media/")) return {200, gif, "image/gif"};
        if (r.path == "/v2/featured") {
            // A first request carries no `pos` and means page 0; later ones bring back the `next`
            // value of the page before.
            const int page = r.parameter("pos").isEmpty() ? 0 : r.parameter("pos").toInt();
            QJsonArray results;
            // Pages 0 to 4 give ten results each; from page 5 on the list is empty, which caps
            // this service at 50 tiles.
            for (int i = 0; page < kPages && i < 10; ++i) {
                // The name holds page and index, so that no two tiles share an address although
                // their pictures are identical.
                const QString url = media(QStringLiteral("t%1-%2.gif").arg(page).arg(i));
                results.append(QJsonObject{
                    {"id", url},
                    {"title", ""},
                    {"url", url},
                    {"itemurl", url},
                    {"content_description", ""},
                    {"created", 1.5},
                    {"tags", QJsonArray{}},
                    {"flags", QJsonArray{}},
                    {"hasaudio", false},
                    {"media_formats", QJsonObject{{"tinygif", QJsonObject{{"url", url},
                                                                          {"duration", 0},
                                                                          {"preview", ""},
                                                                          {"dims", QJsonArray{220, 160}},
                                                                          {"size", gif.size()}}}}}});
            }
            return {200, QJsonDocument(QJsonObject{{"results", results}, {"next", QString::number(page + 1)}})
                             .toJson(QJsonDocument::Compact)};
        }
        if (r.path.startsWith("/v1/gifs/")) {
            // The offset counts results, not pages: 20 is page 2, and 50 is page 5, which is
            // already past the end.
            const int page = r.parameter("offset").toInt() / 10;
            QJsonArray data;
            // Paths under /v1/gifs/ that do not end in "trending" get a well-formed answer with no
            // data.
            for (int i = 0; r.path.endsWith("trending") && page < kPages && i < 10; ++i)
                data.append(QJsonObject{
                    {"id", QStringLiteral("g%1-%2").arg(page).arg(i)},
                    {"images",
                     QJsonObject{
                         {"fixed_width",
                          QJsonObject{{"url", media(QStringLiteral("g%1-%2.gif").arg(page).arg(i))}}}}}});
            return {200, QJsonDocument(QJsonObject{{"data", data}}).toJson(QJsonDocument::Compact)};
        }
        return {404, "{}"};
    }
};

// The tab in a window of a usual size, with a hundred tiles downloaded and ready.
struct LoadedTab {
    pickora::testing::FakePlatform fake;
    Services services;
    QNetworkAccessManager manager;
    pickora::TenorClient tenor{QStringLiteral("k"), QUrl(services.server.base() + "/v2"), manager};
    pickora::GiphyClient giphy{QStringLiteral("k"), QUrl(services.server.base()), manager};
    QTemporaryDir cache;
    pickora::ImageCache images{cache.path(), manager};
    // Declared after the clients and the image cache, so it is destroyed before them, and with it
    // the tab, its child, which was given pointers to them.
    QWidget window;
    pickora::GifTab* tab;
    bool ready = false;

    LoadedTab() {
        auto* layout = new QVBoxLayout(&window);
        new pickora::QueryClient({}, &window);
        tab = new pickora::GifTab(pickora::GifSources{&tenor, &giphy, true, &images}, &window);
        layout->addWidget(tab);
        window.resize(620, 470);
        window.show();
        QApplication::setActiveWindow(&window);
        QScrollBar* bar = tab->grid()->verticalScrollBar();
        // Scrolling to the spinner again and again loads every page.
        for (int i = 0; i < 3 * kPages && tab->results()->addresses().size() < 10 * 2 * kPages; ++i) {
            // The count before scrolling tells when a new page has arrived. If none comes within 3
            // seconds the next round scrolls again, up to 15 rounds, and the loop stops early at
            // 100 addresses.
            const auto before = tab->results()->addresses().size();
            bar->setValue(bar->maximum());
            waitUntil([&] { return tab->results()->addresses().size() > before; }, 3000);
        }
        // Every tile passes through the view once, so that all are downloaded.
        for (int v = 0; v <= bar->maximum() + bar->pageStep(); v += bar->pageStep() / 2) {
            // The steps are half a page, so neighbouring stops overlap. The loop runs one page
            // past the maximum and the stop is clamped, which makes sure the very bottom is
            // visited: with maximum 1000 and page 400, v = 1200 stops at 1000.
            bar->setValue(std::min(v, bar->maximum()));
            const auto [first, last] = tab->grid()->visibleRows();
            // Done when no tile in view is still loading. Rows that are not tiles are passed over,
            // and a tile in any state other than loading does not hold up the wait.
            waitUntil([&] {
                for (int row = first; row <= last; ++row)
                    if (tab->results()->isTile(row) && tab->tiles()->state(tab->results()->address(row)) ==
                                                           pickora::GifTiles::State::loading)
                        return false;
                return true;
            });
        }
        ready = tab->results()->addresses().size() >= 100;
    }
};

void scroll(benchmark::State& state) {
    LoadedTab loaded;
    if (!loaded.ready) {
        state.SkipWithError("the hundred tiles did not load");
        return;
    }
    pickora::ResultGrid* grid = loaded.tab->grid();
    QScrollBar* bar = grid->verticalScrollBar();
    std::vector<double> frames;
    for (auto _ : state) {
        const auto pass = Clock::now();
        // Half a single step per frame, and at least 1, so that a tiny single step cannot leave
        // the loop standing still.
        for (int v = 0; v <= bar->maximum(); v += std::max(1, bar->singleStep() / 2)) {
            const auto start = Clock::now();
            bar->setValue(v);
            QCoreApplication::processEvents(); // the tiles follow the view, their decoders start
            // repaint() draws before it returns, where update() would only queue the drawing, so
            // the painting falls inside this frame's time.
            grid->viewport()->repaint();
            frames.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        }
        bar->setValue(0);
        // In seconds, as the library expects. UseManualTime makes this the reported time; it
        // covers the whole pass, with the jump back to the top.
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - pass).count());
    }
    // The percentiles below are read by index from the sorted times: of 300 frames, the median is
    // at 150, the 99th percentile at 297 and the maximum at 299. Each pass records at least the
    // frame at 0, so the list is not empty.
    std::sort(frames.begin(), frames.end());
    // Targets: no frame over 16 ms, under 200 MB resident.
    state.counters["tiles"] = double(loaded.tab->results()->addresses().size());
    state.counters["frames"] = double(frames.size());
    state.counters["median_frame_ms"] = frames[frames.size() / 2];
    state.counters["p99_frame_ms"] = frames[frames.size() * 99 / 100];
    state.counters["max_frame_ms"] = frames.back();
    state.counters["rss_mb"] = residentMegabytes();
}
BENCHMARK(scroll)
    ->Name("Scroll/100 GIF tiles")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// Processor time over three seconds of the event loop, with the tab shown (tiles playing) and
// then with its window hidden. The target for hidden is none at all.
void idle(benchmark::State& state) {
    LoadedTab loaded;
    if (!loaded.ready) {
        state.SkipWithError("the hundred tiles did not load");
        return;
    }
    loaded.tab->grid()->verticalScrollBar()->setValue(0);
    double shown = 0, hidden = 0;
    for (auto _ : state) {
        loaded.window.show();
        // The events that showing causes are handled before the clock is read, so that the switch
        // itself is not counted as idle time; the same is done after hiding.
        QCoreApplication::processEvents();
        double before = processCpuMilliseconds();
        runFor(3000);
        shown = processCpuMilliseconds() - before;
        loaded.window.hide();
        QCoreApplication::processEvents();
        before = processCpuMilliseconds();
        runFor(3000);
        hidden = processCpuMilliseconds() - before;
        // The nominal length of the two runs of 3 seconds, not a measurement: the results of this
        // case are its counters.
        state.SetIterationTime(6);
    }
    // Divided by the 3 seconds of the run: 150 ms of processor time gives 50 ms per second, or 5 %
    // of one core.
    state.counters["cpu_ms_per_s_shown"] = shown / 3;
    state.counters["cpu_ms_per_s_hidden"] = hidden / 3;
}
BENCHMARK(idle)
    ->Name("Idle/shown then hidden")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // Takes the library's own flags out of argv, so that whatever is left afterwards is unknown
    // and ends the program with 1.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
