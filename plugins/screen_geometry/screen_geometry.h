#pragma once

#include <QList>
#include <QPointF>
#include <QSizeF>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

namespace pickora {

inline constexpr char kScreenGeometryService[] = "screen_geometry";

// One display, in logical pixels of the virtual desktop.
struct Display {
    QString id;
    QSizeF size;                            // the full display
    std::optional<QPointF> visiblePosition; // top-left corner of the work area
    std::optional<QSizeF> visibleSize;      // size of the work area
    double scaleFactor = 1.0;
};

class ScreenGeometry {
  public:
    virtual ~ScreenGeometry() = default;
    virtual QCoro::Task<Display> primaryDisplay() = 0;
    virtual QCoro::Task<QList<Display>> allDisplays() = 0;
    virtual QCoro::Task<QPointF> cursorScreenPoint() = 0;
};

} // namespace pickora
