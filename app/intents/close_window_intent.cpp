#include "close_window_intent.h"

#include "utils/ignore_failure.h"
#include "utils/log.h"
#include "utils/platform.h"

namespace pickora {

QCoro::Task<> CloseWindowAction::invoke(const Intent&) {
    WindowManager* windowManager = platform().windowManager;
    if (!windowManager) co_return;
    // The window simply stays; there is nothing the user could do about it.
    co_await ignoreFailure(windowManager->hide(), lcWindow(), "Hiding the window");
}

} // namespace pickora
