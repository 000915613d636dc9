#include "window_manager/task_bar_hint.h"

#include "common/linux/x11.h"

#include <QWidget>

namespace pickora::plugins {

// The EWMH state that panels and task bars read.
void setSkipTaskbarHint(QWidget* window, bool skip) {
    x11::setNetWmState(window->winId(), "_NET_WM_STATE_SKIP_TASKBAR", skip);
}

} // namespace pickora::plugins
