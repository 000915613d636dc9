// The native extensions on Windows: the clipboard, the keyboard state and the pick typer over
// their Win32 cores, and the native hot-key service behind the "HotKeyManager" channel, fed by WM_HOTKEY at
// the runner's window.
#include "native_extensions/native_extensions_plugin.h"

#include "common/log.h"
#include "common/publish_service.h"
#include "common/windows/top_level_window.h"
#include "native_extensions/hot_key_manager.h"
#include "native_extensions/native_extensions.h"
#include "native_extensions/windows/hot_key_service.h"
#include "native_extensions/windows/keyboard_layout.h"
#include "native_extensions/windows/win32_clipboard.h"
#include "native_extensions/windows/win32_keyboard_state.h"
#include "native_extensions/windows/win32_pick_typer.h"

#include <QVariantMap>
#include <qcoro/qcorotimer.h>

#include <chrono>
#include <optional>
#include <string>

namespace pickora::plugins {

namespace {

// The runner's window owns what is copied; it is looked up at each write, since the view joins
// that window only after the plug-ins have been registered.
class WindowsClipboard final : public Clipboard {
  public:
    explicit WindowsClipboard(PickoraPluginRegistrarRef registrar) : registrar_(registrar) {}
    QCoro::Task<bool> writeText(QString text) override {
        co_return win::Win32Clipboard(topLevelWindow(registrar_)).writeText(text.toStdWString());
    }
    // The Win32 core copies a GIF as one item: its bytes under "PNG", "GIF" and CF_TIFF (readers
    // look at the bytes, not the name) and the html as "HTML Format" and "text/html". BMP and
    // WebP have no Windows format; an item without a GIF is not one the core can copy.
    QCoro::Task<bool> writeItem(ClipboardItem item) override {
        const QByteArray* gif = nullptr;
        QByteArray html;
        for (const auto& [format, bytes] : item.representations) {
            if (format == ClipboardFormat::gif && !gif) gif = &bytes;
            if (format == ClipboardFormat::html && html.isEmpty()) html = bytes;
        }
        if (!gif) {
            qCWarning(lcClipboardWrite) << "the item" << item.suggestedName << "has no GIF to copy";
            co_return false;
        }
        const std::vector<uint8_t> bytes(gif->begin(), gif->end());
        const bool written = win::Win32Clipboard(topLevelWindow(registrar_))
                                 .writeGif(bytes, std::string_view(html.constData(), size_t(html.size())));
        if (!written)
            qCWarning(lcClipboardWrite) << "the clipboard did not take the item" << item.suggestedName;
        co_return written;
    }

  private:
    PickoraPluginRegistrarRef registrar_;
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

// Notes the foreground window of another program as ours comes forward, and types into it with
// SendInput once it is in front again.
class WindowsPickTyper final : public PickTyper {
  public:
    bool available() const override { return true; }
    void rememberActiveWindow() override {
        HWND window = ::GetForegroundWindow();
        // Our own window in front leaves the earlier note: the user came from there.
        if (!win::belongsToThisProcess(window)) remembered_ = window;
    }
    QCoro::Task<bool> typeText(QString text) override {
        const bool focused = co_await focusRemembered();
        if (!focused) co_return false;
        co_return send(win::typingInputs(text.toStdWString()));
    }
    QCoro::Task<bool> pasteShortcut() override {
        const bool focused = co_await focusRemembered();
        if (!focused) co_return false;
        co_return send(win::pasteInputs());
    }

  private:
    static bool send(std::vector<INPUT> inputs) {
        if (win::sendInputs(std::move(inputs))) return true;
        qCWarning(lcTyping) << "the system did not take all the key presses";
        return false;
    }
    QCoro::Task<bool> focusRemembered() {
        using namespace std::chrono_literals;
        HWND target = remembered_;
        if (!win::bringToForeground(target)) {
            qCInfo(lcTyping) << "no window of another program to type into";
            remembered_ = nullptr;
            co_return false;
        }
        // The system may take a moment to put it in front.
        for (int tries = 0; ::GetForegroundWindow() != target; ++tries) {
            if (tries == 75 || !::IsWindow(target)) {
                qCWarning(lcTyping) << "the window active before ours did not come to the foreground";
                co_return false;
            }
            co_await QCoro::sleepFor(20ms);
        }
        co_return true;
    }

    HWND remembered_ = nullptr;
};

// Names of the keys that type no character, as the channel's layout message gives them.
QString keyName(unsigned virtualKey) {
    if (virtualKey >= VK_F1 && virtualKey <= VK_F24) return QStringLiteral("F%1").arg(virtualKey - VK_F1 + 1);
    switch (virtualKey) {
    case VK_TAB:
        return QStringLiteral("Tab");
    case VK_RETURN:
        return QStringLiteral("Enter");
    case VK_ESCAPE:
        return QStringLiteral("Escape");
    case VK_BACK:
        return QStringLiteral("Backspace");
    case VK_DELETE:
        return QStringLiteral("Delete");
    case VK_CAPITAL:
        return QStringLiteral("CapsLock");
    case VK_NUMLOCK:
        return QStringLiteral("NumLock");
    case VK_SCROLL:
        return QStringLiteral("ScrollLock");
    case VK_UP:
        return QStringLiteral("ArrowUp");
    case VK_DOWN:
        return QStringLiteral("ArrowDown");
    case VK_LEFT:
        return QStringLiteral("ArrowLeft");
    case VK_RIGHT:
        return QStringLiteral("ArrowRight");
    case VK_HOME:
        return QStringLiteral("Home");
    case VK_END:
        return QStringLiteral("End");
    case VK_PRIOR:
        return QStringLiteral("PageUp");
    case VK_NEXT:
        return QStringLiteral("PageDown");
    case VK_INSERT:
        return QStringLiteral("Insert");
    case VK_SNAPSHOT:
        return QStringLiteral("Print");
    case VK_PAUSE:
        return QStringLiteral("Pause");
    case VK_LCONTROL:
        return QStringLiteral("ControlLeft");
    case VK_RCONTROL:
        return QStringLiteral("ControlRight");
    case VK_LSHIFT:
        return QStringLiteral("ShiftLeft");
    case VK_RSHIFT:
        return QStringLiteral("ShiftRight");
    case VK_LMENU:
        return QStringLiteral("AltLeft");
    case VK_RMENU:
        return QStringLiteral("AltRight");
    case VK_LWIN:
        return QStringLiteral("MetaLeft");
    case VK_RWIN:
        return QStringLiteral("MetaRight");
    }
    return {};
}

// The layout in the channel's message form: for each key position its HID usage, its virtual-key
// code (what RegisterHotKey takes) and what it types plain, with Shift, with AltGr and with both.
QVariantList layoutMessage(const win::KeyboardLayout& layout) {
    constexpr uint32_t kKeyboardPage = 0x70000;
    const win::KeyModifiers levels[] = {{}, {true, false, false}, {false, true, true}, {true, true, true}};
    QVariantList message;
    for (uint32_t usage = kKeyboardPage + 0x04; usage <= kKeyboardPage + 0xE7; ++usage) {
        const std::optional<unsigned> virtualKey = layout.virtualKey(usage);
        if (!virtualKey || *virtualKey == 0) continue;
        QStringList texts;
        const QString name = keyName(*virtualKey);
        if (!name.isEmpty()) {
            texts << name;
        } else {
            for (const auto& modifiers : levels) {
                const std::u32string typed = layout.characters(usage, modifiers);
                texts << (typed.size() == 1 && typed[0] >= 0x20 && typed[0] != 0x7f
                              ? QString::fromUcs4(typed.data(), 1)
                              : QString());
            }
            while (!texts.isEmpty() && texts.last().isEmpty())
                texts.removeLast();
        }
        if (texts.isEmpty()) continue;
        message.append(QVariantMap{
            {QString::fromLatin1(hotkeys::kUsbHidUsage), static_cast<qlonglong>(usage)},
            {QString::fromLatin1(hotkeys::kPlatformCode), static_cast<qlonglong>(*virtualKey)},
            {QString::fromLatin1(hotkeys::kLevels), texts},
        });
    }
    return message;
}

// The native side of "HotKeyManager": "createHotKey" answers the handle or nothing,
// "destroyHotKey" releases, and each press is sent back as "onHotKey" with the handle. The hot
// keys belong to the runner's window, found at the first request (the app's requests come after
// the view has joined that window).
class HotKeyChannel {
  public:
    explicit HotKeyChannel(PickoraPluginRegistrarRef registrar)
        : registrar_(registrar),
          channel_(engine::registrarChannel(registrar, QStringLiteral("HotKeyManager"))) {
        channel_->setNativeHandler([this](const QString& method, const QVariant& arguments) -> QVariant {
            const QVariantMap map = arguments.toMap();
            if (method == QLatin1String("createHotKey")) {
                const win::RawHotKey key{map.value(QStringLiteral("platformCode")).toUInt(),
                                         map.value(QStringLiteral("alt")).toBool(),
                                         map.value(QStringLiteral("shift")).toBool(),
                                         map.value(QStringLiteral("meta")).toBool(),
                                         map.value(QStringLiteral("control")).toBool()};
                const auto handle = service().createHotKey(key);
                return handle ? QVariant(*handle) : QVariant();
            }
            if (method == QLatin1String("destroyHotKey"))
                service().destroyHotKey(map.value(QStringLiteral("handle")).toInt());
            if (method == QLatin1String(hotkeys::kGetKeyboardLayout))
                return layoutMessage(win::KeyboardLayout::current());
            return {};
        });
        PickoraPluginRegistrarRegisterTopLevelWindowProcDelegate(registrar, &HotKeyChannel::delegate, this);
    }

  private:
    win::HotKeyService& service() {
        if (!service_)
            service_.emplace(topLevelWindow(registrar_),
                             [this](int handle) { channel_->invokeApp(QStringLiteral("onHotKey"), handle); });
        return *service_;
    }
    static bool delegate(void*, unsigned message, uintptr_t wparam, intptr_t lparam, void* self,
                         intptr_t* result) {
        auto* that = static_cast<HotKeyChannel*>(self);
        that->layoutWatcher_.handleMessage(message, wparam, lparam);
        if (!that->service_ || !that->service_->handleMessage(message, wparam, lparam)) return false;
        *result = 0;
        return true;
    }

    PickoraPluginRegistrarRef registrar_;
    engine::MessageChannel* channel_;
    std::optional<win::HotKeyService> service_;
    // The app re-registers its hot keys for the new layout's key codes.
    win::KeyboardLayoutWatcher layoutWatcher_{[this](HKL layout) {
        channel_->invokeApp(QString::fromLatin1(hotkeys::kOnKeyboardLayoutChanged),
                            layoutMessage(win::KeyboardLayout(layout)));
    }};
};

} // namespace

} // namespace pickora::plugins

void registerNativeExtensionsPlugin(PickoraPluginRegistrarRef registrar) {
    using namespace pickora;
    using namespace pickora::plugins;
    publishService<Clipboard>(registrar, kClipboardService, std::make_shared<WindowsClipboard>(registrar));
    publishService<KeyboardState>(registrar, kKeyboardStateService, std::make_shared<WindowsKeyboardState>());
    publishService<PickTyper>(registrar, kPickTyperService, std::make_shared<WindowsPickTyper>());
    // Hot keys live until the process ends, as the app expects of them.
    static HotKeyChannel* hotKeys = new HotKeyChannel(registrar);
    (void)hotKeys;
}

void nativeExtensionsBeforeShow(PickoraPluginRegistrarRef registrar) {
    using namespace pickora;
    if (auto* typer = engine::registrarServices(registrar).get<PickTyper>(kPickTyperService))
        typer->rememberActiveWindow();
}
