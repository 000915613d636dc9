#pragma once

#include <windows.h>

#include <string_view>
#include <vector>

namespace pickora::win {

// Whether a window belongs to this process (never one to type a pick into).
bool belongsToThisProcess(HWND window);

// Asks for `window` to come to the foreground; false when it is gone. Whether it came shows in
// GetForegroundWindow(), which may follow a moment later.
bool bringToForeground(HWND window);

// The key inputs that type `text` into the focused window: each UTF-16 unit a press and a
// release with KEYEVENTF_UNICODE (a surrogate pair is two units, as the receiver expects),
// a line break as the Enter key and a tab as the Tab key; other control characters are left out.
std::vector<INPUT> typingInputs(std::wstring_view text);
// The paste shortcut: Control down, V down and up, Control up.
std::vector<INPUT> pasteInputs();

// Sends the inputs at once, so that no other input comes between them; false when the system
// took fewer (another desktop is in front, or a program of higher integrity has the focus).
bool sendInputs(std::vector<INPUT> inputs);

} // namespace pickora::win
