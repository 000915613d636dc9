/*
 * Keeps one record per picture address and moves it from none through loading to ready or failed.
 * Calls to follow drive it: they start downloads, free or pause decoders that left the view, play
 * those on screen and queue the rest for openNext, which runs from a timer. load waits for the
 * cache and hands over to open, which builds the decoder; frame and opacity then give what to
 * draw. Records are not erased, so a failed address stays failed.
 */
#include "ui/tabs/gif_tiles.h"

#include "gif/image_cache.h"
#include "ui/log.h"

#include <QBuffer>
#include <QFile>
#include <QMovie>
#include <QPointer>
#include <QTimer>

namespace pickora {

namespace {
// Between two decoders made in idle time: room for the frames drawn meanwhile.
constexpr int kOpenGapMs = 4;
} // namespace

GifTiles::GifTiles(ImageCache& cache, QObject* parent) : QObject(parent), cache_(cache) {}

// Defined here, where QMovie is a complete type, because destroying the tiles deletes their
// decoders.
GifTiles::~GifTiles() = default;

// Only addresses in `near` are loaded or started, so a picture on screen has to be in both
// arguments to play. The first pass handles decoders that already exist, the second brings in what
// is wanted now.
void GifTiles::follow(const QStringList& near, const QSet<QString>& onScreen) {
    onScreen_ = onScreen;
    const QSet<QString> nearSet(near.begin(), near.end());
    for (auto& [address, tile] : tiles_) {
        if (!tile.movie) continue;
        if (!nearSet.contains(address) && !onScreen.contains(address)) {
            // Far from the view: keep the frame it shows, free the decoder.
            tile.still = tile.movie->currentImage();
            tile.movie.reset();
        } else if (!onScreen.contains(address)) {
            tile.movie->setPaused(true);
        }
    }
    for (const QString& address : near) {
        Tile& tile = tiles_[address];
        switch (tile.state) {
        case State::none:
            // Set before the call, so that a follow during the download finds loading and does not
            // fetch again.
            tile.state = State::loading;
            load(address); // not awaited: it reports through `updated`
            break;
        case State::ready:
            // Off screen, the decoder can wait its turn; on screen it is needed at once and is
            // made right below.
            if (!tile.movie && !onScreen.contains(address)) {
                if (!toOpen_.contains(address)) toOpen_.push_back(address);
                break;
            }
            if (!tile.movie && !open(address, tile)) break;
            if (onScreen.contains(address)) {
                // A decoder fresh from open has never run and needs start; a paused one goes on
                // from the frame where it stopped.
                if (tile.movie->state() == QMovie::NotRunning)
                    tile.movie->start();
                else
                    tile.movie->setPaused(false);
            }
            break;
        case State::loading:
        case State::failed:
            break;
        }
    }
    // opening_ means a shot is pending, so frequent calls while scrolling share one timer.
    if (!toOpen_.isEmpty() && !opening_) {
        opening_ = true;
        QTimer::singleShot(kOpenGapMs, this, &GifTiles::openNext);
    }
}

void GifTiles::openNext() {
    opening_ = false;
    while (!toOpen_.isEmpty()) {
        const QString address = toOpen_.takeFirst();
        const auto it = tiles_.find(address);
        // An entry can be out of date by now: follow may have opened the picture when it came on
        // screen. Such entries cost no turn; the loop goes on until one decoder has been tried.
        if (it == tiles_.end() || it->second.movie || it->second.state != State::ready) continue;
        open(address, it->second);
        break;
    }
    if (!toOpen_.isEmpty()) {
        opening_ = true;
        QTimer::singleShot(kOpenGapMs, this, &GifTiles::openNext);
    }
}

// A shot already pending is left to run: it finds the list empty, clears opening_ and arms
// nothing. The decoders stay, so a later follow can resume them.
void GifTiles::pauseAll() {
    toOpen_.clear();
    onScreen_.clear();
    for (auto& [address, tile] : tiles_)
        if (tile.movie) tile.movie->setPaused(true);
}

GifTiles::State GifTiles::state(const QString& address) const {
    const auto it = tiles_.find(address);
    return it == tiles_.end() ? State::none : it->second.state;
}

QImage GifTiles::frame(const QString& address) const {
    const auto it = tiles_.find(address);
    if (it == tiles_.end() || it->second.state != State::ready) return {};
    return it->second.movie ? it->second.movie->currentImage() : it->second.still;
}

// The clock starts when the download ends: 125 ms later this gives 125 / 500 = 0.25, and from 500
// ms on it stays at 1. Making a decoder again does not restart it, so a picture scrolled back into
// view does not fade in twice.
qreal GifTiles::opacity(const QString& address) const {
    const auto it = tiles_.find(address);
    if (it == tiles_.end() || !it->second.arrived.isValid()) return 0;
    return std::clamp(qreal(it->second.arrived.elapsed()) / kFadeMs, 0.0, 1.0);
}

bool GifTiles::fading() const {
    for (const QString& address : onScreen_) {
        const auto it = tiles_.find(address);
        if (it != tiles_.end() && it->second.state == State::ready && it->second.arrived.elapsed() < kFadeMs)
            return true;
    }
    return false;
}

QSet<QString> GifTiles::playing() const {
    QSet<QString> out;
    for (const auto& [address, tile] : tiles_)
        if (tile.movie && tile.movie->state() == QMovie::Running) out.insert(address);
    return out;
}

// The address is taken by value because follow returns while the download goes on, and the
// caller's string may be gone by then.
QCoro::Task<> GifTiles::load(QString address) {
    const QPointer<GifTiles> self(this);
    QString file;
    QString failure;
    try {
        // The download ends with this object: a discarded tab downloads nothing more.
        QString fetched = co_await cache_.fetch(address, this);
        file = std::move(fetched);
    } catch (const std::exception& error) {
        failure = QString::fromUtf8(error.what());
    }
    // This object may have been destroyed during the wait, so no member may be touched before this
    // check.
    if (!self) co_return;
    if (!failure.isEmpty()) qCInfo(lcGif) << "a GIF could not be loaded:" << failure;
    Tile& tile = tiles_[address];
    // Decided by the path, not by the error text, which could be empty even when the fetch threw.
    tile.state = file.isEmpty() ? State::failed : State::ready;
    if (tile.state == State::ready) {
        tile.arrived.start();
        if (!open(address, tile))
            tile.state = State::failed;
        else if (onScreen_.contains(address))
            tile.movie->start();
    }
    emit updated(address);
}

// A decoder over the cached file's bytes, showing its first frame.
bool GifTiles::open(const QString& address, Tile& tile) {
    const auto path = cache_.cachedFile(address);
    QFile file(path.value_or(QString()));
    if (!path || !file.open(QIODevice::ReadOnly)) {
        tile.state = State::failed;
        return false;
    }
    auto* buffer = new QBuffer;
    buffer->setData(file.readAll());
    auto movie = std::make_unique<QMovie>(buffer);
    // QMovie does not own its device; as its child, the buffer lives as long as the decoder that
    // reads it.
    buffer->setParent(movie.get());
    movie->setCacheMode(QMovie::CacheNone);
    if (!movie->isValid() || !movie->jumpToFrame(0)) {
        qCInfo(lcGif) << "a GIF cannot be decoded:" << address;
        tile.state = State::failed;
        return false;
    }
    // Connected after the jump to frame 0, so opening does not itself emit updated; load does that
    // once for the arrival.
    connect(movie.get(), &QMovie::frameChanged, this, [this, address] { emit updated(address); });
    tile.movie = std::move(movie);
    tile.still = QImage();
    return true;
}

} // namespace pickora
