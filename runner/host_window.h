#pragma once

#include "engine.h"
#include "linux/native_window.h"

#include <string>
#include <vector>

// The engine project as the runner builds it; owns the strings the C structure points at.
struct EngineProject {
    std::string assetsPath, appLibraryPath;
    std::vector<std::string> arguments;
};

// The top-level window that hosts the UI engine: creates the engine and its view, registers the
// plug-ins, embeds the view and shows the window once the first frame is drawn.
class HostWindow : public NativeWindow {
  public:
    explicit HostWindow(EngineProject project);
    ~HostWindow() override;

    // Shows the window at a later start's request, after the plug-ins have noted the window the
    // user was in.
    void bringForward();

  protected:
    bool onCreate() override;
    void onDestroy() override;

  private:
    EngineProject project_;
    PickoraViewControllerRef controller_ = nullptr;
};
