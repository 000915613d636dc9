// Window management on Windows: the runner's top-level window, driven with Win32 calls, its
// Windows-only parts through the WindowFrame core, which also turns its messages into the app's
// window events. Geometry is logical; the window's DPI converts it.
#include "window_manager/window_manager_plugin.h"

#include "common/publish_service.h"
#include "common/windows_top_level.h"
#include "window_manager/window_manager.h"
#include "window_manager/windows/window_frame.h"

#include <QString>

#include <algorithm>
#include <cmath>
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
    Win32WindowManager(PickoraPluginRegistrarRef registrar, HWND window)
        : window_(window), frame_(window, [this](std::string_view name) { report(name); }) {
        PickoraPluginRegistrarRegisterTopLevelWindowProcDelegate(registrar, &Win32WindowManager::delegate,
                                                                 this);
    }

    QCoro::Task<> ensureInitialized() override { co_return; }
    QCoro::Task<> waitUntilReadyToShow() override { co_return; }

    QCoro::Task<bool> isFullScreen() override { co_return fullScreen_; }
    QCoro::Task<> setFullScreen(bool on) override {
        if (on == fullScreen_) co_return;
        if (on) {
            ::GetWindowRect(window_, &restoreBounds_);
            MONITORINFO monitor{};
            monitor.cbSize = sizeof(monitor);
            ::GetMonitorInfoW(::MonitorFromWindow(window_, MONITOR_DEFAULTTONEAREST), &monitor);
            const RECT& r = monitor.rcMonitor;
            ::SetWindowPos(window_, HWND_TOP, r.left, r.top, r.right - r.left, r.bottom - r.top,
                           SWP_FRAMECHANGED);
        } else {
            const RECT& r = restoreBounds_;
            ::SetWindowPos(window_, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                           SWP_NOZORDER | SWP_FRAMECHANGED);
        }
        fullScreen_ = on;
    }
    QCoro::Task<bool> isMaximized() override { co_return ::IsZoomed(window_) != FALSE; }
    QCoro::Task<> maximize(bool) override {
        ::ShowWindow(window_, SW_MAXIMIZE);
        co_return;
    }
    QCoro::Task<> unmaximize() override {
        ::ShowWindow(window_, SW_RESTORE);
        co_return;
    }
    QCoro::Task<bool> isMinimized() override { co_return ::IsIconic(window_) != FALSE; }
    QCoro::Task<> restore() override {
        ::ShowWindow(window_, SW_RESTORE);
        co_return;
    }

    QCoro::Task<QSizeF> getSize() override { co_return (co_await getBounds()).size(); }
    QCoro::Task<> setSize(QSizeF size) override {
        ::SetWindowPos(window_, nullptr, 0, 0, physical(size.width()), physical(size.height()),
                       SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        co_return;
    }
    QCoro::Task<QRectF> getBounds() override {
        RECT r{};
        ::GetWindowRect(window_, &r);
        const double s = scale();
        co_return QRectF(r.left / s, r.top / s, (r.right - r.left) / s, (r.bottom - r.top) / s);
    }
    QCoro::Task<> setBounds(QRectF bounds) override {
        ::SetWindowPos(window_, nullptr, physical(bounds.x()), physical(bounds.y()), physical(bounds.width()),
                       physical(bounds.height()), SWP_NOZORDER | SWP_NOACTIVATE);
        co_return;
    }
    QCoro::Task<> setPosition(QPointF topLeft) override {
        if (!std::isfinite(topLeft.x()) || !std::isfinite(topLeft.y())) co_return;
        ::SetWindowPos(window_, nullptr, physical(topLeft.x()), physical(topLeft.y()), 0, 0,
                       SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    QCoro::Task<> setMinimumSize(QSizeF size) override {
        frame_.setMinimumSize(physical(size.width()), physical(size.height()));
        co_return;
    }
    QCoro::Task<> setMaximumSize(QSizeF size) override {
        frame_.setMaximumSize(physical(size.width()), physical(size.height()));
        co_return;
    }

    // The view paints the window; a transparent background is the view's own.
    QCoro::Task<> setBackgroundColor(QColor) override { co_return; }
    QCoro::Task<> setSkipTaskbar(bool skip) override {
        frame_.setSkipTaskbar(skip);
        co_return;
    }
    QCoro::Task<> setTitle(QString title) override {
        ::SetWindowTextW(window_, reinterpret_cast<const wchar_t*>(title.utf16()));
        co_return;
    }
    QCoro::Task<> setTitleBarStyle(TitleBarStyle style, bool) override {
        frame_.setTitleBarHidden(style == TitleBarStyle::hidden);
        co_return;
    }
    QCoro::Task<> setAsFrameless() override {
        frame_.setFrameless();
        co_return;
    }

    QCoro::Task<> show() override {
        if (::IsIconic(window_)) ::ShowWindow(window_, SW_RESTORE);
        ::ShowWindow(window_, SW_SHOW);
        ::SetForegroundWindow(window_);
        co_return;
    }
    QCoro::Task<> hide() override {
        ::ShowWindow(window_, SW_HIDE);
        co_return;
    }
    QCoro::Task<> focus() override {
        ::SetForegroundWindow(window_);
        co_return;
    }
    QCoro::Task<bool> isVisible() override { co_return ::IsWindowVisible(window_) != FALSE; }
    QCoro::Task<bool> isFocused() override { co_return ::GetForegroundWindow() == window_; }

    QCoro::Task<> startDragging() override {
        if (!fullScreen_) frame_.startDragging();
        co_return;
    }
    QCoro::Task<> startResizing(ResizeEdge edge) override {
        if (!fullScreen_) frame_.startResizing(toFrameEdge(edge));
        co_return;
    }

    void addListener(WindowListener* listener) override {
        if (std::find(listeners_.begin(), listeners_.end(), listener) == listeners_.end())
            listeners_.push_back(listener);
    }
    void removeListener(WindowListener* listener) override { std::erase(listeners_, listener); }

  private:
    static bool delegate(void*, unsigned message, uintptr_t wparam, intptr_t lparam, void* self,
                         intptr_t* result) {
        LRESULT answer = 0;
        if (!static_cast<Win32WindowManager*>(self)->frame_.handleMessage(message, wparam, lparam, &answer))
            return false;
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
    double scale() const { return ::GetDpiForWindow(window_) / 96.0; }
    int physical(double logical) const { return static_cast<int>(std::lround(logical * scale())); }

    HWND window_;
    win::WindowFrame frame_;
    std::vector<WindowListener*> listeners_;
    bool fullScreen_ = false;
    RECT restoreBounds_{};
};

} // namespace
} // namespace pickora::plugins

void registerWindowManagerPlugin(PickoraPluginRegistrarRef registrar) {
    using namespace pickora;
    plugins::publishService<WindowManager>(
        registrar, kWindowManagerService,
        std::make_shared<plugins::Win32WindowManager>(registrar, plugins::topLevelWindow(registrar)));
}
