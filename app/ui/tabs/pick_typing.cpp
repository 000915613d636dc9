#include "ui/tabs/pick_typing.h"

#include "native_extensions/native_extensions.h"
#include "ui/close_window_action.h"
#include "ui/log.h"
#include "ui/pick_settings.h"
#include "ui/platform.h"
#include "window_manager/window_manager.h"

#include <qcoro/qcorotimer.h>

#include <chrono>
#include <exception>

namespace pickora {
namespace {

using namespace std::chrono_literals;

// How long the window gets to hide, asked this often: the keys must not land in it.
constexpr auto kHideWait = 1s;
constexpr auto kHidePoll = 10ms;

enum class Delivery { type, paste };

QCoro::Task<bool> waitUntilHidden() {
    WindowManager* window = platform().windowManager;
    if (!window) co_return true;
    const auto deadline = std::chrono::steady_clock::now() + kHideWait;
    while (true) {
        const bool visible = co_await window->isVisible();
        if (!visible) co_return true;
        if (std::chrono::steady_clock::now() > deadline) co_return false;
        co_await QCoro::sleepFor(kHidePoll);
    }
}

QCoro::Task<> deliver(Delivery how, QString text) {
    PickTyper* typer = platform().typer;
    // A desktop that lets no one type keeps the pick on the clipboard, whatever the setting says.
    if (!typer || !typer->available() || !pickSettings().typeIntoPreviousWindow()) co_return;
    try {
        const bool hidden = co_await waitUntilHidden();
        if (!hidden) {
            qCWarning(lcTyping) << "the window did not hide; the pick is not typed";
            co_return;
        }
        bool done = false;
        if (how == Delivery::type) {
            done = co_await typer->typeText(text);
        } else {
            done = co_await typer->pasteShortcut();
        }
        // The pick itself stays out of the log: it is the user's.
        if (!done) qCInfo(lcTyping) << "the pick stays on the clipboard only";
    } catch (const std::exception& error) {
        qCWarning(lcTyping) << "typing the pick into the previous window failed:" << error.what();
    } catch (...) {
        qCWarning(lcTyping) << "typing the pick into the previous window failed";
    }
}

} // namespace

void typeIntoPreviousWindow(const QString& text) {
    deliver(Delivery::type, text); // not awaited
}

void pasteIntoPreviousWindow() {
    deliver(Delivery::paste, QString());
}

bool hideUnlessControlHeld(const QWidget* context) {
    const QSet<HeldKey> held = platform().keyboard->heldKeys();
    const bool control = held.contains(HeldKey::control) || held.contains(HeldKey::controlLeft) ||
                         held.contains(HeldKey::controlRight);
    if (!control) CloseWindowAction::raise(context);
    return !control;
}

} // namespace pickora
