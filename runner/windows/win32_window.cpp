#include "win32_window.h"

#include "engine.h"
#include "resource.h"

#include <dwmapi.h>

namespace {

// Immersive dark mode; older SDK headers lack the name.
constexpr DWORD kDwmUseImmersiveDarkMode = 20;
constexpr wchar_t kThemeKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";
constexpr wchar_t kLightThemeValue[] = L"AppsUseLightTheme";

int gLivingWindows = 0;
bool gClassRegistered = false;
Win32Window::DwmAttributeSetter gSetDwmAttribute = &::DwmSetWindowAttribute;

// Per-monitor non-client scaling exists from Windows 10 1607; older systems go without it.
void enableFullDpiSupportIfAvailable(HWND window) {
    HMODULE user32 = ::LoadLibraryA("User32.dll");
    if (!user32) return;
    using EnableNonClientDpiScaling = BOOL(WINAPI*)(HWND);
    if (auto enable = reinterpret_cast<EnableNonClientDpiScaling>(
            reinterpret_cast<void*>(::GetProcAddress(user32, "EnableNonClientDpiScaling"))))
        enable(window);
    ::FreeLibrary(user32);
}

const wchar_t* windowClass(WNDPROC procedure) {
    if (!gClassRegistered) {
        WNDCLASSW wc{};
        wc.style = CS_HREDRAW | CS_VREDRAW;
        wc.lpfnWndProc = procedure;
        wc.hInstance = ::GetModuleHandleW(nullptr);
        wc.hIcon = ::LoadIconW(wc.hInstance, MAKEINTRESOURCEW(IDI_APP_ICON));
        wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
        wc.lpszClassName = RUNNER_WINDOW_CLASS;
        gClassRegistered = ::RegisterClassW(&wc) != 0;
    }
    return RUNNER_WINDOW_CLASS;
}

// Fails while a window of the class still exists (the last one being destroyed); the caller
// tries again once it is gone.
void unregisterWindowClass() {
    if (gClassRegistered && ::UnregisterClassW(RUNNER_WINDOW_CLASS, ::GetModuleHandleW(nullptr)))
        gClassRegistered = false;
}

} // namespace

int scaleToDpi(unsigned int source, double scale) {
    return static_cast<int>(source * scale);
}

Win32Window::Win32Window() {
    ++gLivingWindows;
}

Win32Window::~Win32Window() {
    --gLivingWindows;
    destroy();
}

void Win32Window::setDwmAttributeSetter(DwmAttributeSetter setter) {
    gSetDwmAttribute = setter ? setter : &::DwmSetWindowAttribute;
}

bool Win32Window::create(const std::wstring& title, const Point& origin, const Size& size) {
    destroy();
    const wchar_t* className = windowClass(windowProc);

    const POINT target{static_cast<LONG>(origin.x), static_cast<LONG>(origin.y)};
    HMONITOR monitor = ::MonitorFromPoint(target, MONITOR_DEFAULTTONEAREST);
    const double scale = PickoraDesktopGetDpiForMonitor(monitor) / 96.0;

    HWND window =
        ::CreateWindowW(className, title.c_str(), WS_OVERLAPPEDWINDOW, scaleToDpi(origin.x, scale),
                        scaleToDpi(origin.y, scale), scaleToDpi(size.width, scale),
                        scaleToDpi(size.height, scale), nullptr, nullptr, ::GetModuleHandleW(nullptr), this);
    if (!window) return false;
    updateTheme(window);
    return onCreate();
}

bool Win32Window::show() {
    return ::ShowWindow(window_, SW_SHOWNORMAL);
}

void Win32Window::destroy() {
    onDestroy();
    if (window_) {
        ::DestroyWindow(window_);
        window_ = nullptr;
    }
    if (gLivingWindows == 0) unregisterWindowClass();
}

void Win32Window::attachContent(HWND content) {
    child_ = content;
    ::SetParent(content, window_);
    const RECT frame = getClientArea();
    ::MoveWindow(content, frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top, TRUE);
    ::SetFocus(child_);
}

void Win32Window::quitWhenDestroyed(bool quitWhenDestroyed) {
    quitOnClose_ = quitWhenDestroyed;
}

RECT Win32Window::getClientArea() const {
    RECT frame{};
    ::GetClientRect(window_, &frame);
    return frame;
}

bool Win32Window::onCreate() {
    return true;
}

void Win32Window::onDestroy() {}

Win32Window* Win32Window::fromHandle(HWND window) noexcept {
    return reinterpret_cast<Win32Window*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
}

LRESULT CALLBACK Win32Window::windowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept {
    if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTW*>(lparam);
        ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
        enableFullDpiSupportIfAvailable(window);
        static_cast<Win32Window*>(create->lpCreateParams)->window_ = window;
    } else if (Win32Window* that = fromHandle(window)) {
        const LRESULT result = that->handleMessage(window, message, wparam, lparam);
        // The last message a window gets: nothing may reach the object through it afterwards.
        if (message == WM_NCDESTROY) ::SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        return result;
    }
    return ::DefWindowProcW(window, message, wparam, lparam);
}

LRESULT Win32Window::handleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept {
    switch (message) {
    case WM_DESTROY:
        window_ = nullptr;
        destroy();
        if (quitOnClose_) ::PostQuitMessage(0);
        return 0;
    case WM_ENDSESSION:
        // The session ends once every program has answered: the window goes now, the way a close
        // takes it, so that what the view holds is released and the loop ends before that.
        if (wparam) ::DestroyWindow(window);
        return 0;
    case WM_DPICHANGED: {
        const auto* suggested = reinterpret_cast<const RECT*>(lparam);
        ::SetWindowPos(window, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                       suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
        return 0;
    }
    case WM_SIZE:
        if (child_) {
            const RECT frame = getClientArea();
            ::MoveWindow(child_, frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top,
                         TRUE);
        }
        return 0;
    case WM_ACTIVATE:
        if (child_) ::SetFocus(child_);
        return 0;
    case WM_DWMCOLORIZATIONCOLORCHANGED:
        updateTheme(window);
        return 0;
    }
    return ::DefWindowProcW(window, message, wparam, lparam);
}

void Win32Window::updateTheme(HWND window) {
    DWORD light = 0;
    DWORD size = sizeof(light);
    if (::RegGetValueW(HKEY_CURRENT_USER, kThemeKey, kLightThemeValue, RRF_RT_REG_DWORD, nullptr, &light,
                       &size) != ERROR_SUCCESS)
        return;
    const BOOL dark = light == 0;
    gSetDwmAttribute(window, kDwmUseImmersiveDarkMode, &dark, sizeof(dark));
}
