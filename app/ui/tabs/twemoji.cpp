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
#include <array>
#include <cmath>
#include <deque>
#include <mutex>
#include <vector>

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

// WCAG's relative luminance of a colour. Its channels are linearised by table: the rim of every
// picture decoded is measured.
double relativeLuminance(QRgb rgb) {
    static const std::array<double, 256> linear = [] {
        std::array<double, 256> table{};
        for (size_t i = 0; i < table.size(); ++i) {
            const double c = double(i) / 255.0;
            table[i] = c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
        }
        return table;
    }();
    return 0.2126 * linear[size_t(qRed(rgb))] + 0.7152 * linear[size_t(qGreen(rgb))] +
           0.0722 * linear[size_t(qBlue(rgb))];
}

// The grey of a relative luminance.
QRgb greyOf(double luminance) {
    const double c =
        luminance <= 0.0031308 ? luminance * 12.92 : 1.055 * std::pow(luminance, 1 / 2.4) - 0.055;
    const int v = std::clamp(qRound(c * 255), 0, 255);
    return qRgb(v, v, v);
}

// Pictures are drawn on the dark theme's panels, which are translucent: over a dark desktop they
// come to about #181a1c. A picture whose rim stands out from that by less than kHaloBelow (the
// plus and minus signs, the trade mark, the wavy dash: dark grey glyphs, at about 1.4 to 1) gets
// a grey halo light enough to set it off by kHaloContrast (a little over 3 to 1, for what
// smoothing takes off it); the others, a red exclamation mark among them, are drawn as they are.
constexpr double kGroundLuminance = 0.01;
constexpr double kHaloBelow = 2.5;
constexpr double kHaloContrast = 3.5;

// The picture with its halo when it needs one, on a canvas wider by the halo's reach on each
// side; otherwise the picture itself.
QImage withHalo(const QImage& picture) {
    const QImage image = picture.convertToFormat(QImage::Format_ARGB32);
    const int w = image.width(), h = image.height();
    const auto pixel = [&](int x, int y) { return reinterpret_cast<const QRgb*>(image.constScanLine(y))[x]; };
    const auto alpha = [&](int x, int y) {
        return x < 0 || y < 0 || x >= w || y >= h ? 0 : qAlpha(pixel(x, y));
    };
    // The rim: the solid pixels beside a clear one, which is what meets the ground.
    std::vector<double> rim;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (alpha(x, y) >= 128 &&
                std::min({alpha(x - 1, y), alpha(x + 1, y), alpha(x, y - 1), alpha(x, y + 1)}) < 128)
                rim.push_back(relativeLuminance(pixel(x, y)));
    if (rim.empty()) return picture;
    // Dark nearly all round: a picture with a dark side only (a flag's blue corner) stays as it is.
    const auto quarter = rim.begin() + qsizetype(rim.size() * 3 / 4);
    std::nth_element(rim.begin(), quarter, rim.end());
    const double rimLuminance = *quarter;
    if ((rimLuminance + 0.05) / (kGroundLuminance + 0.05) >= kHaloBelow) return picture;

    // A soft-edged outline as wide as a fifteenth of the picture: 2 pixels in a grid cell.
    const double radius = w / 15.0;
    const int reach = int(std::ceil(radius)) + 1;
    const QRgb grey = greyOf(std::min(1.0, kHaloContrast * (rimLuminance + 0.05) - 0.05));
    struct Tap {
        int dx, dy;
        double weight;
    };
    std::vector<Tap> taps;
    for (int dy = -reach; dy <= reach; ++dy)
        for (int dx = -reach; dx <= reach; ++dx)
            if (const double weight = std::clamp(radius + 1 - std::hypot(dx, dy), 0.0, 1.0); weight > 0)
                taps.push_back({dx, dy, weight});
    QImage out(w + 2 * reach, h + 2 * reach, QImage::Format_ARGB32);
    for (int y = 0; y < out.height(); ++y) {
        for (int x = 0; x < out.width(); ++x) {
            // Whole from a half-covered edge pixel on: the halo follows the glyph's outline.
            double cover = 0;
            for (const Tap& tap : taps)
                cover = std::max(cover, std::min(1.0, alpha(x - reach + tap.dx, y - reach + tap.dy) / 128.0) *
                                            tap.weight);
            out.setPixel(x, y, qRgba(qRed(grey), qGreen(grey), qBlue(grey), qRound(cover * 255)));
        }
    }
    out = std::move(out).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&out);
    painter.drawImage(reach, reach, image);
    painter.end();
    return out;
}

// Reads one picture at a device size; a null image when there is none. Safe on any thread.
QImage decode(const QString& dir, const std::string& key, QSize deviceSize) {
    if (key.empty() || dir.isEmpty()) return {};
    QImageReader reader(dir + "/" + QString::fromStdString(key) + ".png");
    reader.setScaledSize(deviceSize);
    const QImage image = reader.read();
    return image.isNull() ? image : withHalo(image);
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
    const QSize deviceSize = (box.size() * ratio).toSize();
    const QPixmap pixmap = picture(key, deviceSize);
    if (!pixmap.isNull()) {
        // On whole device pixels: the picture is decoded at its device size, and a shift by a
        // fraction would blur it (and a thin halo most of all). A halo reaches out of the box by
        // as much on each side.
        const QPointF at(std::round(box.x() * ratio) / ratio, std::round(box.y() * ratio) / ratio);
        const QPointF pad((pixmap.width() - deviceSize.width()) / (2 * ratio),
                          (pixmap.height() - deviceSize.height()) / (2 * ratio));
        painter.drawPixmap(QRectF(at - pad, QSizeF(pixmap.size()) / ratio), pixmap, QRectF(pixmap.rect()));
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
