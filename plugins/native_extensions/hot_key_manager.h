#pragma once

// The native hot-key and keyboard-layout service, reached only over the engine's message channel
// "HotKeyManager". Every argument and answer is a QVariant holding plain values (maps, lists,
// integers, booleans, texts), so the service can live in any native layer.
//
// App to native:
//   "createHotKey"  {"platformCode": int, "alt": bool, "shift": bool, "meta": bool, "control": bool,
//                    "id": text, "description": text}
//                   -> the new handle (an integer; handles are never reused), or an invalid
//                   QVariant when the combination cannot be registered (another program holds it,
//                   the key code is not valid, there is no display, or the desktop offers no
//                   global shortcuts). "id" and "description" are optional and only the portal
//                   service uses them: a desktop portal binds a shortcut by a stable id (the
//                   action's stored name, "openPickora"), shows the description (the action's
//                   label) in its settings, and is offered the combination as its preferred
//                   trigger, which the service derives from the key code and the modifiers. The
//                   X11 and Windows services ignore both.
//   "destroyHotKey" {"handle": int} -> nothing. An unknown or released handle is ignored. A
//                   combination registered under several handles stays registered until the last
//                   of them is destroyed.
//   "getKeyboardLayout" -> the current keyboard layout (below); an empty list without a display.
//   "getHotKeySupport" -> how this session offers system-wide hot keys, as a map:
//                   {"kind": text,     "system": the service grabs the keys itself (X11, Windows);
//                                      "portal": the desktop binds them through its GlobalShortcuts
//                                      portal, which may show them with another trigger;
//                                      "none": nothing fires (no X server, no portal, or a portal
//                                      without global shortcuts)
//                    "reason": text,   why the hot keys do not fire, for the log; empty while
//                                      they may ("portal" with a reason: the desktop refused them)
//                    "triggers": {id: text}} the trigger the desktop reports for each bound id, in
//                                      its own words ("portal" only, once it has answered).
//                   A service that does not answer (an invalid QVariant) grabs keys itself.
//
// Native to app (always from the event loop, never from inside the native event handling):
//   "onHotKey"      the handle (an integer) of the hot key that was pressed.
//   "onKeyboardLayoutChanged"  the new keyboard layout (below), after the user switched layouts or
//                   the keymap changed. Registered hot keys keep the key codes they were made with.
//   "onHotKeySupportChanged"  the new answer of "getHotKeySupport", when the portal service has
//                   learnt whether the desktop offers global shortcuts, or the desktop bound,
//                   refused or changed them.
//
// A keyboard layout is a list with one map per key position the layout knows:
//   {"usbHidUsage": int,   the key's USB HID usage (usage page << 16 | usage ID)
//    "platformCode": int,  the key code "createHotKey" takes for it (an X keycode on X11, the same
//                          xkbcommon key code on Wayland)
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
inline constexpr char kGetHotKeySupport[] = "getHotKeySupport";
inline constexpr char kOnHotKeySupportChanged[] = "onHotKeySupportChanged";

inline constexpr char kPlatformCode[] = "platformCode";
inline constexpr char kAlt[] = "alt";
inline constexpr char kShift[] = "shift";
inline constexpr char kMeta[] = "meta";
inline constexpr char kControl[] = "control";
inline constexpr char kHandle[] = "handle";
inline constexpr char kUsbHidUsage[] = "usbHidUsage";
inline constexpr char kLevels[] = "levels";
inline constexpr char kId[] = "id";
inline constexpr char kDescription[] = "description";
inline constexpr char kKind[] = "kind";
inline constexpr char kReason[] = "reason";
inline constexpr char kTriggers[] = "triggers";

inline constexpr char kKindSystem[] = "system";
inline constexpr char kKindPortal[] = "portal";
inline constexpr char kKindNone[] = "none";

} // namespace pickora::hotkeys
