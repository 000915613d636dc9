#include "window_frame.h"

#include <shobjidl.h>

#include <algorithm>

namespace pickora::win {

int hitTestCode(FrameEdge edge) {
    switch (edge) {
    case FrameEdge::top:
        return HTTOP;
    case FrameEdge::bottom:
        return HTBOTTOM;
    case FrameEdge::left:
        return HTLEFT;
    case FrameEdge::right:
        return HTRIGHT;
    case FrameEdge::topLeft:
        return HTTOPLEFT;
    case FrameEdge::topRight:
        return HTTOPRIGHT;
    case FrameEdge::bottomLeft:
        return HTBOTTOMLEFT;
    case FrameEdge::bottomRight:
        return HTBOTTOMRIGHT;
    }
    return HTNOWHERE;
}

WindowFrame::WindowFrame(HWND window, EventSink onEvent) : window_(window), onEvent_(std::move(onEvent)) {
    maximized_ = ::IsZoomed(window_);
    minimized_ = ::IsIconic(window_);
}

void WindowFrame::report(std::string_view name) const {
    if (onEvent_) onEvent_(name);
}

bool WindowFrame::setSkipTaskbar(bool skip) {
    ITaskbarList* taskbar = nullptr;
    if (FAILED(::CoCreateInstance(CLSID_TaskbarList, nullptr, CLSCTX_INPROC_SERVER, IID_ITaskbarList,
                                  reinterpret_cast<void**>(&taskbar))))
        return false;
    const bool done = SUCCEEDED(taskbar->HrInit()) &&
                      SUCCEEDED(skip ? taskbar->DeleteTab(window_) : taskbar->AddTab(window_));
    taskbar->Release();
    return done;
}

void WindowFrame::applyFrameChange() const {
    ::SetWindowPos(window_, nullptr, 0, 0, 0, 0,
                   SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE |
                       SWP_NOOWNERZORDER);
}

void WindowFrame::setTitleBarHidden(bool hidden) {
    titleBarHidden_ = hidden;
    applyFrameChange();
}

void WindowFrame::setFrameless() {
    frameless_ = true;
    applyFrameChange();
}

void WindowFrame::setMinimumSize(int width, int height) {
    minimum_ = {width, height};
    fitSizeLimits();
}

void WindowFrame::setMaximumSize(int width, int height) {
    maximum_ = {width, height};
    fitSizeLimits();
}

// The system applies the limits only when the user sizes the window; a window already outside
// them is brought inside at once (its top-left corner kept), as the toolkit does for its windows.
void WindowFrame::fitSizeLimits() const {
    RECT rect{};
    if (::IsZoomed(window_) || ::IsIconic(window_) || !::GetWindowRect(window_, &rect)) return;
    const LONG width = rect.right - rect.left, height = rect.bottom - rect.top;
    LONG fitWidth = width, fitHeight = height;
    if (maximum_.cx) fitWidth = std::min(fitWidth, maximum_.cx);
    if (maximum_.cy) fitHeight = std::min(fitHeight, maximum_.cy);
    if (minimum_.cx) fitWidth = std::max(fitWidth, minimum_.cx);
    if (minimum_.cy) fitHeight = std::max(fitHeight, minimum_.cy);
    if (fitWidth != width || fitHeight != height)
        ::SetWindowPos(window_, nullptr, 0, 0, fitWidth, fitHeight,
                       SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void WindowFrame::sendMouseDown(int hitTest) const {
    POINT cursor{};
    ::GetCursorPos(&cursor);
    // The view holds the mouse capture from the press; the system's loop needs it.
    ::ReleaseCapture();
    ::SendMessageW(window_, WM_NCLBUTTONDOWN, static_cast<WPARAM>(hitTest), MAKELPARAM(cursor.x, cursor.y));
}

void WindowFrame::startDragging() {
    sendMouseDown(HTCAPTION);
}

void WindowFrame::startResizing(FrameEdge edge) {
    sendMouseDown(hitTestCode(edge));
}

bool WindowFrame::handleMessage(UINT message, WPARAM wparam, LPARAM lparam, LRESULT* result) {
    switch (message) {
    case WM_NCCALCSIZE:
        if (!wparam || !(frameless_ || titleBarHidden_)) return false;
        if (!frameless_) {
            auto* params = reinterpret_cast<NCCALCSIZE_PARAMS*>(lparam);
            const LONG top = params->rgrc[0].top;
            ::DefWindowProcW(window_, message, wparam, lparam);
            // A maximised window reaches past the screen by its frame; keep the content on screen.
            const int frame = ::IsZoomed(window_)
                                  ? ::GetSystemMetrics(SM_CYFRAME) + ::GetSystemMetrics(SM_CXPADDEDBORDER)
                                  : 0;
            params->rgrc[0].top = top + frame;
        }
        *result = 0;
        return true;
    case WM_GETMINMAXINFO: {
        if (!minimum_.cx && !minimum_.cy && !maximum_.cx && !maximum_.cy) return false;
        auto* info = reinterpret_cast<MINMAXINFO*>(lparam);
        if (minimum_.cx) info->ptMinTrackSize.x = minimum_.cx;
        if (minimum_.cy) info->ptMinTrackSize.y = minimum_.cy;
        if (maximum_.cx) info->ptMaxTrackSize.x = maximum_.cx;
        if (maximum_.cy) info->ptMaxTrackSize.y = maximum_.cy;
        *result = 0;
        return true;
    }
    case WM_SHOWWINDOW:
        report(wparam ? "show" : "hide");
        return false;
    case WM_ACTIVATE:
        report(LOWORD(wparam) == WA_INACTIVE ? "blur" : "focus");
        return false;
    case WM_SIZE:
        if (wparam == SIZE_MINIMIZED) {
            minimized_ = true;
            report("minimize");
        } else if (wparam == SIZE_MAXIMIZED) {
            minimized_ = false;
            maximized_ = true;
            report("maximize");
        } else if (wparam == SIZE_RESTORED) {
            if (maximized_) {
                maximized_ = false;
                report("unmaximize");
            } else if (minimized_) {
                minimized_ = false;
                report("restore");
            } else {
                report("resize");
            }
        }
        return false;
    case WM_ENTERSIZEMOVE:
        moving_ = sizing_ = false;
        return false;
    case WM_MOVING:
        moving_ = true;
        return false;
    case WM_SIZING:
        sizing_ = true;
        return false;
    case WM_MOVE:
        report("move");
        return false;
    case WM_EXITSIZEMOVE:
        if (moving_) report("moved");
        if (sizing_) report("resized");
        moving_ = sizing_ = false;
        return false;
    case WM_CLOSE:
        report("close");
        return false;
    }
    return false;
}

} // namespace pickora::win
