#include "common/qt/window_limits.h"

#include <QWidget>

#include <algorithm>
#include <cmath>

namespace pickora::plugins {

namespace {

bool toPixels(double value, int& out) {
    if (!std::isfinite(value) || value < 0) return false;
    out = value >= QWIDGETSIZE_MAX ? QWIDGETSIZE_MAX : static_cast<int>(std::lround(value));
    return true;
}

} // namespace

bool toWidgetSize(QSizeF size, int& width, int& height) {
    return toPixels(size.width(), width) && toPixels(size.height(), height);
}

void applyMinimumSize(QWidget* window, QSizeF size) {
    int width = 0, height = 0;
    if (!window || !toWidgetSize(size, width, height)) return;
    // A minimum above the current maximum lifts the maximum, so the newest request wins.
    const QSize maximum = window->maximumSize();
    window->setMaximumSize(std::max(maximum.width(), width), std::max(maximum.height(), height));
    window->setMinimumSize(width, height);
}

void applyMaximumSize(QWidget* window, QSizeF size) {
    int width = 0, height = 0;
    if (!window || !toWidgetSize(size, width, height)) return;
    const QSize minimum = window->minimumSize();
    window->setMinimumSize(std::min(minimum.width(), width), std::min(minimum.height(), height));
    window->setMaximumSize(width, height);
}

} // namespace pickora::plugins
