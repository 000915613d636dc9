#include "host_window.h"

#include "plugin_registrant.h"

#include <QLoggingCategory>

#include <utility>

namespace {

Q_LOGGING_CATEGORY(lcRunner, "pickora.runner")

} // namespace

HostWindow::HostWindow(EngineProject project) : project_(std::move(project)) {}

HostWindow::~HostWindow() {
    destroyWindow();
}

bool HostWindow::onCreate() {
    if (!NativeWindow::onCreate()) return false;

    std::vector<const char*> argv;
    for (const auto& a : project_.arguments)
        argv.push_back(a.c_str());
    const PickoraEngineProject project{project_.assetsPath.c_str(), project_.appLibraryPath.c_str(),
                                       int(argv.size()), argv.data()};
    const QSize client = size();
    PickoraEngineRef engine = PickoraEngineCreate(&project);
    controller_ = engine ? PickoraViewControllerCreate(client.width(), client.height(), engine) : nullptr;
    if (!controller_) {
        qCCritical(lcRunner) << "Failed to create view controller.";
        return false;
    }
    engine = PickoraViewControllerGetEngine(controller_);
    registerPlugins(engine);
    attachContent(
        static_cast<QWidget*>(PickoraViewGetNativeWindow(PickoraViewControllerGetView(controller_))));
    PickoraEngineSetNextFrameCallback(
        engine,
        [](void* data) {
            auto* window = static_cast<HostWindow*>(data);
            window->showWithToken(std::exchange(window->startToken_, {}));
        },
        this);
    // A frame is made pending, so the callback runs even if the first frame came before it.
    PickoraViewControllerForceRedraw(controller_);
    return true;
}

void HostWindow::bringForward(const QByteArray& activationToken) {
    if (controller_) pluginsBeforeShow(PickoraViewControllerGetEngine(controller_));
    showWithToken(activationToken);
}

void HostWindow::showWithToken(const QByteArray& token) {
    pluginsSetActivationToken(token.constData());
    showWindow();
}

void HostWindow::onDestroy() {
    if (controller_) {
        PickoraViewControllerDestroy(controller_);
        controller_ = nullptr;
    }
    NativeWindow::onDestroy();
}
