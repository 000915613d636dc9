#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pickora::plugins {

// X keysyms the Wayland typer needs by name.
inline constexpr uint32_t kKeysymReturn = 0xff0d, kKeysymTab = 0xff09, kKeysymControlL = 0xffe3,
                          kKeysymLowerV = 0x0076;

// The keysym that types a character: its Latin-1 or legacy keysym where X has one, else the
// Unicode keysym (0x01000000 + the code point); a line break is Return and a tab Tab. 0 for the
// other control characters, which have no key.
uint32_t keysymForCharacter(char32_t c);

// A keymap made for one run of typing: a key of its own for each distinct keysym, so that any
// character reaches any client whatever its layout.
struct TypingKeymap {
    std::string text;               // the whole keymap, XKB text format v1, no includes left
    std::vector<uint32_t> keycodes; // for each keysym asked for, in order, the evdev keycode of its key
};

// The most distinct keysyms one keymap holds: keycodes stay below 256, where X clients (through
// Xwayland) can still see them.
inline constexpr size_t kMaxKeysPerKeymap = 240;

// Builds the keymap for `keysyms` (repeats share a key; at most kMaxKeysPerKeymap distinct ones).
// A Control key is a real Control modifier. Throws std::runtime_error when xkbcommon cannot
// compile it.
TypingKeymap typingKeymap(const std::vector<uint32_t>& keysyms);

} // namespace pickora::plugins
