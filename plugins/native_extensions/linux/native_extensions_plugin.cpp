#include "native_extensions/native_extensions_plugin.h"

#include "common/publish_service.h"
#include "native_extensions/hot_key_manager.h"
#include "native_extensions/linux/wayland_pick_typer.h"
#include "native_extensions/linux/x11_hot_key_manager.h"
#include "native_extensions/linux/x11_keyboard_state.h"
#include "native_extensions/linux/x11_pick_typer.h"
#include "native_extensions/qt/qt_clipboard.h"

#include <QGuiApplication>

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
    if (auto* channel = engine::registrarChannel(registrar, QString::fromLatin1(hotkeys::kChannel)))
        new plugins::X11HotKeyManager(channel);
}

void nativeExtensionsBeforeShow(PickoraPluginRegistrarRef registrar) {
    using namespace pickora;
    if (auto* typer = engine::registrarServices(registrar).get<PickTyper>(kPickTyperService))
        typer->rememberActiveWindow();
}
