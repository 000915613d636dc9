#pragma once

#include <windows.h>

#include <string>

// The runner's window class; private to the runner, fixed so that tools can find its window.
inline constexpr wchar_t RUNNER_WINDOW_CLASS[] = L"PICKORA_RUNNER_WIN32_WINDOW";

// A top-level window scaled to its monitor's DPI, with a light or dark frame that follows the
// system's app theme, and one child content window that fills its client area. The system's close
// (WM_CLOSE, Alt+F4) and the end of the session destroy it alike.
class Win32Window {
  public:
    struct Point {
        unsigned int x, y;
    };
    struct Size {
        unsigned int width, height;
    };

    Win32Window();
    virtual ~Win32Window();

    // Creates the window hidden, at `origin` with `size` (both in logical pixels, scaled to the
    // DPI of the monitor nearest to `origin`). False when the window or its content could not be
    // created.
    bool create(const std::wstring& title, const Point& origin, const Size& size);
    // Shows the window normally and activates it; answers whether it was visible before.
    bool show();
    // Releases what the window holds and destroys it; the last object unregisters the class.
    void destroy();
    void attachContent(HWND content);
    // When set, the destruction of the window ends the thread's message loop.
    void quitWhenDestroyed(bool quitWhenDestroyed);
    HWND getHandle() const { return window_; }
    RECT getClientArea() const;

    // The one call into the desktop window manager, replaceable because Wine implements none of
    // its read-backs.
    using DwmAttributeSetter = HRESULT(WINAPI*)(HWND window, DWORD attribute, LPCVOID value, DWORD size);
    static void setDwmAttributeSetter(DwmAttributeSetter setter);

  protected:
    virtual LRESULT handleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept;
    virtual bool onCreate();
    virtual void onDestroy();

  private:
    static LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept;
    static Win32Window* fromHandle(HWND window) noexcept;
    static void updateTheme(HWND window);

    bool quitOnClose_ = false;
    HWND window_ = nullptr;
    HWND child_ = nullptr;
};

// A length in logical pixels at the given scale (DPI / 96), truncated toward zero.
int scaleToDpi(unsigned int source, double scale);
