/*
 * Brings a window that no longer lies within a display's work area back into one.
 * keepWindowOnScreen reads the window's bounds, then the displays, builds a work area from each
 * display and hands both to placementWithin, which does plain arithmetic and moves nothing itself.
 * It answers with a new top-left corner only when a move is needed, so a window already inside an
 * area gets no setPosition call.
 */
#include "ui/window_placement.h"

#include "screen_geometry/screen_geometry.h"
#include "ui/log.h"
#include "ui/platform.h"
#include "window_manager/window_manager.h"

#include <QGuiApplication>

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>

namespace pickora {

namespace {

// The squared distance from `point` to the nearest point of `area`.
qreal distanceSquared(const QPointF& point, const QRectF& area) {
    // The two differences cannot both be positive, and 0.0 wins between the edges: for an area
    // from 0 to 1920, x = 2000 gives 80 and x = 500 gives 0.
    const qreal dx = std::max({area.left() - point.x(), 0.0, point.x() - area.right()});
    const qreal dy = std::max({area.top() - point.y(), 0.0, point.y() - area.bottom()});
    return dx * dx + dy * dy;
}

// The start of a span of `length` moved inside [low, low + room]; the low end when it cannot fit.
qreal clampedStart(qreal start, qreal length, qreal low, qreal room) {
    // The max comes last so that the low end wins: with low 0 and room 1000, a length of 400 at
    // 800 starts at 600, but a length of 1200 at 50 gives -200 and then 0.
    return std::max(low, std::min(start, low + room - length));
}

} // namespace

std::optional<QPointF> placementWithin(const QRectF& bounds, const QList<QRectF>& workAreas) {
    const QRectF* best = nullptr;
    qreal bestOverlap = 0;
    for (const QRectF& area : workAreas) {
        if (area.isEmpty()) continue;
        if (area.contains(bounds)) return std::nullopt;
        const QRectF overlap = area.intersected(bounds);
        const qreal size = overlap.width() * overlap.height();
        // Strictly greater, so the first area wins a tie, and a window that overlaps none leaves
        // `best` null for the distance search below.
        if (size > bestOverlap) {
            bestOverlap = size;
            best = &area;
        }
    }
    if (!best) {
        qreal nearest = std::numeric_limits<qreal>::infinity();
        for (const QRectF& area : workAreas) {
            if (area.isEmpty()) continue;
            const qreal d = distanceSquared(bounds.center(), area);
            if (d < nearest) {
                nearest = d;
                best = &area;
            }
        }
    }
    if (!best) return std::nullopt;
    return QPointF(clampedStart(bounds.left(), bounds.width(), best->left(), best->width()),
                   clampedStart(bounds.top(), bounds.height(), best->top(), best->height()));
}

bool compositorArrangesWindows() {
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

QCoro::Task<> keepWindowOnScreen() {
    WindowManager* window = platform().windowManager;
    ScreenGeometry* screens = platform().screens;
    if (!window || !screens || compositorArrangesWindows()) co_return;
    try {
        const QRectF bounds = co_await window->getBounds();
        const QList<Display> displays = co_await screens->allDisplays();
        if (!std::isfinite(bounds.x()) || !std::isfinite(bounds.y()) || bounds.isEmpty()) co_return;
        QList<QRectF> workAreas;
        for (const Display& d : displays)
            workAreas.append(
                QRectF(d.visiblePosition.value_or(QPointF(0, 0)), d.visibleSize.value_or(d.size)));
        const std::optional<QPointF> topLeft = placementWithin(bounds, workAreas);
        if (topLeft) co_await window->setPosition(*topLeft);
    } catch (const std::exception& e) {
        // The window stays where it is; the user can still drag it.
        qCWarning(lcWindow) << "Bringing the window back onto a screen:" << e.what();
    }
}

} // namespace pickora
