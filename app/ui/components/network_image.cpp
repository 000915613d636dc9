#include "ui/components/network_image.h"

#include "gif/image_cache.h"
#include "ui/log.h"

#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <QPointer>

#include <stdexcept>

namespace pickora {

namespace {

// A picture larger than this is no badge or GIF preview; reading stops there.
constexpr qint64 kMaxImageBytes = 16 * 1024 * 1024;

} // namespace

QImage readImageFile(const QString& path, int height) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("the picture file " + path.toStdString() +
                                 " cannot be opened: " + file.errorString().toStdString());
    if (file.size() > kMaxImageBytes)
        throw std::runtime_error("the picture file " + path.toStdString() + " is too large");
    QImageReader reader(&file);
    reader.setDecideFormatFromContent(true);
    // A drawing is rendered at the size it is shown at, not scaled up from its own.
    if (reader.format() == "svg" || reader.format() == "svgz") {
        const QSize natural = reader.size();
        if (natural.isValid() && natural.height() > 0 && height > 0)
            reader.setScaledSize(QSize(natural.width() * height / natural.height(), height));
    }
    QImage image = reader.read();
    if (image.isNull())
        throw std::runtime_error("the picture file " + path.toStdString() +
                                 " cannot be read: " + reader.errorString().toStdString());
    return image;
}

QCoro::Task<QImage> loadNetworkImage(QUrl address, int height, QObject* requester) {
    // Badges come from the web only over https (the cache would also take http on this machine).
    if (!address.isValid() || address.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0 ||
        address.host().isEmpty())
        throw std::runtime_error("only https addresses are loaded: " +
                                 address.toDisplayString().toStdString());
    const QString path = co_await ImageCache::shared().fetch(address.toString(QUrl::FullyEncoded), requester);
    co_return readImageFile(path, height);
}

NetworkImage::NetworkImage(QUrl address, int height, QWidget* parent)
    : QWidget(parent), address_(std::move(address)), height_(height) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // From the event loop, so that whoever made it can listen for the outcome first.
    QMetaObject::invokeMethod(
        this, [this] { load(); }, Qt::QueuedConnection);
}

QSize NetworkImage::sizeHint() const {
    if (image_.isNull() || image_.height() <= 0) return {0, 0};
    return {image_.width() * height_ / image_.height(), height_};
}

QCoro::Task<> NetworkImage::load() {
    const QPointer<NetworkImage> self(this);
    QImage image;
    try {
        image = co_await loadNetworkImage(address_, height_ * 2, this);
    } catch (const std::exception& error) {
        qCWarning(lcSettings) << "a picture could not be loaded:" << error.what();
    }
    if (!self) co_return;
    image_ = std::move(image);
    updateGeometry();
    update();
    emit finished(!image_.isNull());
}

void NetworkImage::paintEvent(QPaintEvent*) {
    if (image_.isNull()) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(rect(), image_);
}

} // namespace pickora
