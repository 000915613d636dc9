// Window management on Windows: the runner's top-level window, driven with Win32 calls, its
// Windows-only parts through the WindowFrame core, which also turns its messages into the app's
// window events. Geometry is logical; the window's DPI converts it.
#include "window_manager/window_manager_plugin.h"

#include "common/publish_service.h"
#include "common/windows/top_level_window.h"
#include "window_manager/window_manager.h"
#include "window_manager/windows/window_frame.h"

#include <QString>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace pickora::plugins {
namespace {

win::FrameEdge toFrameEdge(ResizeEdge edge) {
    switch (edge) {
    case ResizeEdge::top:
        return win::FrameEdge::top;
    case ResizeEdge::bottom:
        return win::FrameEdge::bottom;
    case ResizeEdge::left:
        return win::FrameEdge::left;
    case ResizeEdge::right:
        return win::FrameEdge::right;
    case ResizeEdge::topLeft:
        return win::FrameEdge::topLeft;
    case ResizeEdge::topRight:
        return win::FrameEdge::topRight;
    case ResizeEdge::bottomLeft:
        return win::FrameEdge::bottomLeft;
    case ResizeEdge::bottomRight:
        return win::FrameEdge::bottomRight;
    }
    return win::FrameEdge::bottomRight;
}

class Win32WindowManager final : public WindowManager {
  public:
    explicit Win32WindowManager(PickoraPluginRegistrarRef registrar) : registrar_(registrar) {
        PickoraPluginRegistrarRegisterTopLevelWindowProcDelegate(registrar, &Win32WindowManager::delegate,
                                                                 this);
    }

    QCoro::Task<> ensureInitialized() override { co_return; }
    QCoro::Task<> waitUntilReadyToShow() override { co_return; }

    QCoro::Task<bool> isFullScreen() override { co_return fullScreen_; }
    QCoro::Task<> setFullScreen(bool on) override {
        if (on == fullScreen_) co_return;
        if (on) {
            ::GetWindowRect(window(), &restoreBounds_);
            MONITORINFO monitor{};
            monitor.cbSize = sizeof(monitor);
            ::GetMonitorInfoW(::MonitorFromWindow(window(), MONITOR_DEFAULTTONEAREST), &monitor);
            const RECT& r = monitor.rcMonitor;
            ::SetWindowPos(window(), HWND_TOP, r.left, r.top, r.right - r.left, r.bottom - r.top,
                           SWP_FRAMECHANGED);
        } else {
            const RECT& r = restoreBounds_;
            ::SetWindowPos(window(), nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                           SWP_NOZORDER | SWP_FRAMECHANGED);
        }
        fullScreen_ = on;
    }
    QCoro::Task<bool> isMaximized() override { co_return ::IsZoomed(window()) != FALSE; }
    QCoro::Task<> maximize(bool) override {
        ::ShowWindow(window(), SW_MAXIMIZE);
        co_return;
    }
    QCoro::Task<> unmaximize() override {
        ::ShowWindow(window(), SW_RESTORE);
        co_return;
    }
    QCoro::Task<bool> isMinimized() override { co_return ::IsIconic(window()) != FALSE; }
    QCoro::Task<> restore() override {
        ::ShowWindow(window(), SW_RESTORE);
        co_return;
    }

    QCoro::Task<QSizeF> getSize() override { co_return (co_await getBounds()).size(); }
    QCoro::Task<> setSize(QSizeF size) override {
        ::SetWindowPos(window(), nullptr, 0, 0, physical(size.width()), physical(size.height()),
                       SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        co_return;
    }
    QCoro::Task<QRectF> getBounds() override {
        RECT r{};
        ::GetWindowRect(window(), &r);
        const double s = scale();
        co_return QRectF(r.left / s, r.top / s, (r.right - r.left) / s, (r.bottom - r.top) / s);
    }
    QCoro::Task<> setBounds(QRectF bounds) override {
        ::SetWindowPos(window(), nullptr, physical(bounds.x()), physical(bounds.y()),
                       physical(bounds.width()), physical(bounds.height()), SWP_NOZORDER | SWP_NOACTIVATE);
        co_return;
    }
    QCoro::Task<> setPosition(QPointF topLeft) override {
        if (!std::isfinite(topLeft.x()) || !std::isfinite(topLeft.y())) co_return;
        ::SetWindowPos(window(), nullptr, physical(topLeft.x()), physical(topLeft.y()), 0, 0,
                       SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    QCoro::Task<> setMinimumSize(QSizeF size) override {
        frame().setMinimumSize(physical(size.width()), physical(size.height()));
        co_return;
    }
    QCoro::Task<> setMaximumSize(QSizeF size) override {
        frame().setMaximumSize(physical(size.width()), physical(size.height()));
        co_return;
    }

    // The view paints the window; a transparent background is the view's own.
    QCoro::Task<> setBackgroundColor(QColor) override { co_return; }
    QCoro::Task<> setSkipTaskbar(bool skip) override {
        frame().setSkipTaskbar(skip);
        co_return;
    }
    QCoro::Task<> setTitle(QString title) override {
        ::SetWindowTextW(window(), reinterpret_cast<const wchar_t*>(title.utf16()));
        co_return;
    }
    QCoro::Task<> setTitleBarStyle(TitleBarStyle style, bool) override {
        frame().setTitleBarHidden(style == TitleBarStyle::hidden);
        co_return;
    }
    QCoro::Task<> setAsFrameless() override {
        frame().setFrameless();
        co_return;
    }

    QCoro::Task<> show() override {
        if (::IsIconic(window())) ::ShowWindow(window(), SW_RESTORE);
        ::ShowWindow(window(), SW_SHOW);
        ::SetForegroundWindow(window());
        co_return;
    }
    QCoro::Task<> hide() override {
        ::ShowWindow(window(), SW_HIDE);
        co_return;
    }
    QCoro::Task<> focus() override {
        ::SetForegroundWindow(window());
        co_return;
    }
    QCoro::Task<bool> isVisible() override { co_return ::IsWindowVisible(window()) != FALSE; }
    QCoro::Task<bool> isFocused() override { co_return ::GetForegroundWindow() == window(); }

    QCoro::Task<> startDragging() override {
        if (!fullScreen_) frame().startDragging();
        co_return;
    }
    QCoro::Task<> startResizing(ResizeEdge edge) override {
        if (!fullScreen_) frame().startResizing(toFrameEdge(edge));
        co_return;
    }

    void addListener(WindowListener* listener) override {
        if (std::find(listeners_.begin(), listeners_.end(), listener) == listeners_.end())
            listeners_.push_back(listener);
    }
    void removeListener(WindowListener* listener) override { std::erase(listeners_, listener); }

  private:
    // The view joins the runner's window after registration: the window is the one the messages
    // come from, or the view's top-level window once the app asks for something.
    HWND window() {
        if (!window_) window_ = topLevelWindow(registrar_);
        return window_;
    }
    win::WindowFrame& frame() {
        if (!frame_) frame_.emplace(window(), [this](std::string_view name) { report(name); });
        return *frame_;
    }
    static bool delegate(void* window, unsigned message, uintptr_t wparam, intptr_t lparam, void* self,
                         intptr_t* result) {
        auto* that = static_cast<Win32WindowManager*>(self);
        if (!that->window_) that->window_ = static_cast<HWND>(window);
        LRESULT answer = 0;
        if (!that->frame().handleMessage(message, wparam, lparam, &answer)) return false;
        *result = answer;
        return true;
    }
    void report(std::string_view name) {
        const QString event = QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()));
        // A copy: a listener may remove itself while it is told.
        const auto listeners = listeners_;
        for (WindowListener* listener : listeners)
            listener->onWindowEvent(event);
    }
    double scale() { return ::GetDpiForWindow(window()) / 96.0; }
    int physical(double logical) { return static_cast<int>(std::lround(logical * scale())); }

    PickoraPluginRegistrarRef registrar_;
    HWND window_ = nullptr;
    std::optional<win::WindowFrame> frame_;
    std::vector<WindowListener*> listeners_;
    bool fullScreen_ = false;
    RECT restoreBounds_{};
};

} // namespace
} // namespace pickora::plugins

void registerWindowManagerPlugin(PickoraPluginRegistrarRef registrar) {
    using namespace pickora;
    plugins::publishService<WindowManager>(registrar, kWindowManagerService,
                                           std::make_shared<plugins::Win32WindowManager>(registrar));
}
