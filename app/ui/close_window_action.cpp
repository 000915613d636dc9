#include "ui/close_window_action.h"

#include "ui/ignore_failure.h"
#include "ui/log.h"
#include "ui/platform.h"

namespace pickora {

QCoro::Task<> CloseWindowAction::invoke(const Intent&) {
    WindowManager* windowManager = platform().windowManager;
    if (!windowManager) co_return;
    // The window simply stays; there is nothing the user could do about it.
    co_await ignoreFailure(windowManager->hide(), lcWindow(), "Hiding the window");
}

} // namespace pickora
