#pragma once

#include <QList>
#include <QPointF>
#include <QRectF>
#include <qcoro/qcorotask.h>

#include <optional>

namespace pickora {

// Where a window with `bounds` goes so that it lies within one of the `workAreas`, its size kept:
// none when it already lies within one, or when there is no area. The area it overlaps most is
// chosen, else the nearest one; a window larger than the area keeps its top-left corner inside.
std::optional<QPointF> placementWithin(const QRectF& bounds, const QList<QRectF>& workAreas);

// Whether the window system places and sizes the window itself (a Wayland compositor: a client
// cannot choose its position, and a tiling one sizes windows as it lays out the screen, with no
// window state the toolkit reports). The window is then never moved, and only a size the user
// drags it to is recorded.
bool compositorArrangesWindows();

// Moves the window back inside a display's work area when it no longer lies within one, so that
// its title bar and close button can be reached. Failures leave it where it is.
QCoro::Task<> keepWindowOnScreen();

} // namespace pickora
