#include "ui/components/icons.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <cstdlib>

namespace pickora {
namespace {

constexpr int kIconCount = int(Icon::typing) + 1;

// `side` logical pixels square at the pixel ratio, with the icon painted in `box`.
QImage painted(Icon icon, int side, qreal ratio, const QRectF& box, const QColor& color) {
    QImage image(qRound(side * ratio), qRound(side * ratio), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    paintIcon(painter, icon, box, color);
    painter.end();
    return image;
}

// Every icon draws something, in the one colour asked for and nowhere outside its box, at the
// usual pixel ratios. The colour is translucent: strokes that cross must not darken it.
TEST(Icons, EachDrawsInItsColourInsideItsBox) {
    const QColor color(30, 140, 220, 200);
    const QRectF box(3.5, 2.25, 24, 24);
    for (const qreal ratio : {1.0, 1.25, 1.5, 2.0}) {
        for (int i = 0; i < kIconCount; ++i) {
            SCOPED_TRACE(testing::Message() << "icon " << i << " at ratio " << ratio);
            const QImage image =
                painted(Icon(i), 30, ratio, box, color).convertToFormat(QImage::Format_ARGB32);
            // Device pixels of the box, with a pixel's slack for the antialiased rim.
            const QRectF allowed(box.x() * ratio - 1, box.y() * ratio - 1, box.width() * ratio + 2,
                                 box.height() * ratio + 2);
            int inked = 0, outside = 0, offColour = 0, tooDark = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x) {
                    const QRgb pixel = image.pixel(x, y);
                    if (qAlpha(pixel) == 0) continue;
                    ++inked;
                    if (!allowed.contains(QRectF(x, y, 1, 1))) ++outside;
                    if (qAlpha(pixel) > color.alpha()) ++tooDark;
                    // Faint edge pixels lose precision to premultiplying; the rest keep the colour.
                    if (qAlpha(pixel) >= 64 && (std::abs(qRed(pixel) - color.red()) > 3 ||
                                                std::abs(qGreen(pixel) - color.green()) > 3 ||
                                                std::abs(qBlue(pixel) - color.blue()) > 3))
                        ++offColour;
                }
            // An icon covers a good part of its box, not a speck.
            EXPECT_GT(inked, image.width() * image.height() / 20);
            EXPECT_EQ(outside, 0);
            EXPECT_EQ(offColour, 0);
            EXPECT_EQ(tooDark, 0);
        }
    }
}

// Drawn at the device's pixels rather than enlarged: an icon at ratio r is the icon r times as
// large at ratio 1, pixel for pixel.
TEST(Icons, SharpAtAnyPixelRatio) {
    for (const qreal ratio : {1.25, 1.5, 2.0, 3.0}) {
        for (int i = 0; i < kIconCount; ++i) {
            SCOPED_TRACE(testing::Message() << "icon " << i << " at ratio " << ratio);
            const int side = qRound(24 * ratio);
            const QImage scaled = painted(Icon(i), 24, ratio, QRectF(0, 0, 24, 24), Qt::black);
            const QImage large = painted(Icon(i), side, 1, QRectF(0, 0, side, side), Qt::black);
            ASSERT_EQ(scaled.size(), large.size());
            EXPECT_TRUE(scaled.convertToFormat(QImage::Format_ARGB32) ==
                        large.convertToFormat(QImage::Format_ARGB32));
        }
    }
}

} // namespace
} // namespace pickora
