#include "twemoji.h"

#include "collections/twemoji_regex.h"

#include <QFont>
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

void TwemojiPainter::paint(QPainter& painter, const QRectF& box, const QString& text,
                           const std::string& key) {
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const QPixmap pixmap = picture(key, (box.size() * ratio).toSize());
    if (!pixmap.isNull()) {
        painter.drawPixmap(box, pixmap, QRectF(pixmap.rect()));
        return;
    }
    QFont font(QStringLiteral("Noto Color Emoji"));
    font.setPixelSize(24);
    painter.save();
    painter.setFont(font);
    painter.drawText(box, Qt::AlignCenter | Qt::TextDontClip, text);
    painter.restore();
}

Twemoji::Twemoji(const QString& text, QSizeF size, QWidget* parent)
    : QWidget(parent), text_(text), key_(twemojiKey(text.toStdU16String())), size_(size) {
    setFixedSize(size.toSize());
    setAttribute(Qt::WA_TranslucentBackground);
}

void Twemoji::setText(const QString& text) {
    if (text == text_) return;
    text_ = text;
    key_ = twemojiKey(text.toStdU16String());
    update();
}

void Twemoji::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    TwemojiPainter::paint(painter, QRectF(QPointF(0, 0), size_), text_, key_);
}

} // namespace pickora
