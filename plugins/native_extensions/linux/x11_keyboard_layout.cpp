#include "native_extensions/linux/x11_keyboard_layout.h"

#include "native_extensions/hot_key_manager.h"
#include "native_extensions/linux/usb_hid_evdev.h"

#include <QHash>
#include <QLoggingCategory>
#include <QVariantMap>

#include <xcb/xcb.h>
#include <xkbcommon/xkbcommon-x11.h>
#include <xkbcommon/xkbcommon.h>

#include <cstdlib>
#include <memory>

namespace pickora::plugins {

namespace {

Q_LOGGING_CATEGORY(lcHotKey, "pickora.hotkey", QtInfoMsg)

// X keycodes are evdev codes plus this.
constexpr quint32 kEvdevOffset = 8;
// Plain, Shift, AltGr, AltGr+Shift; X has no level for the system key.
constexpr quint32 kLevels = 4;

const QHash<quint32, QString>& keyNames() {
    static const QHash<quint32, QString> names = [] {
        QHash<quint32, QString> n{
            {XKB_KEY_Tab, "Tab"},
            {XKB_KEY_ISO_Left_Tab, "Tab"},
            {XKB_KEY_Return, "Enter"},
            {XKB_KEY_Escape, "Escape"},
            {XKB_KEY_BackSpace, "Backspace"},
            {XKB_KEY_Delete, "Delete"},
            {XKB_KEY_Caps_Lock, "CapsLock"},
            {XKB_KEY_Num_Lock, "NumLock"},
            {XKB_KEY_Scroll_Lock, "ScrollLock"},
            {XKB_KEY_Hyper_L, "Hyper"},
            {XKB_KEY_Hyper_R, "Hyper"},
            {XKB_KEY_ISO_Level5_Shift, "ShiftLevel5"},
            {XKB_KEY_Up, "ArrowUp"},
            {XKB_KEY_Down, "ArrowDown"},
            {XKB_KEY_Left, "ArrowLeft"},
            {XKB_KEY_Right, "ArrowRight"},
            {XKB_KEY_Home, "Home"},
            {XKB_KEY_End, "End"},
            {XKB_KEY_Prior, "PageUp"},
            {XKB_KEY_Next, "PageDown"},
            {XKB_KEY_Insert, "Insert"},
            {XKB_KEY_Print, "Print"},
            {XKB_KEY_Control_L, "ControlLeft"},
            {XKB_KEY_Control_R, "ControlRight"},
            {XKB_KEY_Shift_L, "ShiftLeft"},
            {XKB_KEY_Shift_R, "ShiftRight"},
            {XKB_KEY_Alt_L, "AltLeft"},
            {XKB_KEY_Alt_R, "AltRight"},
            {XKB_KEY_Super_L, "MetaLeft"},
            {XKB_KEY_Super_R, "MetaRight"},
            {XKB_KEY_XF86AudioPlay, "MediaPlayPause"},
            {XKB_KEY_XF86AudioStop, "MediaStop"},
            {XKB_KEY_XF86AudioNext, "MediaTrackNext"},
            {XKB_KEY_XF86AudioPrev, "MediaTrackPrevious"},
            {XKB_KEY_XF86AudioLowerVolume, "AudioVolumeDown"},
            {XKB_KEY_XF86AudioRaiseVolume, "AudioVolumeUp"},
            {XKB_KEY_XF86AudioMute, "AudioVolumeMute"},
            {XKB_KEY_XF86Close, "Close"},
            {XKB_KEY_XF86MailForward, "MailForward"},
            {XKB_KEY_XF86Reply, "MailReply"},
            {XKB_KEY_XF86Send, "MailSend"},
            {XKB_KEY_XF86New, "New"},
            {XKB_KEY_XF86Save, "Save"},
            {XKB_KEY_XF86Spell, "SpellCheck"},
            {XKB_KEY_XF86Suspend, "Suspend"},
            {XKB_KEY_XF86Sleep, "Sleep"},
            {XKB_KEY_KP_Enter, "NumpadEnter"},
            {XKB_KEY_KP_Add, "NumpadAdd"},
            {XKB_KEY_KP_Subtract, "NumpadSubtract"},
            {XKB_KEY_KP_Multiply, "NumpadMultiply"},
            {XKB_KEY_KP_Divide, "NumpadDivide"},
            {XKB_KEY_KP_Decimal, "NumpadDecimal"},
            {XKB_KEY_KP_Separator, "NumpadComma"},
            {XKB_KEY_KP_Equal, "NumpadEqual"},
        };
        for (quint32 i = 0; i < 24; ++i)
            n.insert(XKB_KEY_F1 + i, QStringLiteral("F%1").arg(i + 1));
        for (quint32 i = 0; i < 10; ++i)
            n.insert(XKB_KEY_KP_0 + i, QStringLiteral("Numpad%1").arg(i));
        return n;
    }();
    return names;
}

// A keypad key is reported by the key it is (Numpad1), whatever Num Lock makes it type.
bool isKeypadIdentity(quint32 keysym) {
    return (keysym >= XKB_KEY_KP_0 && keysym <= XKB_KEY_KP_9) || keysym == XKB_KEY_KP_Decimal ||
           keysym == XKB_KEY_KP_Separator;
}

// The keypad's navigation twins (KP_End, KP_Up, ...) stand for no key of their own.
bool isKeypadNavigation(quint32 keysym) {
    return keysym >= XKB_KEY_KP_Space && keysym <= XKB_KEY_KP_Delete;
}

} // namespace

X11KeyboardLayout::X11KeyboardLayout() = default;

X11KeyboardLayout::~X11KeyboardLayout() {
    if (keymap_) xkb_keymap_unref(keymap_);
    if (context_) xkb_context_unref(context_);
}

QString X11KeyboardLayout::textOfKeysym(quint32 keysym) {
    const auto& names = keyNames();
    if (const auto it = names.constFind(keysym); it != names.cend()) return *it;
    if (isKeypadNavigation(keysym)) return {};
    const char32_t c = xkb_keysym_to_utf32(keysym);
    if (c < 0x20 || c == 0x7f) return {};
    return QString::fromUcs4(&c, 1);
}

bool X11KeyboardLayout::reload(xcb_connection_t* connection) {
    if (!connection) return false;
    if (!xkb_x11_setup_xkb_extension(connection, XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
                                     XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr, nullptr,
                                     nullptr)) {
        qCWarning(lcHotKey) << "the X server offers no keyboard extension; no keyboard layout";
        return false;
    }
    if (!context_) context_ = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    if (!context_) return false;
    deviceId_ = xkb_x11_get_core_keyboard_device_id(connection);
    if (deviceId_ < 0) return false;
    xkb_keymap* keymap =
        xkb_x11_keymap_new_from_device(context_, connection, deviceId_, XKB_KEYMAP_COMPILE_NO_FLAGS);
    if (!keymap) {
        qCWarning(lcHotKey) << "could not read the X server's keymap";
        return false;
    }
    if (keymap_) xkb_keymap_unref(keymap_);
    keymap_ = keymap;
    reloadGroup(connection);
    numLockMask_ = readNumLockMask(connection);
    buildMessage();
    return true;
}

bool X11KeyboardLayout::reloadGroup(xcb_connection_t* connection) {
    if (!keymap_ || !connection) return false;
    xkb_state* state = xkb_x11_state_new_from_device(keymap_, connection, deviceId_);
    if (!state) return false;
    const quint32 group = xkb_state_serialize_layout(state, XKB_STATE_LAYOUT_EFFECTIVE);
    xkb_state_unref(state);
    if (group == group_ && !message_.isEmpty()) return false;
    group_ = group;
    buildMessage();
    return true;
}

void X11KeyboardLayout::buildMessage() {
    message_.clear();
    if (!keymap_) return;
    const xkb_keycode_t first = xkb_keymap_min_keycode(keymap_), last = xkb_keymap_max_keycode(keymap_);
    for (xkb_keycode_t code = qMax<xkb_keycode_t>(first, kEvdevOffset); code <= last; ++code) {
        const quint32 usage = usbHidUsageOfEvdevCode(code - kEvdevOffset);
        if (usage == 0) continue;
        const xkb_layout_index_t layouts = xkb_keymap_num_layouts_for_key(keymap_, code);
        if (layouts == 0) continue;
        // A key with fewer groups than the keymap repeats its first one.
        const xkb_layout_index_t group = group_ < layouts ? group_ : 0;
        const xkb_level_index_t levels = xkb_keymap_num_levels_for_key(keymap_, code, group);
        QStringList texts;
        QString keypad;
        for (xkb_level_index_t level = 0; level < levels && level < kLevels; ++level) {
            const xkb_keysym_t* syms = nullptr;
            const int count = xkb_keymap_key_get_syms_by_level(keymap_, code, group, level, &syms);
            const quint32 keysym = count > 0 ? syms[0] : XKB_KEY_NoSymbol;
            if (isKeypadIdentity(keysym) && keypad.isEmpty()) keypad = textOfKeysym(keysym);
            texts.append(keysym == XKB_KEY_NoSymbol ? QString() : textOfKeysym(keysym));
        }
        if (!keypad.isEmpty()) texts = QStringList{keypad};
        while (!texts.isEmpty() && texts.last().isEmpty())
            texts.removeLast();
        if (texts.isEmpty()) continue;
        message_.append(QVariantMap{
            {QString::fromLatin1(hotkeys::kUsbHidUsage), static_cast<qlonglong>(usage)},
            {QString::fromLatin1(hotkeys::kPlatformCode), static_cast<qlonglong>(code)},
            {QString::fromLatin1(hotkeys::kLevels), texts},
        });
    }
}

quint16 X11KeyboardLayout::readNumLockMask(xcb_connection_t* connection) const {
    std::unique_ptr<xcb_get_modifier_mapping_reply_t, decltype(&std::free)> reply(
        xcb_get_modifier_mapping_reply(connection, xcb_get_modifier_mapping(connection), nullptr),
        &std::free);
    if (!reply || !keymap_) return 0;
    const xcb_keycode_t* codes = xcb_get_modifier_mapping_keycodes(reply.get());
    const int perModifier = reply->keycodes_per_modifier;
    quint16 mask = 0;
    for (int modifier = 0; modifier < 8; ++modifier) {
        for (int i = 0; i < perModifier; ++i) {
            const xcb_keycode_t code = codes[modifier * perModifier + i];
            if (code == 0) continue;
            const xkb_level_index_t levels = xkb_keymap_num_levels_for_key(keymap_, code, 0);
            for (xkb_level_index_t level = 0; level < levels; ++level) {
                const xkb_keysym_t* syms = nullptr;
                const int count = xkb_keymap_key_get_syms_by_level(keymap_, code, 0, level, &syms);
                for (int s = 0; s < count; ++s) {
                    if (syms[s] == XKB_KEY_Num_Lock) mask |= static_cast<quint16>(1u << modifier);
                }
            }
        }
    }
    return mask;
}

} // namespace pickora::plugins
