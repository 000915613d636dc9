#include "ui/window_event_subscription.h"

#include "ui/platform.h"
#include "window_manager/window_manager.h"

namespace pickora {

WindowEventSubscription::WindowEventSubscription(QObject* owner, Callbacks callbacks)
    : QObject(owner), callbacks_(std::move(callbacks)), windowManager_(platform().windowManager) {
    if (windowManager_) windowManager_->addListener(this);
}

WindowEventSubscription::~WindowEventSubscription() {
    end();
}

void WindowEventSubscription::end() {
    // Remembered at subscription so that the same manager is left even if the platform changed.
    if (windowManager_) windowManager_->removeListener(this);
    windowManager_ = nullptr;
}

void WindowEventSubscription::endAllIn(QObject* root) {
    if (!root) return;
    if (auto* own = qobject_cast<WindowEventSubscription*>(root)) own->end();
    for (WindowEventSubscription* subscription : root->findChildren<WindowEventSubscription*>())
        subscription->end();
}

void WindowEventSubscription::onWindowEvent(const QString& name) {
    // The callback may dispose of the screen and with it this subscription: keep only what is
    // needed afterwards.
    if (!windowManager_) return;
    const QPointer<WindowEventSubscription> alive(this);
    if (callbacks_.onWindowEvent) callbacks_.onWindowEvent(name);
    if (!alive || !windowManager_) return;
    if (name == QLatin1String("focus") && callbacks_.onWindowFocus) callbacks_.onWindowFocus();
}

} // namespace pickora
