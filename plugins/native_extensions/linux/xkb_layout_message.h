#pragma once

#include <QString>
#include <QVariantList>
#include <QtGlobal>

struct xkb_keymap;

namespace pickora::plugins {

// X keycodes and the key codes of xkbcommon keymaps are evdev codes plus this.
inline constexpr quint32 kXkbEvdevOffset = 8;

// The keyboard layout of an xkbcommon keymap in the message form of the "HotKeyManager" channel
// (see native_extensions/hot_key_manager.h): for every key code the keysyms of each shift level in
// layout group `group`, the key code being the platform code. Empty without a keymap.
QVariantList xkbLayoutMessage(xkb_keymap* keymap, quint32 group);

// The message text of a keysym: the character it types, a key name, or empty.
QString textOfKeysym(quint32 keysym);

// The keysym a key names for shortcuts in layout group `group`: a keypad key by its digit or
// separator (KP_1, whatever Num Lock makes it type), any other key by its plain level; 0 when the
// key produces nothing there.
quint32 shortcutKeysymOf(xkb_keymap* keymap, quint32 keycode, quint32 group);

} // namespace pickora::plugins
