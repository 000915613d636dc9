#pragma once

#include <QSizeF>

class QWidget;

namespace pickora::plugins {

// Size limits of a top-level window in logical pixels. Qt resizes the window at once when its
// current size lies outside the new limit. Sizes that are not numbers, or negative, are ignored.
void applyMinimumSize(QWidget* window, QSizeF size);
void applyMaximumSize(QWidget* window, QSizeF size);

// A logical size request as whole pixels; false when it is unusable (not a number, negative).
bool toWidgetSize(QSizeF size, int& width, int& height);

} // namespace pickora::plugins
