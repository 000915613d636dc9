#pragma once

#include <QPoint>
#include <QRect>

namespace pickora {

// Whether `pos` lies on the disc inscribed in `bounds`: round buttons answer clicks on the disc
// only, not in their square's corners.
inline bool onInscribedDisc(const QRect& bounds, const QPoint& pos) {
    const QPointF d = QPointF(pos) - QRectF(bounds).center();
    const qreal r = bounds.width() / 2.0;
    return d.x() * d.x() + d.y() * d.y() <= r * r;
}

} // namespace pickora
