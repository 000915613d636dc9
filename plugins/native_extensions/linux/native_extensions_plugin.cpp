#include "native_extensions/native_extensions_plugin.h"

#include "common/publish_service.h"
#include "native_extensions/linux/x11_keyboard_state.h"
#include "native_extensions/qt/qt_clipboard.h"

void registerNativeExtensionsPlugin(PickoraPluginRegistrarRef registrar) {
    using namespace pickora;
    plugins::publishService<Clipboard>(registrar, kClipboardService,
                                       std::make_shared<plugins::QtClipboard>());
    plugins::publishService<KeyboardState>(registrar, kKeyboardStateService,
                                           std::make_shared<plugins::X11KeyboardState>());
}
