#pragma once

namespace pickora {

// Named only: each screen includes the interface of the services it uses.
class AppSupport;
class Clipboard;
class KeyboardState;
class LinkOpener;
class PackageInfoSource;
class PickTyper;
class ScreenGeometry;
class StartAtLogin;
class StoreEngine;
class SystemTheme;
class WindowManager;
class WindowSizing;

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
