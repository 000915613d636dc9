#pragma once

#include "screen_geometry/screen_geometry.h"

namespace pickora::plugins {

// The displays as Qt sees them, in logical pixels of the virtual desktop.
class QtScreenGeometry final : public ScreenGeometry {
  public:
    QCoro::Task<Display> primaryDisplay() override;
    QCoro::Task<QList<Display>> allDisplays() override;
    QCoro::Task<QPointF> cursorScreenPoint() override;
};

} // namespace pickora::plugins
