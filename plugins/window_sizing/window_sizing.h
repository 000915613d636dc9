#pragma once

namespace pickora {

inline constexpr char kWindowSizingService[] = "window_sizing";

// Size limits of the top-level window, in logical pixels. Requests are fire-and-forget.
class WindowSizing {
  public:
    virtual ~WindowSizing() = default;
    virtual void setMinimumSize(double width, double height) = 0;
    virtual void setMaximumSize(double width, double height) = 0;
};

} // namespace pickora
