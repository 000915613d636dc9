#pragma once

#include "engine_api.h"

#include <QString>

namespace pickora {

// The engine's "HotKeyManager" channel to the native hot-key and keyboard-layout service. The
// app's entry hands it over once; tests hand over a channel whose native side they play. Setting
// it installs the app's receiver of the native notices.
void setHotKeyChannel(engine::MessageChannel* channel);
engine::MessageChannel* hotKeyChannel();

// The xdg-activation token the desktop gave with the latest hot-key press, once: the window that
// press brings forward may hand it to the compositor to take the focus on Wayland. Empty when the
// desktop gave none or it has been taken.
QString takeActivationToken();

} // namespace pickora
