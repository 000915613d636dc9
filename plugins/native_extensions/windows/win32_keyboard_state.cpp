#include "win32_keyboard_state.h"

#include <windows.h>

namespace pickora::win {

namespace {
// Held as of the key message being handled (a fast Ctrl+Enter has let Control go by the time
// Enter is handled), or held now (a key pressed since, or one held while another program had
// the focus).
bool down(int key) {
    return ((::GetKeyState(key) | ::GetAsyncKeyState(key)) & 0x8000) != 0;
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
