#pragma once

#include "engine.h"
#include "linux/native_window.h"

#include <QByteArray>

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
    // user was in; `activationToken` is the later start's desktop token, if it had one.
    void bringForward(const QByteArray& activationToken = {});
    // The desktop token this start was given, for the window's first showing.
    void setStartToken(QByteArray token) { startToken_ = std::move(token); }

  protected:
    bool onCreate() override;
    void onDestroy() override;

  private:
    void showWithToken(const QByteArray& token);

    EngineProject project_;
    QByteArray startToken_;
    PickoraViewControllerRef controller_ = nullptr;
};
