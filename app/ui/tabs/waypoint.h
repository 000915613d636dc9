#pragma once

#include <QObject>
#include <QPointer>

#include <functional>

namespace pickora {

class ResultGrid;

// The sentinel at the end of a growing grid: the grid's last cell shows its content (a
// spinner), and it calls back whenever any part of that cell is in view and each time the
// visible part changes, so that scrolling to the end loads the next page.
class Waypoint : public QObject {
    Q_OBJECT
  public:
    static constexpr char kKey[] = "waypoint";

    // Watches the last cell of `grid` (the scroll controller: the waypoint reads it, never
    // moves it). Owned by the grid.
    static Waypoint* item(ResultGrid* grid, std::function<void()> onVisible);

    // The visible fraction of the sentinel's cell, 0 when it is out of view or hidden.
    double visibleFraction() const { return fraction_; }
    // Looks again now, without waiting for the grid to move.
    void check();
    // While the grid's last cell is something else (loading placeholders), the sentinel is absent.
    void setPresent(bool present);

  private:
    Waypoint(ResultGrid* grid, std::function<void()> onVisible);

    QPointer<ResultGrid> grid_;
    std::function<void()> onVisible_;
    double fraction_ = 0;
    bool present_ = true;
};

} // namespace pickora
