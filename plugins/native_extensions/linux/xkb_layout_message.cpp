/*
 * Turns an xkb keymap into the list of keys the channel sends, and a single key code into the
 * keysym a shortcut goes by. xkbLayoutMessage() walks the key codes, keeps those with a USB HID
 * usage, and has textOfKeysym() turn up to four levels of each into text. shortcutKeysymOf() picks
 * the key's group and recognises keypad keys through the same helpers, so that both see a key
 * alike. Nothing but the name table is kept between calls.
 */
#include "native_extensions/linux/xkb_layout_message.h"

#include "native_extensions/hot_key_manager.h"
#include "native_extensions/linux/usb_hid_evdev.h"

#include <QHash>
#include <QStringList>
#include <QVariantMap>

#include <xkbcommon/xkbcommon.h>

#include <optional>

namespace pickora::plugins {

namespace {

// Plain, Shift, AltGr, AltGr+Shift; xkb has no level for the system key.
constexpr quint32 kLevels = 4;

// Built once, on the first call, then shared. textOfKeysym() looks here before it asks for a
// character: without its entry KP_Add would come out as a plain "+", no different from the main
// key's.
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
        // These keysyms are consecutive, so an offset reaches each of them: i = 0 gives F1, i = 23
        // gives F24.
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

// The first keysym stands for the level, even where the level produces several. The array belongs
// to the keymap and must not be freed here.
quint32 keysymAt(xkb_keymap* keymap, xkb_keycode_t code, xkb_layout_index_t group, xkb_level_index_t level) {
    const xkb_keysym_t* syms = nullptr;
    const int count = xkb_keymap_key_get_syms_by_level(keymap, code, group, level, &syms);
    return count > 0 ? syms[0] : XKB_KEY_NoSymbol;
}

// A key with fewer groups than the keymap repeats its first one; none when it has no group.
std::optional<xkb_layout_index_t> groupOfKey(xkb_keymap* keymap, xkb_keycode_t code, quint32 group) {
    const xkb_layout_index_t layouts = xkb_keymap_num_layouts_for_key(keymap, code);
    if (layouts == 0) return std::nullopt;
    // For example, with group 1 in use a key that has two groups gives 1, and a key that has only
    // one gives 0.
    return group < layouts ? group : 0;
}

} // namespace

QString textOfKeysym(quint32 keysym) {
    const auto& names = keyNames();
    if (const auto it = names.constFind(keysym); it != names.cend()) return *it;
    // Has to follow the name lookup: KP_Enter lies inside this keysym range too and would
    // otherwise lose its name.
    if (isKeypadNavigation(keysym)) return {};
    const char32_t c = xkb_keysym_to_utf32(keysym);
    // xkbcommon returns 0 for a keysym without a character, which this test catches along with the
    // control characters; a space, 0x20, passes.
    if (c < 0x20 || c == 0x7f) return {};
    return QString::fromUcs4(&c, 1);
}

QVariantList xkbLayoutMessage(xkb_keymap* keymap, quint32 group) {
    QVariantList message;
    if (!keymap) return message;
    const xkb_keycode_t first = xkb_keymap_min_keycode(keymap), last = xkb_keymap_max_keycode(keymap);
    // Starting no lower than the offset keeps the unsigned subtraction below from wrapping round.
    for (xkb_keycode_t code = qMax<xkb_keycode_t>(first, kXkbEvdevOffset); code <= last; ++code) {
        const quint32 usage = usbHidUsageOfEvdevCode(code - kXkbEvdevOffset);
        if (usage == 0) continue;
        const std::optional<xkb_layout_index_t> keyGroup = groupOfKey(keymap, code, group);
        if (!keyGroup) continue;
        const xkb_level_index_t levels = xkb_keymap_num_levels_for_key(keymap, code, *keyGroup);
        QStringList texts;
        QString keypad;
        for (xkb_level_index_t level = 0; level < levels && level < kLevels; ++level) {
            const quint32 keysym = keysymAt(keymap, code, *keyGroup, level);
            // A key with KP_End and KP_1 on its levels collects "" and "Numpad1"; keypad then
            // holds "Numpad1", which replaces the whole list below, so the key reports that one
            // text at the plain level.
            if (isKeypadIdentity(keysym) && keypad.isEmpty()) keypad = textOfKeysym(keysym);
            texts.append(keysym == XKB_KEY_NoSymbol ? QString() : textOfKeysym(keysym));
        }
        if (!keypad.isEmpty()) texts = QStringList{keypad};
        // Only the tail is cut, because a text's index is its level: "a", "A", "", "" becomes "a",
        // "A", while an empty text between two others stays to hold its place.
        while (!texts.isEmpty() && texts.last().isEmpty())
            texts.removeLast();
        if (texts.isEmpty()) continue;
        message.append(QVariantMap{
            {QString::fromLatin1(hotkeys::kUsbHidUsage), static_cast<qlonglong>(usage)},
            {QString::fromLatin1(hotkeys::kPlatformCode), static_cast<qlonglong>(code)},
            {QString::fromLatin1(hotkeys::kLevels), texts},
        });
    }
    return message;
}

// Gives the keysym of the plain level, except that a keypad digit, decimal or separator wins from
// whichever of the first four levels has it: a key with KP_End and KP_1 gives KP_1, a key with a
// and A gives a. A null keymap, a code outside the keymap's range or a key without groups gives
// NoSymbol.
quint32 shortcutKeysymOf(xkb_keymap* keymap, quint32 keycode, quint32 group) {
    if (!keymap || keycode < xkb_keymap_min_keycode(keymap) || keycode > xkb_keymap_max_keycode(keymap))
        return XKB_KEY_NoSymbol;
    const std::optional<xkb_layout_index_t> keyGroup = groupOfKey(keymap, keycode, group);
    if (!keyGroup) return XKB_KEY_NoSymbol;
    const xkb_level_index_t levels = xkb_keymap_num_levels_for_key(keymap, keycode, *keyGroup);
    for (xkb_level_index_t level = 0; level < levels && level < kLevels; ++level) {
        const quint32 keysym = keysymAt(keymap, keycode, *keyGroup, level);
        if (isKeypadIdentity(keysym)) return keysym;
    }
    return levels > 0 ? keysymAt(keymap, keycode, *keyGroup, 0) : XKB_KEY_NoSymbol;
}

} // namespace pickora::plugins
