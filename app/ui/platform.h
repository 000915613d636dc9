#pragma once

#include "link_opener/link_opener.h"
#include "native_extensions/native_extensions.h"
#include "platform_services/platform_services.h"
#include "screen_geometry/screen_geometry.h"
#include "system_theme/system_theme.h"
#include "window_manager/window_manager.h"
#include "window_sizing/window_sizing.h"

namespace pickora {

// The platform services the app reaches, all behind the plug-ins' interfaces. The program fills
// it from the engine's services; tests fill it with fakes. Pointers stay valid for the process.
struct Platform {
    WindowManager* windowManager = nullptr;
    WindowSizing* windowSizing = nullptr;
    ScreenGeometry* screens = nullptr;
    SystemTheme* systemTheme = nullptr;
    LinkOpener* links = nullptr;
    Clipboard* clipboard = nullptr;
    KeyboardState* keyboard = nullptr;
    PickTyper* typer = nullptr;
    PackageInfoSource* packageInfo = nullptr;
    AppSupport* appSupport = nullptr;
    StartAtLogin* startAtLogin = nullptr;
    StoreEngine* stores = nullptr;
};

// The process-wide platform, set once by the app's entry before anything else runs.
Platform& platform();

} // namespace pickora
