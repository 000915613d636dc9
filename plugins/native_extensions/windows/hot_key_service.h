#pragma once

#include <windows.h>

#include <functional>
#include <optional>
#include <set>

namespace pickora::win {

// A hot key as the app asks for it: the virtual-key code under the current layout and the
// modifiers that must be held.
struct RawHotKey {
    unsigned platformCode = 0;
    bool alt = false, shift = false, meta = false, control = false;
};

// System-wide hot keys of one window: registered with RegisterHotKey, reported when WM_HOTKEY
// reaches that window's procedure (through handleMessage). Each registration's id is its handle.
class HotKeyService {
  public:
    using Listener = std::function<void(int handle)>;

    HotKeyService(HWND window, Listener onHotKey);
    ~HotKeyService();
    HotKeyService(const HotKeyService&) = delete;
    HotKeyService& operator=(const HotKeyService&) = delete;

    // The new registration's handle; nothing when the system refuses it (another program holds
    // the combination: ERROR_HOTKEY_ALREADY_REGISTERED) or the key has no code.
    std::optional<int> createHotKey(const RawHotKey& key);
    // Releases a registration; an unknown handle is ignored.
    void destroyHotKey(int handle);
    // Handles WM_HOTKEY for this service's registrations; other messages are left alone.
    bool handleMessage(UINT message, WPARAM wparam, LPARAM lparam);

    // The modifier flags RegisterHotKey takes for these keys; holding the keys does not repeat.
    static UINT modifierFlags(const RawHotKey& key);

  private:
    HWND window_;
    Listener onHotKey_;
    std::set<int> handles_;
    int nextId_ = 1;
};

} // namespace pickora::win
