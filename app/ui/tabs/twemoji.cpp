#include "ui/tabs/twemoji.h"

#include "core/twemoji_regex.h"

#include <QFont>
#include <QFontMetrics>
#include <QHash>
#include <QImageReader>
#include <QPainter>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <deque>
#include <mutex>

namespace pickora {
namespace {

QString& directory() {
    static QString dir;
    return dir;
}

struct PictureKey {
    std::string key;
    QSize size;
    bool operator==(const PictureKey& o) const { return key == o.key && size == o.size; }
};
size_t qHash(const PictureKey& k, size_t seed = 0) {
    return qHashMulti(seed, QByteArray::fromStdString(k.key), k.size.width(), k.size.height());
}

// Missing pictures are remembered as null pixmaps, so a broken key is not read again.
QHash<PictureKey, QPixmap>& pictureCache() {
    static QHash<PictureKey, QPixmap> cache;
    return cache;
}

// Reads one picture at a device size; a null image when there is none. Safe on any thread.
QImage decode(const QString& dir, const std::string& key, QSize deviceSize) {
    if (key.empty() || dir.isEmpty()) return {};
    QImageReader reader(dir + "/" + QString::fromStdString(key) + ".png");
    reader.setScaledSize(deviceSize);
    return reader.read();
}

} // namespace

namespace detail {

// What the prefetcher's workers share with it: the wishes not started, the keys under way and the
// images done, under one lock.
struct PrefetchState {
    std::mutex mutex;
    QString directory;
    std::deque<PictureKey> wanted;
    std::vector<PictureKey> underWay;
    std::vector<std::pair<PictureKey, QImage>> done;
    int workers = 0;
    bool stopped = false;

    bool known(const PictureKey& key) const {
        return std::find(underWay.begin(), underWay.end(), key) != underWay.end() ||
               std::any_of(done.begin(), done.end(), [&](const auto& d) { return d.first == key; });
    }

    // One worker's loop: decodes wishes until none is left or the prefetcher is gone.
    static void work(const std::shared_ptr<PrefetchState>& state) {
        std::unique_lock lock(state->mutex);
        while (!state->stopped && !state->wanted.empty()) {
            const PictureKey key = state->wanted.front();
            state->wanted.pop_front();
            state->underWay.push_back(key);
            const QString dir = state->directory;
            lock.unlock();
            QImage image = decode(dir, key.key, key.size);
            // Converted here, so that making the pixmap on the UI thread is a plain copy.
            if (!image.isNull())
                image = std::move(image).convertToFormat(QImage::Format_ARGB32_Premultiplied);
            lock.lock();
            state->underWay.erase(std::find(state->underWay.begin(), state->underWay.end(), key));
            if (!state->stopped) state->done.emplace_back(key, std::move(image));
        }
        --state->workers;
    }
};

} // namespace detail

TwemojiPrefetcher::TwemojiPrefetcher() : state_(std::make_shared<detail::PrefetchState>()) {}

TwemojiPrefetcher::~TwemojiPrefetcher() {
    collect();
    const std::lock_guard lock(state_->mutex);
    state_->stopped = true;
    state_->wanted.clear();
}

void TwemojiPrefetcher::want(const std::vector<std::string>& keys, QSize deviceSize) {
    // A processor stays for the UI thread, which decodes what is not ready when it paints; a few
    // workers at most, since a page or two is all there is to do.
    static const int kWorkers = std::clamp(QThread::idealThreadCount() - 1, 1, 3);
    std::deque<PictureKey> wanted;
    for (const std::string& key : keys)
        if (!key.empty() && !TwemojiPainter::isDecoded(key, deviceSize)) wanted.push_back({key, deviceSize});
    const std::lock_guard lock(state_->mutex);
    std::erase_if(wanted, [&](const PictureKey& k) { return state_->known(k); });
    state_->wanted = std::move(wanted);
    state_->directory = directory();
    while (state_->workers < kWorkers && state_->workers < qsizetype(state_->wanted.size())) {
        ++state_->workers;
        QThreadPool::globalInstance()->start([state = state_] { detail::PrefetchState::work(state); });
    }
}

void TwemojiPrefetcher::collect() {
    std::vector<std::pair<PictureKey, QImage>> done;
    {
        const std::lock_guard lock(state_->mutex);
        if (state_->done.empty()) return;
        done.swap(state_->done);
    }
    auto& cache = pictureCache();
    for (auto& [key, image] : done)
        if (!cache.contains(key))
            cache.insert(key, image.isNull() ? QPixmap() : QPixmap::fromImage(std::move(image)));
}

bool TwemojiPrefetcher::idle() const {
    const std::lock_guard lock(state_->mutex);
    return state_->wanted.empty() && state_->underWay.empty();
}

void setTwemojiDirectory(const QString& dir) {
    directory() = dir;
}

QPixmap TwemojiPainter::picture(const std::string& key, QSize deviceSize) {
    auto& cache = pictureCache();
    const PictureKey cacheKey{key, deviceSize};
    if (const auto it = cache.constFind(cacheKey); it != cache.constEnd()) return *it;
    QPixmap pixmap;
    if (const QImage image = decode(directory(), key, deviceSize); !image.isNull())
        pixmap = QPixmap::fromImage(image);
    cache.insert(cacheKey, pixmap);
    return pixmap;
}

void TwemojiPainter::forgetPictures() {
    pictureCache().clear();
}

bool TwemojiPainter::isDecoded(const std::string& key, QSize deviceSize) {
    return pictureCache().contains(PictureKey{key, deviceSize});
}

QFont TwemojiPainter::fallbackFont() {
    QFont font(QStringLiteral("Noto Color Emoji"));
    font.setPixelSize(24);
    return font;
}

void TwemojiPainter::paint(QPainter& painter, const QRectF& box, const QString& text,
                           const std::string& key) {
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const QPixmap pixmap = picture(key, (box.size() * ratio).toSize());
    if (!pixmap.isNull()) {
        painter.drawPixmap(box, pixmap, QRectF(pixmap.rect()));
        return;
    }
    painter.save();
    painter.setFont(fallbackFont());
    painter.drawText(box, Qt::AlignCenter | Qt::TextDontClip, text);
    painter.restore();
}

Twemoji::Twemoji(const QString& text, QSizeF size, QWidget* parent)
    : QWidget(parent), text_(text), key_(twemojiKey(text.toStdU16String())), size_(size) {
    setAttribute(Qt::WA_TranslucentBackground);
    fitSize();
}

void Twemoji::setText(const QString& text) {
    if (text == text_) return;
    text_ = text;
    key_ = twemojiKey(text.toStdU16String());
    fitSize();
    update();
}

// The picture fills the given size. The fallback's glyphs are 24 pixels whatever the size: the
// widget makes room for them rather than cutting them off.
void Twemoji::fitSize() {
    QSize extent = size_.toSize();
    if (TwemojiPainter::picture(key_, (size_ * devicePixelRatioF()).toSize()).isNull()) {
        const QFontMetrics metrics(TwemojiPainter::fallbackFont());
        extent = extent.expandedTo(QSize(metrics.horizontalAdvance(text_), metrics.height()));
    }
    setFixedSize(extent);
}

void Twemoji::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    TwemojiPainter::paint(painter, QRectF(rect()), text_, key_);
}

} // namespace pickora
