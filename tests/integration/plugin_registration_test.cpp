#include "engine_api.h"
#include "link_opener/link_opener.h"
#include "native_extensions/native_extensions.h"
#include "platform_services/platform_services.h"
#include "plugin_registrant.h"
#include "screen_geometry/screen_geometry.h"
#include "support/coro.h"
#include "support/env_override.h"
#include "system_theme/system_theme.h"
#include "window_manager/window_manager.h"
#include "window_sizing/window_sizing.h"

#include <QLibrary>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

using namespace pickora;
using pickora::testing::await;

namespace {

struct ControllerDeleter {
    void operator()(PickoraViewControllerState* controller) const {
        PickoraViewControllerDestroy(controller);
    }
};

} // namespace

// The runner's sequence with the real engine: create the view, register the seven plug-ins in
// order, put the view into the host window; the app then finds every service by its name, as the
// interface it asked for.
TEST(PluginRegistrationTest, AppFindsEveryServiceThroughTheEngine) {
    QTemporaryDir data;
    EnvOverride dataHome("XDG_DATA_HOME", data.path().toUtf8());
    const QByteArray appLibrary = PICKORA_STUB_APP;
    PickoraEngineProject project{};
    project.app_library_path = appLibrary.constData();

    QWidget host;
    host.resize(640, 400);
    std::unique_ptr<PickoraViewControllerState, ControllerDeleter> controller(
        PickoraViewControllerCreate(640, 400, PickoraEngineCreate(&project)));
    ASSERT_TRUE(controller);
    PickoraEngineRef engine = PickoraViewControllerGetEngine(controller.get());
    registerPlugins(engine);
    auto* view =
        static_cast<QWidget*>(PickoraViewGetNativeWindow(PickoraViewControllerGetView(controller.get())));
    (new QVBoxLayout(&host))->addWidget(view);

    QLibrary stub(QString::fromUtf8(appLibrary));
    ASSERT_TRUE(stub.load()) << stub.errorString().toStdString();
    auto** context = reinterpret_cast<engine::AppContext**>(stub.resolve("pickora_stub_context"));
    ASSERT_TRUE(context);
    ASSERT_TRUE(QTest::qWaitFor([&] { return *context != nullptr; }));
    const engine::ServiceDirectory& services = *(*context)->services;

    for (const char* name :
         {kPackageInfoService, kAppSupportService, kStartAtLoginService, kStoreEngineService,
          kScreenGeometryService, kClipboardService, kKeyboardStateService, kSystemThemeService,
          kLinkOpenerService, kWindowManagerService, kWindowSizingService, kPickTyperService})
        EXPECT_TRUE(services.contains(name)) << name;

    // Each pointer is usable as its interface (the window manager's object is also a QObject).
    auto* windows = services.get<WindowManager>(kWindowManagerService);
    ASSERT_TRUE(windows);
    // Asked for as another interface, a service is refused, not reinterpreted.
    EXPECT_THROW(services.get<Clipboard>(kWindowManagerService),
                 engine::ServiceDirectory::ServiceTypeMismatch);
    EXPECT_EQ(await(windows->getSize()), QSizeF(640, 400));
    await(windows->show());
    EXPECT_TRUE(host.isVisible());
    services.get<WindowSizing>(kWindowSizingService)->setMaximumSize(500, 300);
    EXPECT_EQ(host.size(), QSize(500, 300));
    EXPECT_EQ(await(services.get<PackageInfoSource>(kPackageInfoService)->packageInfo()).appName,
              QStringLiteral("pickora"));
    EXPECT_EQ(await(services.get<AppSupport>(kAppSupportService)->directory()),
              data.path() + QStringLiteral("/pickora"));
    auto* stores = services.get<StoreEngine>(kStoreEngineService);
    await(await(stores->preferences())->put(QStringLiteral("k"), true));
    EXPECT_TRUE(QFile::exists(data.path() + QStringLiteral("/pickora/preferences.cbor")));
    EXPECT_FALSE(await(services.get<LinkOpener>(kLinkOpenerService)->open(QUrl(QStringLiteral("file:///")))));
    EXPECT_FALSE(await(services.get<ScreenGeometry>(kScreenGeometryService)->allDisplays()).isEmpty());
    services.get<KeyboardState>(kKeyboardStateService)->heldKeys();
    // Our own window is active: nothing is noted, so nothing is typed.
    auto* typer = services.get<PickTyper>(kPickTyperService);
    typer->rememberActiveWindow();
    EXPECT_FALSE(await(typer->typeText(QStringLiteral("x"))));
    await(services.get<SystemTheme>(kSystemThemeService)->accentColor());
    EXPECT_TRUE(await(services.get<Clipboard>(kClipboardService)->writeText(QStringLiteral("ok"))));
    controller.reset(); // the view goes with its controller, before the host window
}
