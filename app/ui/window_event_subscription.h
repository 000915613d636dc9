#pragma once

#include "window_manager/window_manager.h"

#include <QObject>
#include <QPointer>

#include <functional>

class QWidget;

namespace pickora {

// A screen's subscription to the window's events. It belongs to the screen that made it: it
// starts when made and ends when the screen (its parent) goes away.
class WindowEventSubscription : public QObject, public WindowListener {
    Q_OBJECT
  public:
    struct Callbacks {
        std::function<void(const QString& name)> onWindowEvent = {}; // every event, first
        std::function<void()> onWindowFocus = {};                    // on "focus", after onWindowEvent
    };

    WindowEventSubscription(QObject* owner, Callbacks callbacks);
    ~WindowEventSubscription() override;

    void onWindowEvent(const QString& name) override;

    // Ends the subscription now, ahead of the owner's disposal.
    void end();
    // Ends every subscription of `root` and its descendants: for screens that are discarded but
    // deleted only later, so that they hear no further events meanwhile.
    static void endAllIn(QObject* root);

  private:
    Callbacks callbacks_;
    WindowManager* windowManager_;
};

} // namespace pickora
