/*
 * Hands out ids for one window's hot keys and passes their presses to the listener. createHotKey
 * records each id the system accepted in handles_, and destroyHotKey, handleMessage and the
 * destructor act only on ids in that set.
 */
#include "hot_key_service.h"

namespace pickora::win {

namespace {
// Ids an application may use; the ones above belong to shared libraries.
constexpr int kLastApplicationId = 0xBFFF;
} // namespace

HotKeyService::HotKeyService(HWND window, Listener onHotKey)
    : window_(window), onHotKey_(std::move(onHotKey)) {}

// Windows lets only the thread that registered a hot key release it, so destruction belongs on
// that thread.
HotKeyService::~HotKeyService() {
    for (int handle : handles_)
        ::UnregisterHotKey(window_, handle);
}

UINT HotKeyService::modifierFlags(const RawHotKey& key) {
    return (key.alt ? MOD_ALT : 0) | (key.control ? MOD_CONTROL : 0) | (key.shift ? MOD_SHIFT : 0) |
           (key.meta ? MOD_WIN : 0) | MOD_NOREPEAT;
}

std::optional<int> HotKeyService::createHotKey(const RawHotKey& key) {
    if (key.platformCode == 0 || key.platformCode > 0xFF) return std::nullopt;
    // Skip ids still in use after the counter has come round.
    for (int attempts = 0; attempts < kLastApplicationId; ++attempts) {
        const int id = nextId_;
        // The counter moves on even if registration then fails; after 0xBFFF it returns to 1, so 0
        // is never a handle.
        nextId_ = nextId_ == kLastApplicationId ? 1 : nextId_ + 1;
        if (handles_.count(id)) continue;
        if (!::RegisterHotKey(window_, id, modifierFlags(key), key.platformCode)) return std::nullopt;
        handles_.insert(id);
        return id;
    }
    return std::nullopt;
}

void HotKeyService::destroyHotKey(int handle) {
    if (handles_.erase(handle)) ::UnregisterHotKey(window_, handle);
}

bool HotKeyService::handleMessage(UINT message, WPARAM wparam, LPARAM) {
    if (message != WM_HOTKEY) return false;
    const int handle = static_cast<int>(wparam);
    // An id not registered here is reported as unhandled, leaving the message to others.
    if (!handles_.count(handle)) return false;
    if (onHotKey_) onHotKey_(handle);
    return true;
}

} // namespace pickora::win
