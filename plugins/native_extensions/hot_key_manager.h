#pragma once

// The native hot-key and keyboard-layout service, reached only over the engine's message channel
// "HotKeyManager". Every argument and answer is a QVariant holding plain values (maps, lists,
// integers, booleans, texts), so the service can live in any native layer.
//
// App to native:
//   "createHotKey"  {"platformCode": int, "alt": bool, "shift": bool, "meta": bool, "control": bool}
//                   -> the new handle (an integer; handles are never reused), or an invalid
//                   QVariant when the combination cannot be registered (another program holds it,
//                   the key code is not valid, or there is no display).
//   "destroyHotKey" {"handle": int} -> nothing. An unknown or released handle is ignored. A
//                   combination registered under several handles stays registered until the last
//                   of them is destroyed.
//   "getKeyboardLayout" -> the current keyboard layout (below); an empty list without a display.
//
// Native to app (always from the event loop, never from inside the native event handling):
//   "onHotKey"      the handle (an integer) of the hot key that was pressed.
//   "onKeyboardLayoutChanged"  the new keyboard layout (below), after the user switched layouts or
//                   the keymap changed. Registered hot keys keep the key codes they were made with.
//
// A keyboard layout is a list with one map per key position the layout knows:
//   {"usbHidUsage": int,   the key's USB HID usage (usage page << 16 | usage ID)
//    "platformCode": int,  the key code "createHotKey" takes for it (an X keycode on X11)
//    "levels": [text, ...]} what the key produces plain, with Shift, with Alt (AltGr on X11), with
//                          Alt and Shift, and with the system key, in this order; the list may end
//                          early. Each text is either the one character the key types, or, for a
//                          key that types none, the key's name as in the UI Events "key" values
//                          ("Tab", "Enter", "ArrowUp", "F1", "AudioVolumeUp", ...); a keypad key is
//                          named "Numpad" plus its W3C code suffix ("Numpad1", "NumpadAdd",
//                          "NumpadEnter"). An empty text: the key produces nothing there.
namespace pickora::hotkeys {

inline constexpr char kChannel[] = "HotKeyManager";

inline constexpr char kCreateHotKey[] = "createHotKey";
inline constexpr char kDestroyHotKey[] = "destroyHotKey";
inline constexpr char kGetKeyboardLayout[] = "getKeyboardLayout";
inline constexpr char kOnHotKey[] = "onHotKey";
inline constexpr char kOnKeyboardLayoutChanged[] = "onKeyboardLayoutChanged";

inline constexpr char kPlatformCode[] = "platformCode";
inline constexpr char kAlt[] = "alt";
inline constexpr char kShift[] = "shift";
inline constexpr char kMeta[] = "meta";
inline constexpr char kControl[] = "control";
inline constexpr char kHandle[] = "handle";
inline constexpr char kUsbHidUsage[] = "usbHidUsage";
inline constexpr char kLevels[] = "levels";

} // namespace pickora::hotkeys
