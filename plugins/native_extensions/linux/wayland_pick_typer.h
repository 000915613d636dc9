#pragma once

#include "native_extensions/native_extensions.h"

namespace pickora::plugins {

// Types picks on a Wayland desktop through the compositor's virtual keyboard
// (zwp_virtual_keyboard_manager_v1: sway, Hyprland and the other wlroots compositors). A client
// there can neither see nor focus other windows: once ours has hidden and let the keyboard go,
// the compositor gives the focus back to the window the user came from, and that is where the
// keys land. For each pick a virtual keyboard joins the seat on a connection of our own (the
// keyboard is seat-wide), with a keymap made for the pick's characters, and leaves again.
class WaylandPickTyper final : public PickTyper {
  public:
    // Asks the compositor once whether it offers the virtual keyboard.
    WaylandPickTyper();

    bool available() const override { return offered_; }
    // The compositor keeps track of that window itself; there is nothing to note.
    void rememberActiveWindow() override {}
    QCoro::Task<bool> typeText(QString text) override;
    QCoro::Task<bool> pasteShortcut() override;

  private:
    // Waits, briefly and by the focus events, until no window of ours has the keyboard.
    static QCoro::Task<bool> keyboardLeftUs();

    bool offered_ = false;
};

} // namespace pickora::plugins
