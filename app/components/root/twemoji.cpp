/*
 * Finds, decodes and draws emoji pictures, which are PNG files named by key in one folder.
 * TwemojiPainter::picture() decodes them into a cache shared by the whole program; paint() and the
 * Twemoji widget both go through it and turn to a colour font when it returns a null pixmap. The
 * folder must be set before the first lookup, since an empty result is cached too and not tried
 * again.
 */
#include "twemoji.h"

#include "collections/twemoji_regex.h"

#include <QFont>
#include <QFontMetrics>
#include <QHash>
#include <QImageReader>
#include <QPainter>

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

} // namespace

void setTwemojiDirectory(const QString& dir) {
    directory() = dir;
}

QPixmap TwemojiPainter::picture(const std::string& key, QSize deviceSize) {
    // Missing pictures are remembered as null pixmaps, so a broken key is not read again.
    static QHash<PictureKey, QPixmap> cache;
    // The size is part of the key: one emoji at 30 and at 45 pixels is decoded and kept twice.
    const PictureKey cacheKey{key, deviceSize};
    if (const auto it = cache.constFind(cacheKey); it != cache.constEnd()) return *it;
    QPixmap pixmap;
    if (!key.empty() && !directory().isEmpty()) {
        QImageReader reader(directory() + "/" + QString::fromStdString(key) + ".png");
        reader.setScaledSize(deviceSize);
        const QImage image = reader.read();
        if (!image.isNull()) pixmap = QPixmap::fromImage(image);
    }
    cache.insert(cacheKey, pixmap);
    return pixmap;
}

QFont TwemojiPainter::fallbackFont() {
    QFont font(QStringLiteral("Noto Color Emoji"));
    font.setPixelSize(24);
    return font;
}

void TwemojiPainter::paint(QPainter& painter, const QRectF& box, const QString& text,
                           const std::string& key) {
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    // Sized in device pixels: a box of 30 by 30 at a ratio of 1.5 asks for 45 by 45, which is then
    // drawn back onto the box.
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
    // One text may have a picture and the next one none, so the size is worked out again.
    fitSize();
    update();
}

// The picture fills the given size. The fallback's glyphs are 24 pixels whatever the size: the
// widget makes room for them rather than cutting them off.
void Twemoji::fitSize() {
    QSize extent = size_.toSize();
    if (TwemojiPainter::picture(key_, (size_ * devicePixelRatioF()).toSize()).isNull()) {
        const QFontMetrics metrics(TwemojiPainter::fallbackFont());
        // Each side takes the larger value: a 20 by 20 widget whose text measures 30 by 28 becomes
        // 30 by 28.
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
