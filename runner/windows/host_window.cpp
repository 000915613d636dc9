#include "host_window.h"

#include "plugin_registrant.h"
#include "single_instance.h"

#include <cstdio>

HostWindow::HostWindow(EngineProject project) : project_(std::move(project)) {}

// Destroyed here, not only in the base: the engine must be released while this object is whole.
HostWindow::~HostWindow() {
    destroy();
}

bool HostWindow::onCreate() {
    if (!Win32Window::onCreate()) return false;

    const RECT frame = getClientArea();
    std::vector<const char*> argv;
    for (const auto& argument : project_.arguments)
        argv.push_back(argument.c_str());
    const PickoraEngineProject project{project_.assetsPath.c_str(), project_.appLibraryPath.c_str(),
                                       static_cast<int>(argv.size()), argv.data()};
    PickoraEngineRef engine = PickoraEngineCreate(&project);
    controller_ =
        engine ? PickoraViewControllerCreate(frame.right - frame.left, frame.bottom - frame.top, engine)
               : nullptr;
    if (!controller_) {
        std::fputs("Failed to create view controller.\n", stderr);
        std::fflush(stderr);
        return false;
    }
    PickoraViewRef view = PickoraViewControllerGetView(controller_);
    if (!view) return false;

    engine = PickoraViewControllerGetEngine(controller_);
    registerPlugins(engine);
    PickoraViewSetParentWindow(view, getHandle());
    attachContent(static_cast<HWND>(PickoraViewGetNativeWindow(view)));
    PickoraEngineSetNextFrameCallback(
        engine, [](void* window) { static_cast<HostWindow*>(window)->show(); }, this);
    // A frame is made pending, so the callback runs even if the first frame came before it.
    PickoraViewControllerForceRedraw(controller_);
    return true;
}

void HostWindow::onDestroy() {
    if (controller_) {
        PickoraViewControllerDestroy(controller_);
        controller_ = nullptr;
    }
    Win32Window::onDestroy();
}

void HostWindow::bringForward() {
    if (controller_) pluginsBeforeShow(PickoraViewControllerGetEngine(controller_));
    show();
    ::SetForegroundWindow(getHandle());
}

LRESULT HostWindow::handleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept {
    if (message == showRequestMessage()) {
        bringForward();
        return 0;
    }
    // The engine and the plug-ins see every top-level message first.
    if (controller_) {
        intptr_t result = 0;
        if (PickoraViewControllerHandleTopLevelWindowProc(controller_, window, message, wparam, lparam,
                                                          &result))
            return result;
        if (message == WM_FONTCHANGE)
            PickoraEngineReloadSystemFonts(PickoraViewControllerGetEngine(controller_));
    }
    return Win32Window::handleMessage(window, message, wparam, lparam);
}
