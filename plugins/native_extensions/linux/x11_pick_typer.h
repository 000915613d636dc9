#pragma once

#include "native_extensions/native_extensions.h"

namespace pickora::plugins {

// Types picks into the window that was active before ours, over XTest. The window is read from
// the root window's _NET_ACTIVE_WINDOW (or the input focus without one) and given the focus back
// through the window manager. Each character is typed on a spare keycode that is mapped to the
// character's keysym just for its press, so any character reaches any client, terminals too; the
// keycode is left unmapped again afterwards.
class X11PickTyper final : public PickTyper {
  public:
    bool available() const override { return true; }
    void rememberActiveWindow() override;
    QCoro::Task<bool> typeText(QString text) override;
    QCoro::Task<bool> pasteShortcut() override;

  private:
    // Gives the focus back to the noted window and waits for it; false when that cannot be done.
    QCoro::Task<bool> focusRemembered();

    unsigned long remembered_ = 0; // an X window id; 0 for none
};

} // namespace pickora::plugins
