// Window sizing on Windows: the limits answer WM_GETMINMAXINFO at the runner's window.
#include "window_sizing/window_sizing_plugin.h"

#include "common/publish_service.h"
#include "common/windows/top_level_window.h"
#include "window_manager/windows/window_frame.h"
#include "window_sizing/window_sizing.h"

#include <cmath>
#include <optional>

namespace pickora::plugins {
namespace {

class Win32WindowSizing final : public WindowSizing {
  public:
    explicit Win32WindowSizing(PickoraPluginRegistrarRef registrar) : registrar_(registrar) {
        PickoraPluginRegistrarRegisterTopLevelWindowProcDelegate(registrar, &Win32WindowSizing::delegate,
                                                                 this);
    }
    void setMinimumSize(double width, double height) override {
        frame().setMinimumSize(physical(width), physical(height));
    }
    void setMaximumSize(double width, double height) override {
        frame().setMaximumSize(physical(width), physical(height));
    }

  private:
    // Only the size limits: the window manager's own frame handles everything else.
    // The view joins the runner's window after registration: the window is the one the messages
    // come from, or the view's top-level window once the app asks for something.
    HWND window() {
        if (!window_) window_ = topLevelWindow(registrar_);
        return window_;
    }
    win::WindowFrame& frame() {
        if (!frame_) frame_.emplace(window(), nullptr);
        return *frame_;
    }
    static bool delegate(void* window, unsigned message, uintptr_t wparam, intptr_t lparam, void* self,
                         intptr_t* result) {
        if (message != WM_GETMINMAXINFO) return false;
        auto* that = static_cast<Win32WindowSizing*>(self);
        if (!that->window_) that->window_ = static_cast<HWND>(window);
        LRESULT answer = 0;
        if (!that->frame().handleMessage(message, wparam, lparam, &answer)) return false;
        *result = answer;
        return true;
    }
    int physical(double logical) {
        return static_cast<int>(std::lround(logical * ::GetDpiForWindow(window()) / 96.0));
    }

    PickoraPluginRegistrarRef registrar_;
    HWND window_ = nullptr;
    std::optional<win::WindowFrame> frame_;
};

} // namespace
} // namespace pickora::plugins

void registerWindowSizingPlugin(PickoraPluginRegistrarRef registrar) {
    using namespace pickora;
    plugins::publishService<WindowSizing>(registrar, kWindowSizingService,
                                          std::make_shared<plugins::Win32WindowSizing>(registrar));
}
