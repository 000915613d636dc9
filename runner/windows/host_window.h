#pragma once

#include "engine.h"
#include "win32_window.h"

#include <string>
#include <vector>

// The bundle as the runner describes it to the engine; owns the strings the C structure points at.
struct EngineProject {
    std::string assetsPath;
    std::string appLibraryPath;
    std::vector<std::string> arguments;
};

// The top-level window that hosts the UI engine: creates the engine and its view, registers the
// plug-ins, embeds the view and shows the window once the first frame is drawn.
class HostWindow : public Win32Window {
  public:
    explicit HostWindow(EngineProject project);
    ~HostWindow() override;
    // Shows the window in front, as the hot key does: a later start of the program asks for this.
    void bringForward();

  protected:
    bool onCreate() override;
    void onDestroy() override;
    LRESULT handleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept override;

  private:
    EngineProject project_;
    PickoraViewControllerRef controller_ = nullptr;
};
