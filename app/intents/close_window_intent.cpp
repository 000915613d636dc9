#include "close_window_intent.h"

#include "utils/platform.h"

#include <exception>

namespace pickora {

QCoro::Task<> CloseWindowAction::invoke(const Intent&) {
    WindowManager* windowManager = platform().windowManager;
    if (!windowManager) co_return;
    try {
        co_await windowManager->hide();
    } catch (const std::exception&) {
        // The window simply stays; there is nothing the user could do about it.
    }
}

} // namespace pickora
