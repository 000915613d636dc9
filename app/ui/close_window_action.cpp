/*
 * Turns a request to close, raised anywhere in a widget tree, into hiding the window. raise() uses
 * find() just to learn whether an enabled action covers the context; the hiding itself is static
 * and goes through the platform's window manager.
 */
#include "ui/close_window_action.h"

#include "ui/ignore_failure.h"
#include "ui/log.h"
#include "ui/platform.h"
#include "window_manager/window_manager.h"

#include <QWidget>

namespace pickora {

CloseWindowAction::CloseWindowAction(QWidget* host) : QAction(QStringLiteral("Close"), host) {
    host->addAction(this);
}

CloseWindowAction* CloseWindowAction::find(const QWidget* context) {
    for (const QWidget* w = context; w; w = w->parentWidget()) {
        for (QAction* action : w->actions()) {
            // The first one found decides: if it is disabled, outer widgets are not asked.
            if (auto* close = qobject_cast<CloseWindowAction*>(action))
                return close->isEnabled() ? close : nullptr;
        }
    }
    return nullptr;
}

std::optional<QCoro::Task<>> CloseWindowAction::raise(const QWidget* context) {
    CloseWindowAction* action = find(context);
    if (!action) return std::nullopt;
    return hideWindow();
}

QCoro::Task<> CloseWindowAction::hideWindow() {
    WindowManager* windowManager = platform().windowManager;
    // Without a window manager the task completes at once, doing nothing.
    if (!windowManager) co_return;
    // The window simply stays; there is nothing the user could do about it.
    co_await ignoreFailure(windowManager->hide(), lcWindow(), "Hiding the window");
}

} // namespace pickora
