/*
 * Reads the keyboard mapping of an X server through xkbcommon and keeps three results for callers:
 * the layout message, the group in use and the Num Lock bit. reload() has to succeed first, since
 * reloadGroup() works on the keymap and device id it stored. After that, reloadGroup() is the
 * cheaper path for a mere group switch. Both rebuild the message through buildMessage().
 */
#include "native_extensions/linux/x11_keyboard_layout.h"

#include "native_extensions/linux/xkb_layout_message.h"

#include <QLoggingCategory>

#include <xcb/xcb.h>
#include <xkbcommon/xkbcommon-x11.h>
#include <xkbcommon/xkbcommon.h>

#include <cstdlib>
#include <memory>

namespace pickora::plugins {

namespace {

Q_LOGGING_CATEGORY(lcHotKey, "pickora.hotkey", QtInfoMsg)

} // namespace

X11KeyboardLayout::X11KeyboardLayout() = default;

X11KeyboardLayout::~X11KeyboardLayout() {
    if (keymap_) xkb_keymap_unref(keymap_);
    if (context_) xkb_context_unref(context_);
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
    // Held in a local first: if the read fails, the previous keymap, group and message stay as
    // they were.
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
    // Needed even after reloadGroup(), which returns early when the group number is unchanged; the
    // message would then still describe the old keymap.
    buildMessage();
    return true;
}

bool X11KeyboardLayout::reloadGroup(xcb_connection_t* connection) {
    if (!keymap_ || !connection) return false;
    xkb_state* state = xkb_x11_state_new_from_device(keymap_, connection, deviceId_);
    if (!state) return false;
    const quint32 group = xkb_state_serialize_layout(state, XKB_STATE_LAYOUT_EFFECTIVE);
    xkb_state_unref(state);
    // An empty message counts as not built yet, so a group equal to the initial 0 does not stop
    // the first build.
    if (group == group_ && !message_.isEmpty()) return false;
    group_ = group;
    buildMessage();
    return true;
}

void X11KeyboardLayout::buildMessage() {
    message_ = xkbLayoutMessage(keymap_, group_);
}

quint16 X11KeyboardLayout::readNumLockMask(xcb_connection_t* connection) const {
    std::unique_ptr<xcb_get_modifier_mapping_reply_t, decltype(&std::free)> reply(
        xcb_get_modifier_mapping_reply(connection, xcb_get_modifier_mapping(connection), nullptr),
        &std::free);
    if (!reply || !keymap_) return 0;
    // A flat table of eight rows, one per modifier in bit order, each perModifier codes wide, with
    // 0 in unused slots. At 4 codes per row, row 4 starts at index 16, and Num Lock found there
    // gives 1 << 4, or 0x10.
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
