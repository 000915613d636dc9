#include "ui/window_event_subscription.h"

#include "ui/platform.h"

namespace pickora {

UseWindowListeners::UseWindowListeners(QObject* owner, Callbacks callbacks)
    : QObject(owner), callbacks_(std::move(callbacks)), windowManager_(platform().windowManager) {
    if (windowManager_) windowManager_->addListener(this);
}

UseWindowListeners::~UseWindowListeners() {
    end();
}

void UseWindowListeners::end() {
    // Remembered at subscription so that the same manager is left even if the platform changed.
    if (windowManager_) windowManager_->removeListener(this);
    windowManager_ = nullptr;
}

void UseWindowListeners::endAllIn(QObject* root) {
    if (!root) return;
    if (auto* own = qobject_cast<UseWindowListeners*>(root)) own->end();
    for (UseWindowListeners* subscription : root->findChildren<UseWindowListeners*>())
        subscription->end();
}

void UseWindowListeners::onWindowEvent(const QString& name) {
    // The callback may dispose of the screen and with it this subscription: keep only what is
    // needed afterwards.
    if (!windowManager_) return;
    const QPointer<UseWindowListeners> alive(this);
    if (callbacks_.onWindowEvent) callbacks_.onWindowEvent(name);
    if (!alive || !windowManager_) return;
    if (name == QLatin1String("focus") && callbacks_.onWindowFocus) callbacks_.onWindowFocus();
}

UseWindowListeners* useWindowListeners(QObject* owner, UseWindowListeners::Callbacks callbacks) {
    return new UseWindowListeners(owner, std::move(callbacks));
}

} // namespace pickora
