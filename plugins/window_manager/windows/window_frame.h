#pragma once

#include <windows.h>

#include <functional>
#include <string_view>

namespace pickora::win {

// Edges and corners from which the mouse resizes the window.
enum class FrameEdge { top, bottom, left, right, topLeft, topRight, bottomLeft, bottomRight };

// The hit-test code (HTLEFT, HTTOPRIGHT, ...) that makes the system resize from that edge.
int hitTestCode(FrameEdge edge);

// What the window manager does to the top-level window that only Windows needs: its task-bar
// button, its frame (hidden title bar, frameless), size limits, moving and resizing by the mouse,
// and its events by name ("show", "hide", "focus", "blur", "resize", "resized", "move", "moved",
// "minimize", "restore", "maximize", "unmaximize", "close"). handleMessage sees the window's
// messages before the runner's own handling.
class WindowFrame {
  public:
    using EventSink = std::function<void(std::string_view name)>;

    WindowFrame(HWND window, EventSink onEvent);

    // Removes or restores the task-bar button (through the shell's task-bar list; COM must be
    // initialised on this thread). False when the shell refused.
    bool setSkipTaskbar(bool skip);
    // The client area takes the title bar's place; the resize frame stays.
    void setTitleBarHidden(bool hidden);
    // The client area covers the whole window.
    void setFrameless();
    // In physical pixels; 0 lifts the limit.
    void setMinimumSize(int width, int height);
    void setMaximumSize(int width, int height);
    // Hand the current mouse drag (left button down) to the system's move or resize loop; they
    // return when the button is released.
    void startDragging();
    void startResizing(FrameEdge edge);

    // True when the message is answered here (in `result`); event messages are only watched.
    bool handleMessage(UINT message, WPARAM wparam, LPARAM lparam, LRESULT* result);

  private:
    void report(std::string_view name) const;
    void applyFrameChange() const;
    void fitSizeLimits() const;
    void sendMouseDown(int hitTest) const;

    HWND window_;
    EventSink onEvent_;
    bool titleBarHidden_ = false;
    bool frameless_ = false;
    bool maximized_ = false;
    bool minimized_ = false;
    bool moving_ = false;
    bool sizing_ = false;
    SIZE minimum_{0, 0};
    SIZE maximum_{0, 0};
};

} // namespace pickora::win
