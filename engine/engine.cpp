#include "engine_api.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QImage>
#include <QLibrary>
#include <QLoggingCategory>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>

#include <cstdlib>

using pickora::engine::AppContext;
using pickora::engine::MessageChannel;
using pickora::engine::ServiceDirectory;

namespace {

Q_LOGGING_CATEGORY(lcEngine, "pickora.engine")

// The engine's view: it holds the app's root and draws frames. A frame is drawn once the app has
// put its root in; while the view is hidden it is drawn off screen, so that the runner can show
// the window after the first frame exists, as it does on every start.
class EngineView : public QWidget {
  public:
    explicit EngineView(PickoraEngineState* engine) : engine_(engine) {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
#if defined(_WIN32)
        // On Windows the view is a child window, which cannot be see-through: what the app leaves
        // transparent shows black, as it would over a dark desktop, rather than the style's grey.
        QPalette background = palette();
        background.setColor(QPalette::Window, Qt::black);
        setPalette(background);
        setAutoFillBackground(true);
#else
        setAttribute(Qt::WA_TranslucentBackground);
#endif
    }

    void setRoot(QWidget* root) {
        layout()->addWidget(root);
        attached_ = true;
        requestFrame();
    }

    void requestFrame() {
        if (!attached_) return; // the first frame waits for the app's root
        if (onScreen()) {
            update();
            return;
        }
        QTimer::singleShot(0, this, [this] {
            if (onScreen()) return update();
            QImage frame(size().expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
            frame.fill(Qt::transparent);
            render(&frame);
            frameDrawn();
        });
    }

  protected:
    void paintEvent(QPaintEvent* event) override {
        QWidget::paintEvent(event);
        if (attached_) QTimer::singleShot(0, this, [this] { frameDrawn(); });
    }

  private:
    // Whether a paint would reach the screen. A child of the runner's hidden window is visible to
    // the toolkit but never exposed, so it is drawn off screen like a hidden view.
    bool onScreen() const {
        if (!isVisible()) return false;
        const QWindow* handle = window()->windowHandle();
        return !handle || handle->isExposed();
    }
    void frameDrawn();
    PickoraEngineState* engine_;
    bool attached_ = false;
};

} // namespace

struct PickoraPluginRegistrarState {
    PickoraEngineState* engine;
    std::string name;
};

struct PickoraEngineState {
    QString assetsPath, appLibraryPath;
    QStringList arguments;
    ServiceDirectory services;
    std::map<std::string, std::unique_ptr<PickoraPluginRegistrarState>> registrars;
    std::map<QString, std::unique_ptr<MessageChannel>> channels;
    PickoraVoidCallback nextFrame = nullptr;
    void* nextFrameData = nullptr;
    QPointer<EngineView> view;
    AppContext context;
    std::vector<std::pair<PickoraWindowProcDelegate, void*>> windowProcDelegates;

    MessageChannel* channel(const QString& name) {
        auto& slot = channels[name];
        if (!slot) slot = std::make_unique<MessageChannel>(name);
        return slot.get();
    }
};

struct PickoraViewControllerState {
    PickoraEngineState* engine = nullptr;
    std::unique_ptr<EngineView> view;
    ~PickoraViewControllerState() {
        view.reset();
        destroyEngine(engine);
    }
    static void destroyEngine(PickoraEngineState* engine);
};

void EngineView::frameDrawn() {
    if (!engine_->nextFrame) return;
    const auto callback = engine_->nextFrame;
    void* data = engine_->nextFrameData;
    engine_->nextFrame = nullptr, engine_->nextFrameData = nullptr;
    callback(data);
}

namespace {

// The application object the engine made (none when the runner has its own), the engines that
// need it and whether the engine's loop runs. It goes once no engine is left, but never from
// inside its own loop: its event dispatcher goes with it, and the loop would spin on without one
// (the window's WM_DESTROY releases the last engine while the loop dispatches it).
struct {
    bool made = false;
    int engines = 0;
    bool looping = false;
} gApplication;

void releaseApplication() {
    if (!gApplication.made || gApplication.engines > 0 || gApplication.looping) return;
    gApplication.made = false;
    delete QCoreApplication::instance();
}

} // namespace

void PickoraViewControllerState::destroyEngine(PickoraEngineState* engine) {
    if (!engine) return;
    delete engine;
    --gApplication.engines;
    // Nothing is left to run: the loop ends with 0 and the application goes after it. Ended here,
    // not left to the runner's quit message: the toolkit makes that a quit request, which an open
    // window may refuse.
    if (gApplication.engines == 0 && gApplication.looping) QCoreApplication::exit(EXIT_SUCCESS);
    releaseApplication();
}

namespace {

// Bundle paths are relative to the program's folder, so the program runs from any directory.
QString bundlePath(const char* path) {
    const QString p = QString::fromUtf8(path ? path : "");
    return QDir::isAbsolutePath(p) ? p : QDir(QCoreApplication::applicationDirPath()).filePath(p);
}

// Makes the application object when the runner has none; answers whether it made it. The toolkit
// sees only the program's name: every argument is the app's, and the toolkit would take its own
// options (-style, -platform, ...) out of the list and act on them.
bool makeApplication() {
    if (QCoreApplication::instance()) return false;
    static int argc = 1;
    static char name[] = "pickora";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);
    // The app's colours and focus rings are drawn for the toolkit's own style, which honours them;
    // the native Windows style paints fields and buttons in the system's colours instead.
    QApplication::setStyle(QStringLiteral("fusion"));
    // Hiding the window must not end the program; only the runner's window closing does.
    QApplication::setQuitOnLastWindowClosed(false);
    return true;
}

} // namespace

extern "C" {

PickoraEngineRef PickoraEngineCreate(const PickoraEngineProject* project) {
    if (!project || !project->app_library_path) return nullptr;
    if (makeApplication()) gApplication.made = true;
    auto* engine = new PickoraEngineState;
    ++gApplication.engines;
    engine->assetsPath = bundlePath(project->assets_path);
    engine->appLibraryPath = bundlePath(project->app_library_path);
    for (int i = 0; i < project->entry_argc; ++i)
        engine->arguments << QString::fromUtf8(project->entry_argv[i]);
    return engine;
}

bool PickoraEngineDestroy(PickoraEngineRef engine) {
    PickoraViewControllerState::destroyEngine(engine);
    return true;
}

int PickoraEngineRunMessageLoop(void) {
    if (!QCoreApplication::instance()) return EXIT_FAILURE;
    gApplication.looping = true;
    const int status = QCoreApplication::exec();
    gApplication.looping = false;
    releaseApplication();
    return status;
}

PickoraPluginRegistrarRef PickoraEngineGetPluginRegistrar(PickoraEngineRef engine, const char* plugin_name) {
    auto& slot = engine->registrars[plugin_name ? plugin_name : ""];
    if (!slot) slot.reset(new PickoraPluginRegistrarState{engine, plugin_name ? plugin_name : ""});
    return slot.get();
}

void PickoraEngineSetNextFrameCallback(PickoraEngineRef engine, PickoraVoidCallback callback,
                                       void* user_data) {
    engine->nextFrame = callback;
    engine->nextFrameData = user_data;
}

void PickoraEngineReloadSystemFonts(PickoraEngineRef engine) {
    // Qt reads fontconfig on demand; re-applying the font makes widgets lay out with new fonts.
    QGuiApplication::setFont(QGuiApplication::font());
    if (engine->view) engine->view->update();
}

PickoraViewControllerRef PickoraViewControllerCreate(int width, int height, PickoraEngineRef engine) {
    if (!engine) return nullptr;
    // The app's code runs until the process ends, so its library is never unloaded.
    static std::vector<std::unique_ptr<QLibrary>> loaded;
    auto* library = loaded.emplace_back(std::make_unique<QLibrary>(engine->appLibraryPath)).get();
    const auto entry = reinterpret_cast<pickora::engine::AppEntry>(
        library->load() ? library->resolve(pickora::engine::kAppEntrySymbol) : nullptr);
    if (!entry) {
        qCCritical(lcEngine).noquote()
            << "Cannot load the app library" << engine->appLibraryPath << ":" << library->errorString();
        loaded.pop_back();
        PickoraViewControllerState::destroyEngine(engine);
        return nullptr;
    }
    auto* controller = new PickoraViewControllerState;
    controller->engine = engine;
    controller->view = std::make_unique<EngineView>(engine);
    controller->view->resize(width, height);
    engine->view = controller->view.get();

    AppContext& context = engine->context;
    context.view = controller->view.get();
    context.services = &engine->services;
    context.arguments = engine->arguments;
    context.assetsPath = engine->assetsPath;
    context.channel = [engine](const QString& name) { return engine->channel(name); };
    context.runApp = [engine](QWidget* root) {
        if (engine->view) engine->view->setRoot(root);
    };
    context.exit = [](int status) { QCoreApplication::exit(status); };
    // The entry runs from the event loop, after the runner has registered the plug-ins.
    QTimer::singleShot(0, controller->view.get(), [entry, &context] { entry(&context); });
    return controller;
}

void PickoraViewControllerDestroy(PickoraViewControllerRef controller) {
    delete controller;
}

PickoraEngineRef PickoraViewControllerGetEngine(PickoraViewControllerRef controller) {
    return controller->engine;
}

PickoraViewRef PickoraViewControllerGetView(PickoraViewControllerRef controller) {
    return reinterpret_cast<PickoraViewRef>(controller->view.get());
}

void PickoraViewControllerForceRedraw(PickoraViewControllerRef controller) {
    controller->view->requestFrame();
}

bool PickoraViewControllerHandleTopLevelWindowProc(PickoraViewControllerRef controller, void* window,
                                                   unsigned message, uintptr_t wparam, intptr_t lparam,
                                                   intptr_t* result) {
    // A copy: a delegate may remove itself while it handles the message.
    const auto delegates = controller->engine->windowProcDelegates;
    for (const auto& [delegate, userData] : delegates)
        if (delegate(window, message, wparam, lparam, userData, result)) return true;
    return false;
}

void* PickoraViewGetNativeWindow(PickoraViewRef view) {
#if defined(_WIN32)
    return reinterpret_cast<void*>(reinterpret_cast<EngineView*>(view)->winId());
#else
    return view;
#endif
}

void PickoraViewSetParentWindow(PickoraViewRef view, void* parent) {
#if defined(_WIN32)
    // A foreign window as the parent: the toolkit then treats the view as a child window, mapping
    // its coordinates through the runner's window and giving it the focus the runner passes on.
    auto* widget = reinterpret_cast<EngineView*>(view);
    QWindow* host = QWindow::fromWinId(reinterpret_cast<WId>(parent));
    widget->winId();
    widget->windowHandle()->setParent(host);
    widget->show();
#else
    (void)view, (void)parent; // the Linux runner's window holds the view as a widget
#endif
}

unsigned PickoraDesktopGetDpiForMonitor(void*) {
    return 96;
} // Qt scales by itself

// The engine writes through the runner's C streams here: flushing is all there is to do.
void PickoraEngineResyncOutputStreams(void) {
    std::fflush(stdout);
    std::fflush(stderr);
}

void PickoraPluginRegistrarRegisterTopLevelWindowProcDelegate(PickoraPluginRegistrarRef registrar,
                                                              PickoraWindowProcDelegate delegate,
                                                              void* user_data) {
    auto& delegates = registrar->engine->windowProcDelegates;
    for (auto& entry : delegates)
        if (entry.first == delegate) {
            entry.second = user_data;
            return;
        }
    delegates.emplace_back(delegate, user_data);
}

void PickoraPluginRegistrarUnregisterTopLevelWindowProcDelegate(PickoraPluginRegistrarRef registrar,
                                                                PickoraWindowProcDelegate delegate) {
    std::erase_if(registrar->engine->windowProcDelegates,
                  [delegate](const auto& entry) { return entry.first == delegate; });
}

} // extern "C"

namespace pickora::engine {

QWidget* registrarView(PickoraPluginRegistrarRef registrar) {
    return registrar->engine->view;
}

ServiceDirectory& registrarServices(PickoraPluginRegistrarRef registrar) {
    return registrar->engine->services;
}

MessageChannel* registrarChannel(PickoraPluginRegistrarRef registrar, const QString& name) {
    return registrar->engine->channel(name);
}

} // namespace pickora::engine
