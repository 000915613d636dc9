#pragma once

// Windows only, with Qt: the runner's top-level window that the engine's view lives in.
#include "engine.h"

#include <windows.h>

namespace pickora::plugins {

// The top-level window around the engine's view (the view's native window is its child).
HWND topLevelWindow(PickoraPluginRegistrarRef registrar);

} // namespace pickora::plugins
