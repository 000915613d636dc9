#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace pickora::win {

// USB HID keyboard usages (page 7, in the 32-bit extended form) and the PC scan codes of the same
// key positions; extended scan codes carry 0xE000.
std::optional<unsigned> scanCodeForUsage(uint32_t usage);
std::optional<uint32_t> usageForScanCode(unsigned scanCode);

// Modifiers that change what a key types. AltGr is Control and Alt together.
struct KeyModifiers {
    bool shift = false, control = false, alt = false;
};

// A key press that types a character: the key's position and the modifiers to hold.
struct KeyStroke {
    uint32_t usage = 0;
    KeyModifiers modifiers;
};

// One keyboard layout of the system, asked about physical keys and characters.
class KeyboardLayout {
  public:
    explicit KeyboardLayout(HKL layout) : layout_(layout) {}
    // The layout of the calling thread (the one the user last chose for it).
    static KeyboardLayout current();
    HKL handle() const { return layout_; }

    // The virtual-key code of the key at this position: what RegisterHotKey takes. Keys that type
    // characters take it from the layout; the others have fixed codes.
    std::optional<unsigned> virtualKey(uint32_t usage) const;
    // The text the key types with these modifiers (a dead key's own character); empty when none.
    std::u32string characters(uint32_t usage, KeyModifiers modifiers = {}) const;
    // The key that types `character`, and the modifiers it needs; nothing when no key does.
    std::optional<KeyStroke> keyForCharacter(char32_t character) const;

  private:
    HKL layout_;
};

// Reports changes of the input language (WM_INPUTLANGCHANGE at the top-level window) with the
// new layout. The message is never consumed: others may want it too.
class KeyboardLayoutWatcher {
  public:
    explicit KeyboardLayoutWatcher(std::function<void(HKL)> onChange) : onChange_(std::move(onChange)) {}
    bool handleMessage(UINT message, WPARAM wparam, LPARAM lparam);

  private:
    std::function<void(HKL)> onChange_;
};

} // namespace pickora::win
