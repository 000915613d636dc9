#include "native_extensions/native_extensions_plugin.h"

#include "common/publish_service.h"
#include "native_extensions/hot_key_manager.h"
#include "native_extensions/linux/portal_hot_key_manager.h"
#include "native_extensions/linux/wayland_pick_typer.h"
#include "native_extensions/linux/x11_hot_key_manager.h"
#include "native_extensions/linux/x11_keyboard_state.h"
#include "native_extensions/linux/x11_pick_typer.h"
#include "native_extensions/qt/qt_clipboard.h"

#include <QDBusConnection>
#include <QGuiApplication>

namespace {

// A Wayland program cannot grab keys: the desktop binds them through its portal. The environment
// variable PICKORA_HOT_KEY_SERVICE ("portal" or "x11") picks the service whatever the platform,
// for tests and for desktops whose portal serves X11 programs too.
bool usePortalHotKeys() {
    const QString chosen = qEnvironmentVariable("PICKORA_HOT_KEY_SERVICE");
    if (chosen == QLatin1String("portal")) return true;
    if (chosen == QLatin1String("x11")) return false;
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

} // namespace

void registerNativeExtensionsPlugin(PickoraPluginRegistrarRef registrar) {
    using namespace pickora;
    plugins::publishService<Clipboard>(registrar, kClipboardService,
                                       std::make_shared<plugins::QtClipboard>());
    plugins::publishService<KeyboardState>(registrar, kKeyboardStateService,
                                           std::make_shared<plugins::X11KeyboardState>());
    // On Wayland through the compositor's virtual keyboard, elsewhere through XTest.
    std::shared_ptr<PickTyper> typer;
    if (QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        typer = std::make_shared<plugins::WaylandPickTyper>();
    else
        typer = std::make_shared<plugins::X11PickTyper>();
    plugins::publishService<PickTyper>(registrar, kPickTyperService, std::move(typer));
    // The hot keys and the keyboard layout answer on their channel; the manager lives with it.
    if (auto* channel = engine::registrarChannel(registrar, QString::fromLatin1(hotkeys::kChannel))) {
        if (usePortalHotKeys())
            new plugins::PortalHotKeyManager(channel, QDBusConnection::sessionBus());
        else
            new plugins::X11HotKeyManager(channel);
    }
}

void nativeExtensionsBeforeShow(PickoraPluginRegistrarRef registrar) {
    using namespace pickora;
    if (auto* typer = engine::registrarServices(registrar).get<PickTyper>(kPickTyperService))
        typer->rememberActiveWindow();
}
