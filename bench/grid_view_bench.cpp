// The emoji results drawn by our ResultGrid and by a stock QListView in icon mode, on Qt's
// offscreen platform: typing and scrolling, each measured up to the repaint that shows the result.
// Both views paint the same cells from the same model, picture cache, prefetcher and decoding
// budget, so what differs is the views' own work. The emoji tab itself is measured beside them, so
// that the cells drawn here can be seen to cost what the tab's cost.
#include "core/emoji_table.h"
#include "core/ranking.h"
#include "core/twemoji_regex.h"
#include "fake_platform.h"
#include "ui/tabs/emoji_tab.h"
#include "ui/tabs/result_grid.h"
#include "ui/tabs/twemoji.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTest>
#include <QThread>
#include <QThreadPool>
#include <QTimer>
#include <QVBoxLayout>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using pickora::EmojiEntry;
using pickora::EmojiResults;
using pickora::EmojiTab;
using pickora::TwemojiPainter;

double millisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Processor time of this thread: on a shared machine the wall time of a frame also holds the time
// the thread waited for a processor.
double threadMilliseconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// The emoji tab's cells for a view other than the tab's own grid: the same picture keys, picture
// cache, prefetcher and decoding budget as the tab's painter (app/ui/tabs/emoji_tab.cpp), which
// knows only its grid. It also keeps how long the paints waited on decoding.
class EmojiCells final : public pickora::CellPainter {
  public:
    explicit EmojiCells(const EmojiResults& results) : results_(results) {}
    void setViewport(QWidget* viewport) { viewport_ = viewport; }
    int cellsLeftToWorkers() const { return cellsLeft_; }
    int cellsPainted() const { return painted_; }
    // The longest any paint since the last reset spent decoding pictures itself.
    double maxDecodeMs() const { return std::max(maxDecodeMs_, decodeMs_); }
    void resetMaxDecode() { maxDecodeMs_ = decodeMs_ = 0; }

    // Asked at the start of each paint, as the grid asks the tab.
    void prefetch(int first, int last, int firstVisible, int lastVisible) const override {
        started_.start();
        budgeted_ = std::exchange(paintedOnce_, true);
        cellsLeft_ = 0;
        painted_ = 0;
        maxDecodeMs_ = std::max(maxDecodeMs_, std::exchange(decodeMs_, 0));
        prefetcher_.collect();
        std::vector<std::string> keys;
        keys.reserve(size_t(last - first + 1));
        for (int row = lastVisible; row >= firstVisible; --row)
            keys.push_back(keyOf(row));
        for (int row = lastVisible + 1; row <= last; ++row)
            keys.push_back(keyOf(row));
        for (int row = firstVisible - 1; row >= first; --row)
            keys.push_back(keyOf(row));
        prefetcher_.want(keys, deviceSize());
    }

    void paintCell(QPainter& painter, const QRectF& cell, int row, bool) const override {
        ++painted_;
        prefetcher_.collect();
        const std::string& key = keyOf(row);
        // An emoji without a picture is drawn in the typeface: nothing to decode.
        const bool decoded = key.empty() || TwemojiPainter::isDecoded(key, deviceSize());
        if (!decoded && leftToWorkers(painter)) return;
        const QSizeF size(EmojiTab::kPictureSize, EmojiTab::kPictureSize);
        const QRectF box(cell.center() - QPointF(size.width() / 2, size.height() / 2), size);
        const auto start = Clock::now();
        TwemojiPainter::paint(painter, box, EmojiResults::text(results_.entry(row).emoji), key);
        if (!decoded) decodeMs_ += millisecondsSince(start);
    }

  private:
    QSize deviceSize() const {
        const qreal ratio = viewport_ ? viewport_->devicePixelRatioF() : 1.0;
        return (QSizeF(EmojiTab::kPictureSize, EmojiTab::kPictureSize) * ratio).toSize();
    }

    const std::string& keyOf(int row) const {
        const EmojiEntry& entry = results_.entry(row);
        auto it = keys_.find(entry.emoji.data());
        if (it == keys_.end()) it = keys_.emplace(entry.emoji.data(), pickora::twemojiKey(entry.emoji)).first;
        return it->second;
    }

    // As the tab: past the budget a cell whose picture is not decoded is left empty, and the view
    // paints again once the workers have had a moment.
    bool leftToWorkers(const QPainter& painter) const {
        if (!budgeted_ || started_.elapsed() < EmojiTab::kDecodeBudget.count()) return false;
        if (painter.device() != viewport_) return false;
        ++cellsLeft_;
        if (!repaintAsked_) {
            repaintAsked_ = true;
            QTimer::singleShot(std::chrono::milliseconds(8), viewport_, [this] {
                repaintAsked_ = false;
                viewport_->update();
            });
        }
        return true;
    }

    const EmojiResults& results_;
    QWidget* viewport_ = nullptr;
    mutable pickora::TwemojiPrefetcher prefetcher_;
    mutable std::unordered_map<const char16_t*, std::string> keys_;
    mutable QElapsedTimer started_;
    mutable bool budgeted_ = false;
    mutable bool paintedOnce_ = false;
    mutable bool repaintAsked_ = false;
    mutable int cellsLeft_ = 0;
    mutable int painted_ = 0;
    mutable double decodeMs_ = 0;
    mutable double maxDecodeMs_ = 0;
};

// Paints a list view's items through the cell painter, with the grid's highlight.
class CellDelegate final : public QStyledItemDelegate {
  public:
    CellDelegate(const pickora::CellPainter& cells, QObject* parent)
        : QStyledItemDelegate(parent), cells_(cells) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        const QRectF cell(option.rect);
        const bool highlighted = option.state.testFlag(QStyle::State_HasFocus);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setRenderHint(QPainter::SmoothPixmapTransform);
        if (highlighted || option.state.testFlag(QStyle::State_MouseOver)) {
            QColor hover = option.palette.text().color();
            hover.setAlphaF(0.12f);
            QPainterPath path;
            path.addRoundedRect(cell, cells_.highlightRadius(), cells_.highlightRadius());
            painter->fillPath(path, highlighted ? option.palette.highlight().color() : hover);
        }
        cells_.paintCell(*painter, cell, index.row(), highlighted);
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
        return {EmojiTab::kMaxCellExtent, EmojiTab::kMaxCellExtent};
    }

  private:
    const pickora::CellPainter& cells_;
};

// A stock list view in icon mode with the grid's columns and row height. Before each paint it tells
// the cell painter which cells are in view, as the grid does.
class IconList final : public QListView {
  public:
    IconList(QAbstractItemModel* model, const pickora::CellPainter& cells, LayoutMode mode, QWidget* parent)
        : QListView(parent), cells_(cells) {
        setViewMode(IconMode);
        setUniformItemSizes(true);
        setLayoutMode(mode);
        setMovement(Static);
        setResizeMode(Adjust);
        setSpacing(0);
        setVerticalScrollMode(ScrollPerPixel);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setFrameShape(QFrame::NoFrame);
        setItemDelegate(new CellDelegate(cells, this));
        setModel(model);
    }

    // The layout a model reset leaves for the event loop, done now.
    using QListView::executeDelayedItemsLayout;
    int columns() const {
        return gridSize().isValid() ? std::max(1, viewport()->width() / gridSize().width()) : 1;
    }
    // The items in the first row as laid out.
    int laidOutColumns() const {
        const int count = model()->rowCount();
        const int top = rectForIndex(model()->index(0, 0)).top();
        int cols = 1;
        while (cols < count && rectForIndex(model()->index(cols, 0)).top() == top)
            ++cols;
        return cols;
    }
    // Time spent in the view's timers: with a batched layout, the batches after the first.
    double timersMs() const { return timersMs_; }

  protected:
    void resizeEvent(QResizeEvent* event) override {
        // The grid's columns: as many as keep a cell within the maximum extent, stretched to fill.
        constexpr int kSpacing = pickora::ResultGrid::kSpacing;
        const int width = viewport()->width();
        const int cols = std::max(1, int(std::ceil(qreal(width) / (EmojiTab::kMaxCellExtent + kSpacing))));
        const qreal extent = std::max<qreal>(1, (width - kSpacing * (cols - 1)) / qreal(cols));
        // The layout keeps the style's scroll bar width free, however slim the bar is, and wraps a
        // row before its last pixel.
        const int bounds = maximumViewportSize().width() -
                           style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, verticalScrollBar());
        setGridSize(QSize((std::min(width, bounds) - 2) / cols, int(std::round(extent)) + kSpacing));
        QListView::resizeEvent(event);
    }

    void paintEvent(QPaintEvent* event) override {
        const int count = model()->rowCount();
        if (count > 0 && gridSize().isValid()) {
            const int cols = columns();
            const int stride = gridSize().height();
            const int firstRow = verticalOffset() / stride;
            const int lastRow = (verticalOffset() + viewport()->height()) / stride;
            const int page = (lastRow - firstRow + 1) * cols;
            const int firstVisible = std::min(firstRow * cols, count - 1);
            const int lastVisible = std::min((lastRow + 1) * cols, count) - 1;
            cells_.prefetch(std::max(0, firstVisible - page), std::min(count - 1, lastVisible + page),
                            firstVisible, lastVisible);
        }
        QListView::paintEvent(event);
    }

    void timerEvent(QTimerEvent* event) override {
        const auto start = Clock::now();
        QListView::timerEvent(event);
        timersMs_ += millisecondsSince(start);
    }

  private:
    const pickora::CellPainter& cells_;
    double timersMs_ = 0;
};

enum class View { tab, grid, list, batchedList };

const char* nameOf(View view) {
    switch (view) {
    case View::tab:
        return "emoji tab";
    case View::grid:
        return "ResultGrid";
    case View::list:
        return "QListView";
    case View::batchedList:
        return "QListView batched";
    }
    return "";
}

// One of the views under a search field, in a window of the tab's usual size, shown and active.
class Shown {
  public:
    explicit Shown(View view) {
        auto* layout = new QVBoxLayout(&window_);
        if (view == View::tab) {
            tab_ = new EmojiTab(&window_);
            layout->addWidget(tab_);
            field_ = tab_->searchField();
            view_ = tab_->grid();
            model_ = tab_->grid()->model();
        } else {
            // The tab's margins and gap.
            layout->setContentsMargins(layout->contentsMargins() + QMargins(8, 8, 8, 8));
            layout->setSpacing(10);
            auto* results = new EmojiResults([](std::u16string_view q) { return pickora::rankEmojis(q); },
                                             &EmojiEntry::emoji, &window_);
            model_ = results;
            cells_ = std::make_unique<EmojiCells>(*results);
            field_ = new QLineEdit(&window_);
            layout->addWidget(field_);
            if (view == View::grid) {
                view_ = new pickora::ResultGrid(EmojiTab::kMaxCellExtent, results, cells_.get(), &window_);
            } else {
                list_ =
                    new IconList(results, *cells_,
                                 view == View::list ? QListView::SinglePass : QListView::Batched, &window_);
                view_ = list_;
                // The grid's slim scroll bar, so that both views leave their cells the same width.
                const pickora::ResultGrid styled(EmojiTab::kMaxCellExtent, results, cells_.get());
                list_->verticalScrollBar()->setStyleSheet(styled.verticalScrollBar()->styleSheet());
            }
            layout->addWidget(view_, 1);
            cells_->setViewport(view_->viewport());
            QObject::connect(field_, &QLineEdit::textChanged, results, &EmojiResults::setQuery);
            results->setQuery(QString());
        }
        window_.resize(500, 350);
        window_.show();
        QApplication::setActiveWindow(&window_);
        field_->setFocus();
        QApplication::processEvents();
        settle();
    }
    Shown(const Shown&) = delete;
    Shown& operator=(const Shown&) = delete;

    QLineEdit* field() const { return field_; }
    QScrollBar* bar() const { return view_->verticalScrollBar(); }
    int count() const { return model_->rowCount(); }
    EmojiCells* cells() const { return cells_.get(); }
    const IconList* list() const { return list_; }
    int cellsLeftToWorkers() const {
        return tab_ ? tab_->cellsLeftToWorkers() : cells_->cellsLeftToWorkers();
    }
    int columns() const {
        return list_ ? list_->laidOutColumns() : static_cast<pickora::ResultGrid*>(view_)->columns();
    }

    // What the screen shows next: the layout a reset of the model left for later, then the paint.
    void repaint() {
        if (list_) list_->executeDelayedItemsLayout();
        view_->viewport()->repaint();
    }

    // Runs the events left for later until none is (a batched layout's later batches, the repaints
    // the decoding budget asks for).
    void settle() {
        for (int round = 0; round < 1000; ++round) {
            const double before = list_ ? list_->timersMs() : 0;
            QApplication::processEvents();
            if (!list_ || list_->timersMs() == before) return;
        }
    }

  private:
    std::unique_ptr<EmojiCells> cells_; // outlives the window, whose view paints through it
    QWidget window_;
    EmojiTab* tab_ = nullptr;
    IconList* list_ = nullptr;
    QAbstractScrollArea* view_ = nullptr;
    QAbstractItemModel* model_ = nullptr;
    QLineEdit* field_ = nullptr;
};

double percentile(std::vector<double> values, double p) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(std::ceil(p * double(values.size()))) - 1)];
}

// Time per keystroke, from the key to the repainted view. `erase` types "pizza" first, untimed,
// and times the Backspaces back to the whole table instead: the largest reset the view meets.
void keystroke(benchmark::State& state, View view, bool erase) {
    pickora::testing::FakePlatform fake;
    Shown shown(view);
    const QString query = QStringLiteral("pizza");
    std::vector<double> times;
    std::vector<double> cpu;
    double laterMs = 0;
    int leastPainted = -1; // the fewest cells a repaint after a key drew
    for (auto _ : state) {
        shown.field()->setText(erase ? query : QString());
        shown.repaint();
        shown.settle();
        double total = 0;
        for (qsizetype i = 0; i < query.size(); ++i) {
            const auto start = Clock::now();
            const double startCpu = threadMilliseconds();
            if (erase)
                QTest::keyClick(shown.field(), Qt::Key_Backspace);
            else
                QTest::keyClick(shown.field(), query[i].toLatin1());
            shown.repaint();
            const double ms = millisecondsSince(start);
            cpu.push_back(threadMilliseconds() - startCpu);
            if (shown.cells()) {
                const int painted = shown.cells()->cellsPainted();
                leastPainted = leastPainted < 0 ? painted : std::min(leastPainted, painted);
            }
            times.push_back(ms);
            total += ms;
            const double before = shown.list() ? shown.list()->timersMs() : 0;
            shown.settle();
            if (shown.list()) laterMs += shown.list()->timersMs() - before;
        }
        state.SetIterationTime(total / 1000.0 / double(query.size()));
    }
    if (shown.count() != (erase ? 1849 : 25))
        state.SkipWithError("the query did not give the expected results");
    // A view that painted its old layout, or none, after the key has not shown the results.
    if (leastPainted == 0) state.SkipWithError("the repaint after the key drew no cell");
    state.counters["median_ms"] = percentile(times, 0.5);
    state.counters["max_ms"] = percentile(times, 1);
    state.counters["median_cpu_ms"] = percentile(cpu, 0.5);
    state.counters["max_cpu_ms"] = percentile(cpu, 1);
    // The list view's layout batches after the first, run by the event loop after the repaint.
    if (shown.list())
        state.counters["later_layout_ms"] = laterMs / double(state.iterations()) / double(query.size());
}

// Scrolls the whole table a page at a time, down and back up, as tab_bench does. Cold: every pass
// starts with no picture decoded. With `frameGapMs` each frame starts that long after the one before
// and the event loop (the prefetcher's pictures, the repaints the budget asks for) runs in between;
// without, the frames follow each other at once.
void scroll(benchmark::State& state, View view, bool cold, int frameGapMs) {
    pickora::testing::FakePlatform fake;
    Shown shown(view);
    QScrollBar* bar = shown.bar();
    std::vector<int> stops;
    for (int v = 0; v < bar->maximum(); v += bar->pageStep())
        stops.push_back(v);
    stops.push_back(bar->maximum());
    for (int i = int(stops.size()) - 2; i >= 0; --i)
        stops.push_back(stops[size_t(i)]);
    std::vector<double> frames;
    std::vector<double> cpu;
    int left = 0;
    const auto pass = [&](bool timed) {
        for (int value : stops) {
            const auto start = Clock::now();
            const double startCpu = threadMilliseconds();
            bar->setValue(value);
            shown.repaint();
            const double ms = millisecondsSince(start);
            if (timed) {
                frames.push_back(ms);
                cpu.push_back(threadMilliseconds() - startCpu);
                left += shown.cellsLeftToWorkers();
            }
            if (frameGapMs > 0) {
                QCoreApplication::processEvents();
                const double rest = frameGapMs - millisecondsSince(start);
                if (rest > 0) QThread::usleep(static_cast<unsigned long>(rest * 1000));
            }
        }
    };
    if (!cold) pass(false);
    for (auto _ : state) {
        if (cold) {
            // Whatever the workers still decode goes into the cache first, then the cache goes.
            QThreadPool::globalInstance()->waitForDone();
            shown.repaint();
            shown.settle();
            TwemojiPainter::forgetPictures();
        }
        if (shown.cells()) shown.cells()->resetMaxDecode();
        const auto start = Clock::now();
        pass(true);
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    }
    if (shown.count() != 1849) state.SkipWithError("the view does not hold the whole table");
    state.counters["frames"] = double(stops.size());
    state.counters["columns"] = shown.columns();
    state.counters["median_frame_ms"] = percentile(frames, 0.5);
    state.counters["p99_frame_ms"] = percentile(frames, 0.99);
    state.counters["max_frame_ms"] = percentile(frames, 1);
    state.counters["median_frame_cpu_ms"] = percentile(cpu, 0.5);
    state.counters["max_frame_cpu_ms"] = percentile(cpu, 1);
    // Cells shown empty for a moment, per pass: the budget at work. The longest decoding in one
    // paint counts the event loop's paints too.
    state.counters["left_to_workers"] = double(left) / double(state.iterations());
    if (shown.cells()) state.counters["max_decode_ms"] = shown.cells()->maxDecodeMs();
}

double maximum(const std::vector<double>& values) {
    return *std::max_element(values.begin(), values.end());
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    pickora::setTwemojiDirectory(QStringLiteral(PICKORA_TWEMOJI_DIR));
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    {
        // What the process pays once (fonts, the table's indexes) is paid before the first case.
        pickora::testing::FakePlatform fake;
        Shown shown(View::tab);
        shown.field()->setText(QStringLiteral("pizza"));
        shown.repaint();
    }
    // Each case runs on the four views one after the other, so that they meet the same load.
    const std::vector<std::pair<std::string, std::function<void(benchmark::State&, View)>>> cases = {
        {"Keystroke/pizza", [](benchmark::State& s, View v) { keystroke(s, v, false); }},
        {"Keystroke/erase pizza", [](benchmark::State& s, View v) { keystroke(s, v, true); }},
        {"Scroll/cold", [](benchmark::State& s, View v) { scroll(s, v, true, 0); }},
        {"Scroll/cold, a frame every 16 ms", [](benchmark::State& s, View v) { scroll(s, v, true, 16); }},
        {"Scroll/warm", [](benchmark::State& s, View v) { scroll(s, v, false, 0); }},
    };
    for (const auto& [title, run] : cases) {
        for (View view : {View::tab, View::grid, View::list, View::batchedList}) {
            auto* bench = benchmark::RegisterBenchmark((title + "/" + nameOf(view)).c_str(),
                                                       [run, view](benchmark::State& s) { run(s, view); });
            bench->UseManualTime()->Unit(benchmark::kMillisecond)->ComputeStatistics("max", maximum);
            // A few passes, so that the 99th percentile of a cold scroll is not its worst frame.
            if (title.starts_with("Scroll/cold")) bench->MinTime(2);
        }
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
