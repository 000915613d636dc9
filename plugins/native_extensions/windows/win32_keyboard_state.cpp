#include "win32_keyboard_state.h"

#include <windows.h>

namespace pickora::win {

namespace {
bool down(int key) {
    return (::GetAsyncKeyState(key) & 0x8000) != 0;
}
} // namespace

HeldKeys heldKeys() {
    HeldKeys keys;
    keys.controlLeft = down(VK_LCONTROL);
    keys.controlRight = down(VK_RCONTROL);
    keys.control = keys.controlLeft || keys.controlRight || down(VK_CONTROL);
    keys.shift = down(VK_SHIFT);
    keys.alt = down(VK_MENU);
    keys.meta = down(VK_LWIN) || down(VK_RWIN);
    return keys;
}

} // namespace pickora::win
