#pragma once

class QWidget;

namespace pickora::plugins {

// Asks the window system to keep a shown top-level window out of the task bar, or to put it back.
// Qt has no portable call for it: each system's folder implements it.
void setSkipTaskbarHint(QWidget* window, bool skip);

} // namespace pickora::plugins
