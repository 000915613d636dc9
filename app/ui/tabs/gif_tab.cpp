/*
 * Wires a search field, a result grid and its services into one tab. Typed text settles in
 * DebouncedText, its commit makes GifSearch build, and each `built` refreshes the waypoint, the
 * lines over the grid and the tiles to load and play. The grid calls back through CellPainter to
 * draw placeholders, the spinner or GIF frames, and a pick runs copyGif. Visibility governs the
 * work: the first showEvent supplies the query client and starts the first build, and hiding
 * pauses the tiles and the timer. updateTicker alone starts that timer, so it must run after a
 * change of loading, fading, scroll position or visibility.
 */
#include "ui/tabs/gif_tab.h"

#include "gif/gif_address.h"
#include "gif/image_cache.h"
#include "native_extensions/native_extensions.h"
#include "ui/assets.h"
#include "ui/components/accessibility.h"
#include "ui/components/icons.h"
#include "ui/debounced_text.h"
#include "ui/log.h"
#include "ui/platform.h"
#include "ui/tabs/gif_tiles.h"
#include "ui/tabs/notice_queue.h"
#include "ui/tabs/pick_typing.h"
#include "ui/tabs/picker_tab.h"
#include "ui/tabs/waypoint.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QMovie>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

#include <cmath>

namespace pickora {

namespace {

// Milliseconds between repaints while something moves, about 30 frames a second.
constexpr int kTickMs = 33;
// Milliseconds for one pass of the placeholder's light band.
constexpr int kSweepMs = 1500;

// The query client of the nearest ancestor that supplies one; the root does, for everything
// beneath it. A tab shown on its own gets a client of its own.
QueryClient* findQueryClient(QWidget* widget) {
    // The walk starts at the widget itself and looks at direct children only, so the nearest
    // client wins and one deeper in a sibling's subtree is not picked up by mistake. A client made
    // by the fallback below becomes a direct child of the widget, so a later call would find it
    // again.
    for (QObject* o = widget; o; o = o->parent())
        if (auto* client = o->findChild<QueryClient*>(QString(), Qt::FindDirectChildrenOnly)) return client;
    return new QueryClient({}, widget);
}

// A logo fitted to the credit line's height, sharp on dense screens.
QLabel* logo(QWidget* parent, const QString& asset, int height) {
    auto* label = new QLabel(parent);
    QPixmap pixmap(assetPath(asset));
    if (!pixmap.isNull()) {
        // The pixmap keeps all its pixels and only its logical size shrinks: an image 60 pixels
        // high at a height of 20 gets a ratio of 3 and is laid out 20 high.
        pixmap.setDevicePixelRatio(qreal(pixmap.height()) / height);
        label->setPixmap(pixmap);
    }
    // Set even when the asset could not be loaded, so the row keeps its height.
    label->setFixedHeight(height);
    return label;
}

// The copied GIF, playing at the notice's width. It holds its own bytes: the tab may be gone
// by the time the notice shows.
QWidget* noticePicture(QWidget* parent, const QByteArray& bytes, int width) {
    auto* label = new QLabel(parent);
    // Buffer and movie are children of the label, so the data lives as long as the movie reading
    // it and all of it goes with the notice.
    auto* buffer = new QBuffer(label);
    buffer->setData(bytes);
    auto* movie = new QMovie(buffer, QByteArray(), label);
    // Decoding the first frame gives the picture's own size, which the scaling below needs. Bytes
    // that do not decode leave an empty label.
    if (movie->isValid() && movie->jumpToFrame(0)) {
        QSize size = movie->currentImage().size();
        // Integer arithmetic rounds down: 200 by 100 at a width of 35 becomes 35 by 17. The floor
        // of 1 keeps a very wide, flat GIF from getting a height of zero.
        if (size.width() > 0) size = QSize(width, std::max(1, size.height() * width / size.width()));
        movie->setScaledSize(size);
        label->setFixedSize(size);
        label->setMovie(movie);
        movie->start();
    }
    return label;
}

} // namespace

GifTab::GifTab(QWidget* parent) : GifTab(GifSources::fromEnvironment(), parent) {}

GifTab::GifTab(GifSources sources, QWidget* parent) : QWidget(parent), sources_(sources) {
    setObjectName(QStringLiteral("tab.GIFs")); // named as the tab strip names it
    // Filled in before the tiles are made, since GifTiles takes the cache by reference.
    if (!sources_.images) sources_.images = &ImageCache::shared();
    // The keyed layout counts on both clients, so lacking either one is treated like having no
    // key.
    if (!sources_.tenor || !sources_.giphy) sources_.keyed = false;
    // One clock times both the sweep and the spinner, so all placeholders move in step. It must be
    // started before the first paint reads it.
    clock_.start();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(PickerTab::kMargin, PickerTab::kMargin, PickerTab::kMargin, 0);
    layout->setSpacing(PickerTab::kGap);

    theme_ = Theme::forWidget(parent ? parent : this);
    search_ = makeSearchField(this, theme_, tr("Search GIFs and Stickers"));
    search_->setAccessibleName(tr("Search GIFs"));
    layout->addWidget(search_);

    text_ = new DebouncedText(QString(), this);
    connect(search_, &QLineEdit::textChanged, text_, &DebouncedText::set);

    results_ = new GifResults(this);
    queries_ = new GifSearch(sources_, text_, results_, this);
    connect(text_, &DebouncedText::committed, queries_, &GifSearch::build);
    // The lambda reads waypoint_ and grid_ when the signal fires, not when it is connected, so
    // their being assigned further down is fine as long as no build runs inside the constructor.
    connect(queries_, &GifSearch::built, this, [this] {
        // While loading, the rows are placeholders, so their end must not count as a reason to ask
        // for another page.
        waypoint_->setPresent(!results_->loading() && results_->rowCount() > 0);
        showSearchState();
        followView();
    });
    connect(queries_, &GifSearch::restarting, this, [this] { grid_->verticalScrollBar()->setValue(0); });
    // The tab is passed both as the grid's cell painter and as its parent.
    grid_ = new ResultGrid(kMaxTileExtent, results_, this, this);
    grid_->setTabMovesBetweenCells(true);
    grid_->setAccessibleName(tr("GIFs"));
    tiles_ = new GifTiles(*sources_.images, this);
    waypoint_ = Waypoint::item(grid_, [this] { queries_->loadNextPages(); });
    connect(grid_, &ResultGrid::viewChanged, this, &GifTab::followView);
    connect(grid_, &ResultGrid::picked, this, [this](int row) { copyGif(row); });
    connect(tiles_, &GifTiles::updated, this, [this](const QString& address) {
        // Only visible cells are repainted, and the loop does not stop at the first match, because
        // the same address may stand in more than one row.
        const auto [first, last] = grid_->visibleRows();
        for (int row = first; row <= last; ++row)
            if (results_->address(row) == address)
                grid_->viewport()->update(grid_->cellRect(row).toAlignedRect().adjusted(-1, -1, 1, 1));
        // An arriving picture starts a fade, which needs the timer running.
        updateTicker();
    });
    joinSearchAndGrid(search_, grid_);
    setTabOrder(search_, grid_);

    // Without a key the failure lines and nothingFound_ stay null; showSearchState checks for
    // that, as code added here must too.
    if (sources_.keyed) {
        tenorFailure_ = makeFailureLine(GifService::tenor, QStringLiteral("Tenor"));
        giphyFailure_ = makeFailureLine(GifService::giphy, QStringLiteral("Giphy"));
        nothingFound_ = new QLabel(this);
        nothingFound_->setObjectName(QStringLiteral("nothingFound"));
        nothingFound_->setFont(textFont(13));
        nothingFound_->setWordWrap(true);
        QPalette quiet = nothingFound_->palette();
        quiet.setColor(QPalette::WindowText, theme_.onSurfaceVariant);
        nothingFound_->setPalette(quiet);
        setAnnouncement(nothingFound_);
        nothingFound_->hide();
        layout->addWidget(tenorFailure_.line);
        layout->addWidget(giphyFailure_.line);
        layout->addWidget(nothingFound_);
        layout->addWidget(grid_, 1);
    } else {
        // No request can succeed: say so where the results would be, rather than wait for ever.
        grid_->hide();
        keyNotice_ =
            new QLabel(QStringLiteral("GIF search needs a Tenor or Giphy key; see the README"), this);
        keyNotice_->setFont(textFont(13));
        keyNotice_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        keyNotice_->setWordWrap(true);
        // The read-me ships beside the program: where to find it, for the eye and the ear.
        const QString readme =
            QDir::toNativeSeparators(QDir(QCoreApplication::applicationDirPath()).filePath("README.txt"));
        keyNotice_->setToolTip(readme);
        keyNotice_->setAccessibleDescription(readme);
        setAnnouncement(keyNotice_);
        layout->addWidget(keyNotice_, 1);
    }
    layout->addWidget(creditLine());

    ticker_.setInterval(kTickMs);
    connect(&ticker_, &QTimer::timeout, this, [this] {
        // Placeholders and fades can touch any visible cell, so the whole viewport is repainted.
        // Otherwise the spinner in the last row is all that moves, and only its cell is.
        if (results_->loading() || tiles_->fading())
            grid_->viewport()->update();
        else if (results_->rowCount() > 0)
            grid_->viewport()->update(grid_->cellRect(results_->rowCount() - 1).toAlignedRect());
        // Asked after each tick, so the timer stops itself once nothing moves any more.
        updateTicker();
    });
}

GifTab::~GifTab() = default;

// Uses theme_ and queries_, so both must be set before it is called. The line starts hidden;
// showSearchState fills in its text and shows it.
GifTab::FailureLine GifTab::makeFailureLine(GifService service, const QString& name) {
    auto* line = new QWidget(this);
    line->setObjectName(QStringLiteral("failure.") + name);
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    auto* label = new QLabel(line);
    label->setFont(textFont(13));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, theme_.onSurfaceVariant);
    label->setPalette(palette);
    auto* retry = new QPushButton(tr("Retry"), line);
    retry->setObjectName(QStringLiteral("retry.") + name);
    retry->setFlat(true);
    retry->setFont(textFont(13));
    retry->setCursor(Qt::PointingHandCursor);
    QPalette link = retry->palette();
    link.setColor(QPalette::ButtonText, theme_.primary);
    retry->setPalette(link);
    connect(retry, &QPushButton::clicked, queries_, [this, service] { queries_->retry(service); });
    row->addWidget(label);
    row->addWidget(retry);
    row->addStretch(1);
    line->hide();
    return {line, label, retry, name};
}

QString GifTab::failureText(GifService service) const {
    const FailureLine& line = failure(service);
    // With no failure recorded, the text is that of an unreachable service, not an empty string.
    switch (queries_->failure(service).value_or(ServiceFailure::unreachable)) {
    case ServiceFailure::unreachable:
        return tr("%1 could not be reached").arg(line.name);
    case ServiceFailure::refused:
        //: A GIF service answered 401 or 403: the key it was given is wrong or not allowed.
        return tr("%1 refused the key").arg(line.name);
    case ServiceFailure::failed:
        return tr("%1 failed to answer").arg(line.name);
    }
    // Reached only by a value outside the three cases above.
    return {};
}

// The lines over the grid follow the last build: each service's failure, or a search that found
// nothing. Each is heard as it appears, a failure with the way to ask again.
void GifTab::showSearchState() {
    // Both services are handled alike and independently, so one may show its failure while the
    // other's results fill the grid.
    for (GifService service : {GifService::tenor, GifService::giphy}) {
        const FailureLine& line = failure(service);
        if (!line.line) continue;
        const bool failed = queries_->failed(service);
        if (failed) {
            const QString text = failureText(service);
            // The dash leads the eye to the button, while the announcement spells the button's
            // text out: "Tenor refused the key —" is seen, "Tenor refused the key Retry" is heard.
            // Both are set before the line becomes visible.
            line.label->setText(text + QStringLiteral(" \u2014"));
            setAnnouncement(line.line, text + QLatin1Char(' ') + line.retry->text());
        }
        line.line->setVisible(failed);
    }
    if (nothingFound_) {
        // The text changes only when the line is to be shown; a hidden line keeps its last words.
        if (queries_->nothingFound())
            nothingFound_->setText(
                tr("No GIFs found for \u201c%1\u201d; here are featured ones").arg(queries_->text()));
        nothingFound_->setVisible(queries_->nothingFound());
    }
}

// The stretch at the front pushes the credit to the right edge.
QWidget* GifTab::creditLine() {
    auto* line = new QWidget(this);
    line->setFixedHeight(kCreditHeight);
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(5);
    row->addStretch(1);
    const auto text = [&](const QString& s) {
        auto* label = new QLabel(s, line);
        label->setFont(textFont(12));
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, theme_.onSurfaceVariant);
        label->setPalette(palette);
        return label;
    };
    row->addWidget(text(QStringLiteral("Powered by")));
    row->addWidget(logo(line, QStringLiteral("assets/giphy.png"), kCreditHeight));
    row->addWidget(text(QStringLiteral("and")));
    row->addWidget(logo(line, QStringLiteral("assets/tenor.png"), kCreditHeight));
    return line;
}

void GifTab::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Read again here because the tab may have gained other ancestors since it was constructed.
    theme_ = Theme::forWidget(this);
    // The client is looked up at the first showing, when the tab has its place in the window, and
    // not in the constructor. It must be set before build, which reads through it. Later showings
    // keep the results and merely resume them below.
    if (!shownOnce_) {
        shownOnce_ = true;
        search_->setFocus(Qt::OtherFocusReason);
        queries_->setClient(findQueryClient(this));
        queries_->build();
    }
    followView();
    waypoint_->check();
}

void GifTab::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // Out of sight, nothing plays and nothing repaints: a hidden picker costs no time.
    tiles_->pauseAll();
    // Stopped directly, without asking updateTicker whether something still moves.
    ticker_.stop();
    waypoint_->check();
}

// Plays the tiles on screen, loads those a screen above and below, and stops the rest.
void GifTab::followView() {
    // While loading there are no tiles to follow, so a visible tab only keeps its timer right; a
    // hidden one also stops its pictures.
    if (!isVisible() || results_->loading()) {
        if (!isVisible()) tiles_->pauseAll();
        updateTicker();
        return;
    }
    const auto [first, last] = grid_->visibleRows();
    // With rows 12 to 23 visible the span is 12, so rows 0 to 35 count as near. The floor of 1
    // covers an empty visible range.
    const int span = std::max(1, last - first + 1);
    QSet<QString> onScreen;
    QStringList near;
    // The upper bound may run past the last row and is not clamped; isTile has to answer false
    // there, as it does for the spinner's row.
    for (int row = std::max(0, first - span); row <= last + span; ++row) {
        if (!results_->isTile(row)) continue;
        near.push_back(results_->address(row));
        if (row >= first && row <= last) onScreen.insert(results_->address(row));
    }
    tiles_->follow(near, onScreen);
    updateTicker();
}

void GifTab::updateTicker() {
    // The spinner counts as moving only when the last row is in view, so a grid scrolled away from
    // its end does not repaint for it.
    const bool moving =
        isVisible() && sources_.keyed &&
        (results_->loading() || tiles_->fading() ||
         (results_->rowCount() > 0 && grid_->visibleRows().second >= results_->rowCount() - 1));
    // A running timer is left alone: QTimer::start would begin the interval anew, and since each
    // tile update comes through here, frames arriving faster than the interval could hold off the
    // tick for good.
    if (moving && !ticker_.isActive())
        ticker_.start();
    else if (!moving)
        ticker_.stop();
}

// Keeps the spinner's row from being picked.
bool GifTab::isPickable(int row) const {
    return results_->isTile(row);
}

QColor GifTab::highlightColor(const Theme& theme) const {
    return theme.secondary;
}

void GifTab::paintCell(QPainter& painter, const QRectF& cell, int row, bool) const {
    // Checked first, since during loading a row has no address to draw.
    if (results_->loading()) return paintPlaceholder(painter, cell);
    if (results_->isSentinel(row)) return paintSpinner(painter, cell);
    paintTile(painter, cell, results_->address(row));
}

void GifTab::paintPlaceholder(QPainter& painter, const QRectF& cell) const {
    const QRectF box = cell.adjusted(kTileMargin, kTileMargin, -kTileMargin, -kTileMargin);
    QPainterPath path;
    path.addRoundedRect(box, kTileRadius, kTileRadius);
    painter.fillPath(path, QColor(255, 255, 255, 18));
    // A lighter band sweeping from left to right, again and again.
    const qreal phase = qreal(clock_.elapsed() % kSweepMs) / kSweepMs;
    // The centre runs from 0.3 of the width left of the box to 0.3 right of it, and the band
    // reaches 0.25 to either side. It is thus wholly outside at both ends of a sweep, and the jump
    // back to the start is not seen.
    const qreal centre = box.left() + (phase * 1.6 - 0.3) * box.width();
    QLinearGradient band(centre - box.width() * 0.25, 0, centre + box.width() * 0.25, 0);
    band.setColorAt(0, QColor(255, 255, 255, 0));
    band.setColorAt(0.5, QColor(255, 255, 255, 28));
    band.setColorAt(1, QColor(255, 255, 255, 0));
    painter.fillPath(path, band);
}

void GifTab::paintSpinner(QPainter& painter, const QRectF& cell) const {
    const QRectF box(cell.center() - QPointF(kSpinnerSize, kSpinnerSize) / 2,
                     QSizeF(kSpinnerSize, kSpinnerSize));
    painter.save();
    painter.setPen(QPen(theme_.primary, 4, Qt::SolidLine, Qt::RoundCap));
    painter.setBrush(Qt::NoBrush);
    // One turn takes 1200 ms, so 300 ms gives 90 degrees.
    const int start = int(clock_.elapsed() * 360 / 1200 % 360);
    // Qt counts arc angles in sixteenths of a degree, counterclockwise, so the negative start
    // turns the arc clockwise. The inset of 2 is half the pen's width and keeps the stroke inside
    // the box.
    painter.drawArc(box.adjusted(2, 2, -2, -2), -start * 16, 270 * 16);
    painter.restore();
}

void GifTab::paintTile(QPainter& painter, const QRectF& cell, const QString& address) const {
    const QRectF box = cell.adjusted(kTileMargin, kTileMargin, -kTileMargin, -kTileMargin);
    switch (tiles_->state(address)) {
    case GifTiles::State::failed: {
        // The square shrinks with a small cell: a box of 184 by 100 gets a side of 100. The icon
        // is bounded by the square in turn.
        const qreal side = std::min<qreal>({200, box.width(), box.height()});
        const QRectF square(box.center() - QPointF(side, side) / 2, QSizeF(side, side));
        painter.fillRect(square, QColor(0x30, 0x30, 0x30));
        const qreal icon = std::min<qreal>(50, side);
        paintIcon(painter, Icon::picture,
                  QRectF(square.center() - QPointF(icon, icon) / 2, QSizeF(icon, icon)),
                  QColor(0x9e, 0x9e, 0x9e));
        return;
    }
    case GifTiles::State::ready: {
        const QImage frame = tiles_->frame(address);
        if (frame.isNull()) return;
        // Fits the whole frame without cropping, enlarging small ones too: 400 by 300 in a box of
        // 184 by 184 becomes 184 by 138.
        const QSizeF size = QSizeF(frame.size()).scaled(box.size(), Qt::KeepAspectRatio);
        const QRectF target(box.center() - QPointF(size.width(), size.height()) / 2, size);
        // Saved and restored so that a fading tile's opacity does not carry over to the cells
        // painted next.
        painter.save();
        painter.setOpacity(tiles_->opacity(address));
        painter.drawImage(target, frame);
        painter.restore();
        return;
    }
    case GifTiles::State::none:
    case GifTiles::State::loading:
        return; // empty until the picture arrives
    }
}

QCoro::Task<> GifTab::copyGif(int row) {
    // Resolved to an address at once, since the rows may change while the coroutine is suspended;
    // nothing after the wait uses the row.
    const QString address = results_->address(row);
    if (address.isEmpty()) co_return;
    // Not downloaded yet (or failed): nothing to copy, and nothing changes.
    const auto path = sources_.images->cachedFile(address);
    if (!path) co_return;
    QFile file(*path);
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(lcGif) << "the cached GIF cannot be read:" << file.errorString();
        co_return;
    }
    const QByteArray bytes = file.readAll();
    // Done before the wait, while the tab surely still exists.
    grid_->focusCell(row);
    // Every image type carries the GIF file itself: targets that look at the data keep the
    // animation.
    ClipboardItem item{gifFileName(address),
                       {{ClipboardFormat::png, bytes},
                        {ClipboardFormat::bmp, bytes},
                        {ClipboardFormat::webp, bytes},
                        {ClipboardFormat::gif, bytes},
                        {ClipboardFormat::tiff, bytes},
                        {ClipboardFormat::html, gifHtmlFragment(address).toUtf8()}}};
    // Taken before suspending: it turns null if the tab is destroyed during the write, and a local
    // of the coroutine can still be read then.
    const QPointer<GifTab> self(this);
    bool written = false;
    // A thrown error and a false answer both leave `written` false and meet in the one check
    // below.
    try {
        const bool ok = co_await platform().clipboard->writeItem(std::move(item));
        written = ok;
    } catch (const std::exception& error) {
        qCWarning(lcClipboard) << "copying the GIF failed:" << error.what();
    }
    if (!written) {
        qCWarning(lcClipboard) << "the GIF was not copied; the window stays";
        co_return;
    }
    // The order matters: `self` must be tested before isVisible touches the tab. If the tab is
    // gone or hidden by now, the GIF stays on the clipboard but there is no notice and no paste.
    if (!self || !isVisible()) co_return;
    // The bytes are captured by value and the tab is not, so the content does not depend on the
    // tab.
    NoticeQueue::of(this).show([bytes](QWidget* parent) {
        // The GIF itself stands where the other tabs' notices show the copy icon.
        auto* row = new QWidget(parent);
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(10);
        layout->addWidget(noticePicture(row, bytes, kNoticePictureWidth));
        layout->addWidget(noticeLabel(row, QStringLiteral("Copied to clipboard!")));
        return row;
    });
    // Comes last, and pasting follows only if the call answers true, so a window kept open for
    // further picks does not paste.
    if (hideUnlessControlHeld(this)) pasteIntoPreviousWindow();
}

} // namespace pickora
