// Window sizing on Windows: the limits answer WM_GETMINMAXINFO at the runner's window.
#include "window_sizing/window_sizing_plugin.h"

#include "common/publish_service.h"
#include "common/windows_top_level.h"
#include "window_manager/windows/window_frame.h"
#include "window_sizing/window_sizing.h"

#include <cmath>

namespace pickora::plugins {
namespace {

class Win32WindowSizing final : public WindowSizing {
  public:
    Win32WindowSizing(PickoraPluginRegistrarRef registrar, HWND window)
        : window_(window), frame_(window, nullptr) {
        PickoraPluginRegistrarRegisterTopLevelWindowProcDelegate(registrar, &Win32WindowSizing::delegate,
                                                                 this);
    }
    void setMinimumSize(double width, double height) override {
        frame_.setMinimumSize(physical(width), physical(height));
    }
    void setMaximumSize(double width, double height) override {
        frame_.setMaximumSize(physical(width), physical(height));
    }

  private:
    // Only the size limits: the window manager's own frame handles everything else.
    static bool delegate(void*, unsigned message, uintptr_t wparam, intptr_t lparam, void* self,
                         intptr_t* result) {
        if (message != WM_GETMINMAXINFO) return false;
        LRESULT answer = 0;
        if (!static_cast<Win32WindowSizing*>(self)->frame_.handleMessage(message, wparam, lparam, &answer))
            return false;
        *result = answer;
        return true;
    }
    int physical(double logical) const {
        return static_cast<int>(std::lround(logical * ::GetDpiForWindow(window_) / 96.0));
    }

    HWND window_;
    win::WindowFrame frame_;
};

} // namespace
} // namespace pickora::plugins

void registerWindowSizingPlugin(PickoraPluginRegistrarRef registrar) {
    using namespace pickora;
    plugins::publishService<WindowSizing>(
        registrar, kWindowSizingService,
        std::make_shared<plugins::Win32WindowSizing>(registrar, plugins::topLevelWindow(registrar)));
}
