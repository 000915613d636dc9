#include "ui/components/icons.h"

#include <QHash>
#include <QImage>
#include <QPainter>
#include <QPicture>
#include <QResource>
#include <QTransform>

#include <algorithm>
#include <array>
#include <cmath>

namespace pickora {

namespace {

// Every icon is designed on a 24-unit grid, like the usual icon sets.
constexpr qreal kGrid = 24.0;

// The icons' SVG sources (app/ui/icons/<name>.svg), in Icon's order. The build records each as the
// painter calls that draw it, which replay as vector shapes at any size.
constexpr std::array kNames = {"smiling_face", "gif_lettering", "gear",    "back_arrow", "close", "power",
                               "keyboard",     "info",          "picture", "clock",      "typing"};
static_assert(kNames.size() == std::size_t(Icon::typing) + 1);

const QPicture& drawing(Icon icon) {
    static const auto drawings = [] {
        std::array<QPicture, kNames.size()> loaded;
        for (std::size_t i = 0; i < kNames.size(); ++i) {
            const QByteArray data =
                QResource(QStringLiteral(":/pickora/icons/%1.pic").arg(QLatin1String(kNames[i])))
                    .uncompressedData();
            loaded[i].setData(data.constData(), uint(data.size()));
        }
        return loaded;
    }();
    return drawings[std::size_t(icon)];
}

// The icon `pixels` device pixels square in one colour: the drawing replayed at that size, then its
// coverage filled with the colour, so that strokes that cross do not darken a translucent colour.
// Kept per icon, size and colour, a repaint copies an image instead of drawing again.
QImage tinted(Icon icon, int pixels, const QColor& color) {
    static QHash<quint64, QImage> cache;
    const quint64 key = quint64(icon) << 56 | quint64(pixels & 0xffffff) << 32 | color.rgba();
    if (const auto found = cache.constFind(key); found != cache.cend()) return *found;
    // Sizes follow the window (the GIF tab's placeholder grows with its tiles): a full cache starts over.
    if (cache.size() >= 256) cache.clear();
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(pixels / kGrid, pixels / kGrid);
    painter.drawPicture(0, 0, drawing(icon));
    painter.resetTransform();
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(image.rect(), color);
    painter.end();
    cache.insert(key, image);
    return image;
}

} // namespace

void paintIcon(QPainter& painter, Icon icon, const QRectF& box, const QColor& color) {
    const qreal side = std::min(box.width(), box.height());
    if (side <= 0) return;
    const QRectF square(box.center() - QPointF(side, side) / 2, QSizeF(side, side));
    // Drawn at the size it takes on the device, the window's pixel ratio included, so that it is
    // as sharp at 1.5 or 2 as at 1.
    const QTransform toDevice = painter.deviceTransform();
    const qreal scale = std::sqrt(std::abs(toDevice.determinant()));
    const int pixels = qRound(side * scale);
    if (pixels <= 0) return;
    const QImage image = tinted(icon, pixels, color);
    if (toDevice.type() <= QTransform::TxScale && toDevice.m11() == toDevice.m22() && toDevice.m11() > 0) {
        // Laid on whole device pixels, the image is copied rather than resampled.
        const QPointF centre = toDevice.map(square.center());
        const QPointF corner(std::round(centre.x() - pixels / 2.0), std::round(centre.y() - pixels / 2.0));
        painter.drawImage(QRectF(toDevice.inverted().map(corner), QSizeF(pixels, pixels) / scale), image);
        return;
    }
    painter.save(); // turned or stretched
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(square, image);
    painter.restore();
}

} // namespace pickora
