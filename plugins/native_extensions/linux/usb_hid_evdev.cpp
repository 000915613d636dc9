/*
 * Converts key positions between USB HID usages and Linux evdev codes from one static table of
 * pairs. The first lookup in either direction builds two hashes from the table, and later calls of
 * both functions only read them. Several usages may lead to one code, but a code leads back to a
 * single usage, so a conversion there and back can end at a different usage than it began with.
 */
#include "native_extensions/linux/usb_hid_evdev.h"

#include <linux/input-event-codes.h>

#include <QHash>

namespace pickora::plugins {

namespace {

struct Pair {
    quint32 usage;
    quint32 evdev;
};

// Puts the keyboard page, 0x07, above the 16-bit usage ID: kb(0x04) is 0x070004. The ID must fit
// in 16 bits, or it would run into the page.
constexpr quint32 kb(quint32 id) {
    return 0x070000 | id;
}
// The same for the consumer page: consumer(0xcd) is 0x0C00CD. The page keeps equal IDs apart: 0xe2
// is left Alt on the keyboard page and mute on this one.
constexpr quint32 consumer(quint32 id) {
    return 0x0C0000 | id;
}

// The keyboard page as the kernel's HID driver maps it, then the consumer page's media keys.
// Where two usages share a code (the ISO and ANSI backslash keys), the first one is the code's usage.
const Pair kPairs[] = {
    {kb(0x04), KEY_A},
    {kb(0x05), KEY_B},
    {kb(0x06), KEY_C},
    {kb(0x07), KEY_D},
    {kb(0x08), KEY_E},
    {kb(0x09), KEY_F},
    {kb(0x0a), KEY_G},
    {kb(0x0b), KEY_H},
    {kb(0x0c), KEY_I},
    {kb(0x0d), KEY_J},
    {kb(0x0e), KEY_K},
    {kb(0x0f), KEY_L},
    {kb(0x10), KEY_M},
    {kb(0x11), KEY_N},
    {kb(0x12), KEY_O},
    {kb(0x13), KEY_P},
    {kb(0x14), KEY_Q},
    {kb(0x15), KEY_R},
    {kb(0x16), KEY_S},
    {kb(0x17), KEY_T},
    {kb(0x18), KEY_U},
    {kb(0x19), KEY_V},
    {kb(0x1a), KEY_W},
    {kb(0x1b), KEY_X},
    {kb(0x1c), KEY_Y},
    {kb(0x1d), KEY_Z},
    {kb(0x1e), KEY_1},
    {kb(0x1f), KEY_2},
    {kb(0x20), KEY_3},
    {kb(0x21), KEY_4},
    {kb(0x22), KEY_5},
    {kb(0x23), KEY_6},
    {kb(0x24), KEY_7},
    {kb(0x25), KEY_8},
    {kb(0x26), KEY_9},
    {kb(0x27), KEY_0},
    {kb(0x28), KEY_ENTER},
    {kb(0x29), KEY_ESC},
    {kb(0x2a), KEY_BACKSPACE},
    {kb(0x2b), KEY_TAB},
    {kb(0x2c), KEY_SPACE},
    {kb(0x2d), KEY_MINUS},
    {kb(0x2e), KEY_EQUAL},
    {kb(0x2f), KEY_LEFTBRACE},
    {kb(0x30), KEY_RIGHTBRACE},
    {kb(0x31), KEY_BACKSLASH},
    {kb(0x32), KEY_BACKSLASH},
    {kb(0x33), KEY_SEMICOLON},
    {kb(0x34), KEY_APOSTROPHE},
    {kb(0x35), KEY_GRAVE},
    {kb(0x36), KEY_COMMA},
    {kb(0x37), KEY_DOT},
    {kb(0x38), KEY_SLASH},
    {kb(0x39), KEY_CAPSLOCK},
    {kb(0x3a), KEY_F1},
    {kb(0x3b), KEY_F2},
    {kb(0x3c), KEY_F3},
    {kb(0x3d), KEY_F4},
    {kb(0x3e), KEY_F5},
    {kb(0x3f), KEY_F6},
    {kb(0x40), KEY_F7},
    {kb(0x41), KEY_F8},
    {kb(0x42), KEY_F9},
    {kb(0x43), KEY_F10},
    {kb(0x44), KEY_F11},
    {kb(0x45), KEY_F12},
    {kb(0x46), KEY_SYSRQ},
    {kb(0x47), KEY_SCROLLLOCK},
    {kb(0x48), KEY_PAUSE},
    {kb(0x49), KEY_INSERT},
    {kb(0x4a), KEY_HOME},
    {kb(0x4b), KEY_PAGEUP},
    {kb(0x4c), KEY_DELETE},
    {kb(0x4d), KEY_END},
    {kb(0x4e), KEY_PAGEDOWN},
    {kb(0x4f), KEY_RIGHT},
    {kb(0x50), KEY_LEFT},
    {kb(0x51), KEY_DOWN},
    {kb(0x52), KEY_UP},
    {kb(0x53), KEY_NUMLOCK},
    {kb(0x54), KEY_KPSLASH},
    {kb(0x55), KEY_KPASTERISK},
    {kb(0x56), KEY_KPMINUS},
    {kb(0x57), KEY_KPPLUS},
    {kb(0x58), KEY_KPENTER},
    {kb(0x59), KEY_KP1},
    {kb(0x5a), KEY_KP2},
    {kb(0x5b), KEY_KP3},
    {kb(0x5c), KEY_KP4},
    {kb(0x5d), KEY_KP5},
    {kb(0x5e), KEY_KP6},
    {kb(0x5f), KEY_KP7},
    {kb(0x60), KEY_KP8},
    {kb(0x61), KEY_KP9},
    {kb(0x62), KEY_KP0},
    {kb(0x63), KEY_KPDOT},
    {kb(0x64), KEY_102ND},
    {kb(0x65), KEY_COMPOSE},
    {kb(0x66), KEY_POWER},
    {kb(0x67), KEY_KPEQUAL},
    {kb(0x68), KEY_F13},
    {kb(0x69), KEY_F14},
    {kb(0x6a), KEY_F15},
    {kb(0x6b), KEY_F16},
    {kb(0x6c), KEY_F17},
    {kb(0x6d), KEY_F18},
    {kb(0x6e), KEY_F19},
    {kb(0x6f), KEY_F20},
    {kb(0x70), KEY_F21},
    {kb(0x71), KEY_F22},
    {kb(0x72), KEY_F23},
    {kb(0x73), KEY_F24},
    {kb(0x74), KEY_OPEN},
    {kb(0x75), KEY_HELP},
    {kb(0x76), KEY_PROPS},
    {kb(0x77), KEY_FRONT},
    {kb(0x78), KEY_STOP},
    {kb(0x79), KEY_AGAIN},
    {kb(0x7a), KEY_UNDO},
    {kb(0x7b), KEY_CUT},
    {kb(0x7c), KEY_COPY},
    {kb(0x7d), KEY_PASTE},
    {kb(0x7e), KEY_FIND},
    {kb(0x7f), KEY_MUTE},
    {kb(0x80), KEY_VOLUMEUP},
    {kb(0x81), KEY_VOLUMEDOWN},
    {kb(0x85), KEY_KPCOMMA},
    {kb(0x87), KEY_RO},
    {kb(0x88), KEY_KATAKANAHIRAGANA},
    {kb(0x89), KEY_YEN},
    {kb(0x8a), KEY_HENKAN},
    {kb(0x8b), KEY_MUHENKAN},
    {kb(0x8c), KEY_KPJPCOMMA},
    {kb(0x90), KEY_HANGEUL},
    {kb(0x91), KEY_HANJA},
    {kb(0x92), KEY_KATAKANA},
    {kb(0x93), KEY_HIRAGANA},
    {kb(0x94), KEY_ZENKAKUHANKAKU},
    {kb(0xb6), KEY_KPLEFTPAREN},
    {kb(0xb7), KEY_KPRIGHTPAREN},
    {kb(0xe0), KEY_LEFTCTRL},
    {kb(0xe1), KEY_LEFTSHIFT},
    {kb(0xe2), KEY_LEFTALT},
    {kb(0xe3), KEY_LEFTMETA},
    {kb(0xe4), KEY_RIGHTCTRL},
    {kb(0xe5), KEY_RIGHTSHIFT},
    {kb(0xe6), KEY_RIGHTALT},
    {kb(0xe7), KEY_RIGHTMETA},
    {consumer(0xb5), KEY_NEXTSONG},
    {consumer(0xb6), KEY_PREVIOUSSONG},
    {consumer(0xb7), KEY_STOPCD},
    {consumer(0xcd), KEY_PLAYPAUSE},
    {consumer(0xe2), KEY_MUTE},
    {consumer(0xe9), KEY_VOLUMEUP},
    {consumer(0xea), KEY_VOLUMEDOWN},
};

// toEvdev has an entry for each usage in the table; toUsage has fewer, one for each distinct code.
struct Maps {
    QHash<quint32, quint32> toEvdev, toUsage;
};

// Built on the first call and kept until the program ends. C++ guards the initialisation of a
// local static against concurrent first calls, and the maps are const afterwards, so readers need
// no lock.
const Maps& maps() {
    static const Maps m = [] {
        Maps m;
        for (const Pair& p : kPairs) {
            m.toEvdev.insert(p.usage, p.evdev);
            // QHash::insert replaces an existing value, so without this test the last pair would
            // win. As it is, KEY_BACKSLASH keeps 0x070031 over 0x070032, and KEY_MUTE keeps the
            // keyboard page's 0x07007F over the consumer page's 0x0C00E2. The order of the table
            // therefore matters.
            if (!m.toUsage.contains(p.evdev)) m.toUsage.insert(p.evdev, p.usage);
        }
        return m;
    }();
    return m;
}

} // namespace

// 0 can stand for "none" because no pair has it as its code. Test for it before adding 8 to get an
// X keycode: usage 0x070004 gives KEY_A, 30, which is keycode 38.
quint32 evdevCodeOfUsbHidUsage(quint32 usage) {
    return maps().toEvdev.value(usage, 0);
}

// Takes the evdev code, so 8 must come off an X keycode first. KEY_VOLUMEUP gives 0x070080,
// although consumer usage 0x0C00E9 leads to it as well.
quint32 usbHidUsageOfEvdevCode(quint32 code) {
    return maps().toUsage.value(code, 0);
}

} // namespace pickora::plugins
