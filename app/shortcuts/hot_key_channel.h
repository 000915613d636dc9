#pragma once

#include "engine_api.h"

#include <QString>

namespace pickora {

// The engine's "HotKeyManager" channel to the native hot-key and keyboard-layout service. The
// app's entry hands it over once; tests hand over a channel whose native side they play. Setting
// it installs the app's receiver of the native notices.
void setHotKeyChannel(engine::MessageChannel* channel);
engine::MessageChannel* hotKeyChannel();

} // namespace pickora
