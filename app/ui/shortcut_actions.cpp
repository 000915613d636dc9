#include "ui/shortcut_actions.h"

#include "native_extensions/native_extensions.h"
#include "ui/components/navigator.h"
#include "ui/log.h"
#include "ui/platform.h"
#include "ui/shared_state.h"
#include "window_manager/window_manager.h"

#include <QLoggingCategory>

#include <exception>

namespace pickora {

namespace {

// The number of tabs of the main page.
constexpr int kTabCount = 3;

} // namespace

QCoro::Task<> ShortcutActions::openPickora(QWidget*) {
    WindowManager* window = platform().windowManager;
    if (!window) co_return;
    try {
        // Before ours comes forward: a pick may be typed into the window the user was in.
        if (PickTyper* typer = platform().typer) typer->rememberActiveWindow();
        // Each answer is taken into a variable first: GCC 12 miscompiles co_await inside conditions.
        const bool visible = co_await window->isVisible();
        if (visible) {
            const bool focused = co_await window->isFocused();
            if (!focused) {
                co_await window->focus();
                co_return;
            }
        }
        co_await window->show();
        co_await window->focus();
    } catch (const std::exception& e) {
        qCWarning(lcShortcuts) << "could not bring the window forward:" << e.what();
    }
}

void ShortcutActions::switchTabs(QWidget*) {
    IntState& tabs = tabsIndex();
    tabs.set((tabs.value() + 1) % kTabCount);
}

void ShortcutActions::openSettings(QWidget* context) {
    Navigator* navigator = context ? Navigator::of(context) : nullptr;
    if (!navigator) navigator = navigatorKey().navigator();
    if (!navigator) {
        qCWarning(lcShortcuts) << "no page navigator to open the settings on";
        return;
    }
    if (!navigator->pushNamed(QStringLiteral("settings")))
        qCWarning(lcShortcuts) << "the page navigator has no settings page";
}

void runShortcutAction(PickoraShortcuts action, QWidget* context) {
    switch (action) {
    case PickoraShortcuts::openPickora:
        ShortcutActions::openPickora(context); // started, not awaited
        return;
    case PickoraShortcuts::switchTabs:
        ShortcutActions::switchTabs(context);
        return;
    case PickoraShortcuts::openSettings:
        ShortcutActions::openSettings(context);
        return;
    }
}

} // namespace pickora
