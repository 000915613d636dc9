// The native extensions on Windows: the clipboard and the keyboard state over their Win32 cores,
// and the native hot-key service behind the "HotKeyManager" channel, fed by WM_HOTKEY at the
// runner's window.
#include "native_extensions/native_extensions_plugin.h"

#include "common/publish_service.h"
#include "common/windows_top_level.h"
#include "native_extensions/native_extensions.h"
#include "native_extensions/windows/hot_key_service.h"
#include "native_extensions/windows/keyboard_layout.h"
#include "native_extensions/windows/win32_clipboard.h"
#include "native_extensions/windows/win32_keyboard_state.h"

#include <QVariantMap>

namespace pickora::plugins {

namespace {

class WindowsClipboard final : public Clipboard {
  public:
    explicit WindowsClipboard(HWND owner) : core_(owner) {}
    QCoro::Task<bool> writeText(QString text) override { co_return core_.writeText(text.toStdWString()); }

  private:
    win::Win32Clipboard core_;
};

class WindowsKeyboardState final : public KeyboardState {
  public:
    QSet<HeldKey> heldKeys() override {
        const win::HeldKeys held = win::heldKeys();
        QSet<HeldKey> keys;
        if (held.control) keys << HeldKey::control;
        if (held.controlLeft) keys << HeldKey::controlLeft;
        if (held.controlRight) keys << HeldKey::controlRight;
        if (held.shift) keys << HeldKey::shift;
        if (held.alt) keys << HeldKey::alt;
        if (held.meta) keys << HeldKey::meta;
        return keys;
    }
};

// The native side of "HotKeyManager": "createHotKey" answers the handle or nothing,
// "destroyHotKey" releases, and each press is sent back as "onHotKey" with the handle.
class HotKeyChannel {
  public:
    HotKeyChannel(PickoraPluginRegistrarRef registrar, HWND window)
        : channel_(engine::registrarChannel(registrar, QStringLiteral("HotKeyManager"))),
          service_(window, [this](int handle) { channel_->invokeApp(QStringLiteral("onHotKey"), handle); }) {
        channel_->setNativeHandler([this](const QString& method, const QVariant& arguments) -> QVariant {
            const QVariantMap map = arguments.toMap();
            if (method == QLatin1String("createHotKey")) {
                const win::RawHotKey key{map.value(QStringLiteral("platformCode")).toUInt(),
                                         map.value(QStringLiteral("alt")).toBool(),
                                         map.value(QStringLiteral("shift")).toBool(),
                                         map.value(QStringLiteral("meta")).toBool(),
                                         map.value(QStringLiteral("control")).toBool()};
                const auto handle = service_.createHotKey(key);
                return handle ? QVariant(*handle) : QVariant();
            }
            if (method == QLatin1String("destroyHotKey"))
                service_.destroyHotKey(map.value(QStringLiteral("handle")).toInt());
            return {};
        });
        PickoraPluginRegistrarRegisterTopLevelWindowProcDelegate(registrar, &HotKeyChannel::delegate, this);
    }

  private:
    static bool delegate(void*, unsigned message, uintptr_t wparam, intptr_t lparam, void* self,
                         intptr_t* result) {
        if (!static_cast<HotKeyChannel*>(self)->service_.handleMessage(message, wparam, lparam)) return false;
        *result = 0;
        return true;
    }

    engine::MessageChannel* channel_;
    win::HotKeyService service_;
};

} // namespace

} // namespace pickora::plugins

void registerNativeExtensionsPlugin(PickoraPluginRegistrarRef registrar) {
    using namespace pickora;
    using namespace pickora::plugins;
    HWND window = topLevelWindow(registrar);
    publishService<Clipboard>(registrar, kClipboardService, std::make_shared<WindowsClipboard>(window));
    publishService<KeyboardState>(registrar, kKeyboardStateService, std::make_shared<WindowsKeyboardState>());
    // Hot keys live until the process ends, as the app expects of them.
    static HotKeyChannel* hotKeys = new HotKeyChannel(registrar, window);
    (void)hotKeys;
}
