/*
 * Loads pictures over HTTPS and shows them in a widget scaled to a given height. NetworkImage
 * queues load() at construction; load() awaits loadNetworkImage(), which fetches through one
 * shared client, decodes the bytes and throws when a step fails. load() turns such a failure into
 * a log line and a null image, so finished is emitted either way, as long as the widget still
 * exists.
 */
#include "components/ui/network_image.h"

#include "utils/log.h"

#include <QBuffer>
#include <QDir>
#include <QImageReader>
#include <QNetworkAccessManager>
#include <QNetworkDiskCache>
#include <QNetworkReply>
#include <QPainter>
#include <QPointer>
#include <QStandardPaths>
#include <qcoro/qcoronetworkreply.h>

#include <memory>
#include <stdexcept>

namespace pickora {

namespace {

// A picture larger than this is no badge or GIF preview; reading stops there.
constexpr qint64 kMaxImageBytes = 16 * 1024 * 1024;

} // namespace

QNetworkAccessManager& networkImageClient() {
    // Lives until the process ends, as the other clients do.
    static QNetworkAccessManager* client = [] {
        auto* manager = new QNetworkAccessManager;
        const QString caches = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
        if (!caches.isEmpty()) {
            auto* cache = new QNetworkDiskCache(manager);
            cache->setCacheDirectory(QDir(caches).filePath(QStringLiteral("images")));
            manager->setCache(cache);
        }
        // Redirects are followed, but not from https down to http, so the scheme check in
        // loadNetworkImage holds for the final address too.
        manager->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
        return manager;
    }();
    return *client;
}

// The address is taken by value, as the coroutine goes on after the call that started it has
// returned.
QCoro::Task<QImage> loadNetworkImage(QUrl address, int height) {
    if (!address.isValid() || address.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0 ||
        address.host().isEmpty())
        throw std::runtime_error("only https addresses are loaded: " +
                                 address.toDisplayString().toStdString());
    QNetworkRequest request(address);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::PreferCache);
    std::unique_ptr<QNetworkReply> reply(networkImageClient().get(request));
    co_await reply.get();
    if (reply->error() != QNetworkReply::NoError)
        throw std::runtime_error("loading " + address.toDisplayString().toStdString() +
                                 " failed: " + reply->errorString().toStdString());
    const QByteArray data = reply->read(kMaxImageBytes);
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // Must be set before format() is asked: the bytes themselves then decide the format.
    reader.setDecideFormatFromContent(true);
    // A drawing is rendered at the size it is shown at, not scaled up from its own.
    if (reader.format() == "svg" || reader.format() == "svgz") {
        const QSize natural = reader.size();
        // Keeps the proportions: a drawing of 120 by 60 asked for at height 40 is rendered 120 *
        // 40 / 60 = 80 wide.
        if (natural.isValid() && natural.height() > 0 && height > 0)
            reader.setScaledSize(QSize(natural.width() * height / natural.height(), height));
    }
    QImage image = reader.read();
    if (image.isNull())
        throw std::runtime_error("the picture at " + address.toDisplayString().toStdString() +
                                 " cannot be read: " + reader.errorString().toStdString());
    co_return image;
}

NetworkImage::NetworkImage(QUrl address, int height, QWidget* parent)
    : QWidget(parent), address_(std::move(address)), height_(height) {
    // Makes a layout keep to sizeHint(), which is 0 by 0 until a picture has arrived.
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
        // Twice the shown height, so that drawings stay sharp at a pixel ratio of 2. Other formats
        // keep their own size and are scaled when painted.
        image = co_await loadNetworkImage(address_, height_ * 2);
    } catch (const std::exception& error) {
        qCWarning(lcSettings) << "a picture could not be loaded:" << error.what();
    }
    // The widget may have been destroyed during the wait, so this check comes before any member is
    // used again.
    if (!self) co_return;
    image_ = std::move(image);
    // The size hint has changed with the image, and the layout has to ask for it again.
    updateGeometry();
    update();
    // Comes last, with no member used after it, as a listener may delete the widget.
    emit finished(!image_.isNull());
}

void NetworkImage::paintEvent(QPaintEvent*) {
    if (image_.isNull()) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(rect(), image_);
}

} // namespace pickora
