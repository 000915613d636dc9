/*
 * Measures how much of a grid's last cell shows in the viewport and runs the callback when that
 * fraction changes to a non-zero value.
 */
#include "ui/tabs/waypoint.h"

#include "ui/tabs/result_grid.h"

#include <QAbstractScrollArea>

namespace pickora {

Waypoint::Waypoint(ResultGrid* grid, std::function<void()> onVisible)
    : QObject(grid), grid_(grid), onVisible_(std::move(onVisible)) {
    setObjectName(QLatin1String(kKey));
    // Queued: the grid settles its rows and range before the sentinel is measured.
    connect(grid, &ResultGrid::viewChanged, this, &Waypoint::check, Qt::QueuedConnection);
}

Waypoint* Waypoint::item(ResultGrid* grid, std::function<void()> onVisible) {
    return new Waypoint(grid, std::move(onVisible));
}

void Waypoint::check() {
    double fraction = 0;
    if (present_ && grid_ && grid_->isVisible() && grid_->count() > 0) {
        const QRectF cell = grid_->cellRect(grid_->count() - 1);
        const QRectF seen = cell.intersected(QRectF(grid_->viewport()->rect()));
        if (!seen.isEmpty() && cell.width() * cell.height() > 0)
            fraction = seen.width() * seen.height() / (cell.width() * cell.height());
    }
    const bool changed = fraction != fraction_;
    // Stored before the callback, so a check() made from inside it compares with the new fraction
    // and does not call again for the same view.
    fraction_ = fraction;
    if (changed && fraction > 0 && onVisible_) onVisible_();
}

void Waypoint::setPresent(bool present) {
    present_ = present;
    // Absence resets the fraction to 0, so a cell still in view calls back on becoming present
    // again, without any scrolling.
    check();
}

} // namespace pickora
