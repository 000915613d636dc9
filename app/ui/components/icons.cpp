#include "ui/components/icons.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <numbers>

namespace pickora {

namespace {

// Every icon is designed on a 24-unit grid, like the usual icon sets.
constexpr qreal kGrid = 24.0;

} // namespace

void paintIcon(QPainter& painter, Icon icon, const QRectF& box, const QColor& color) {
    const qreal side = std::min(box.width(), box.height());
    if (side <= 0) return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(box.center().x() - side / 2, box.center().y() - side / 2);
    painter.scale(side / kGrid, side / kGrid);

    QPen stroke(color, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    switch (icon) {
    case Icon::smilingFace: {
        painter.setPen(stroke);
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(QPointF(12, 12), 9, 9);
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        painter.drawEllipse(QPointF(9, 10), 1.4, 1.6);
        painter.drawEllipse(QPointF(15, 10), 1.4, 1.6);
        painter.setPen(stroke);
        painter.setBrush(Qt::NoBrush);
        QPainterPath smile;
        smile.moveTo(8, 14);
        smile.cubicTo(9.5, 17.2, 14.5, 17.2, 16, 14);
        painter.drawPath(smile);
        break;
    }
    case Icon::gifLettering: {
        stroke.setWidthF(1.9);
        painter.setPen(stroke);
        painter.setBrush(Qt::NoBrush);
        // G
        QPainterPath g;
        g.moveTo(8.5, 9);
        g.lineTo(5.2, 9);
        g.quadTo(4, 9, 4, 10.2);
        g.lineTo(4, 13.8);
        g.quadTo(4, 15, 5.2, 15);
        g.lineTo(7.3, 15);
        g.quadTo(8.5, 15, 8.5, 13.8);
        g.lineTo(8.5, 12.3);
        g.lineTo(6.7, 12.3);
        painter.drawPath(g);
        // I
        painter.drawLine(QPointF(11.5, 9), QPointF(11.5, 15));
        // F
        QPainterPath f;
        f.moveTo(19.5, 9);
        f.lineTo(15, 9);
        f.lineTo(15, 15);
        f.moveTo(15, 12.2);
        f.lineTo(18.3, 12.2);
        painter.drawPath(f);
        break;
    }
    case Icon::gear: {
        // A toothed wheel: a ring of eight teeth around a hole.
        QPainterPath wheel;
        constexpr int kTeeth = 8;
        constexpr qreal kOuter = 10.0, kInner = 7.6;
        for (int i = 0; i < kTeeth * 4; ++i) {
            const qreal angle = (i - 1.5) * 2 * std::numbers::pi / (kTeeth * 4);
            const qreal r = (i % 4 < 2) ? kOuter : kInner;
            const QPointF point(12 + r * std::cos(angle), 12 + r * std::sin(angle));
            if (i == 0) {
                wheel.moveTo(point);
            } else {
                wheel.lineTo(point);
            }
        }
        wheel.closeSubpath();
        wheel.addEllipse(QPointF(12, 12), 3.2, 3.2);
        wheel.setFillRule(Qt::OddEvenFill);
        painter.setPen(QPen(color, 1.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(color);
        painter.drawPath(wheel);
        break;
    }
    case Icon::backArrow: {
        stroke.setWidthF(2.4);
        painter.setPen(stroke);
        painter.setBrush(Qt::NoBrush);
        QPainterPath arrow;
        arrow.moveTo(19, 12);
        arrow.lineTo(5.5, 12);
        arrow.moveTo(11.5, 5.5);
        arrow.lineTo(5, 12);
        arrow.lineTo(11.5, 18.5);
        painter.drawPath(arrow);
        break;
    }
    case Icon::close: {
        stroke.setWidthF(2.4);
        painter.setPen(stroke);
        painter.drawLine(QPointF(6, 6), QPointF(18, 18));
        painter.drawLine(QPointF(18, 6), QPointF(6, 18));
        break;
    }
    case Icon::power: {
        painter.setPen(stroke);
        painter.setBrush(Qt::NoBrush);
        // An open ring with a bar through its gap.
        painter.drawArc(QRectF(4, 4.5, 16, 16), 120 * 16, -240 * 16);
        painter.drawLine(QPointF(12, 3), QPointF(12, 12));
        break;
    }
    case Icon::keyboard: {
        stroke.setWidthF(1.8);
        painter.setPen(stroke);
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(2.5, 6, 19, 12), 2, 2);
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        for (int row = 0; row < 2; ++row)
            for (int column = 0; column < 5; ++column)
                painter.drawRect(QRectF(5 + column * 3, 8.5 + row * 3, 1.6, 1.6));
        painter.drawRect(QRectF(8, 14.6, 8, 1.6));
        break;
    }
    case Icon::typing: { // a line of text typed up to the I-beam caret
        stroke.setWidthF(1.8);
        painter.setPen(stroke);
        painter.setBrush(Qt::NoBrush);
        painter.drawLine(QPointF(3, 12), QPointF(7, 12));
        painter.drawLine(QPointF(10, 12), QPointF(14, 12));
        painter.drawLine(QPointF(19, 5), QPointF(19, 19));
        painter.drawLine(QPointF(16.5, 5), QPointF(21.5, 5));
        painter.drawLine(QPointF(16.5, 19), QPointF(21.5, 19));
        break;
    }
    case Icon::info: {
        painter.setPen(stroke);
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(QPointF(12, 12), 9, 9);
        painter.drawLine(QPointF(12, 11), QPointF(12, 16.5));
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        painter.drawEllipse(QPointF(12, 7.8), 1.3, 1.3);
        break;
    }
    case Icon::clock: {
        painter.setPen(stroke);
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(QPointF(12, 12), 9, 9);
        painter.drawLine(QPointF(12, 12), QPointF(12, 7));
        painter.drawLine(QPointF(12, 12), QPointF(15.5, 14));
        break;
    }
    case Icon::picture: { // a framed landscape: a sun over two hills
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        QPainterPath frame;
        frame.addRoundedRect(QRectF(3, 3, 18, 18), 2, 2);
        frame.addRect(QRectF(5, 5, 14, 14));
        painter.drawPath(frame);
        painter.drawEllipse(QPointF(15, 9), 1.8, 1.8);
        QPainterPath hills;
        hills.moveTo(5, 19);
        hills.lineTo(9.5, 12);
        hills.lineTo(13, 16.5);
        hills.lineTo(15, 14);
        hills.lineTo(19, 19);
        hills.closeSubpath();
        painter.drawPath(hills);
        break;
    }
    }
    painter.restore();
}

} // namespace pickora
