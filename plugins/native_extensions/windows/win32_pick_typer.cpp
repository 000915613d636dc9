#include "win32_pick_typer.h"

namespace pickora::win {

namespace {

INPUT unicodeKey(wchar_t unit, bool up) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wScan = static_cast<WORD>(unit);
    input.ki.dwFlags = KEYEVENTF_UNICODE | (up ? KEYEVENTF_KEYUP : 0);
    return input;
}

INPUT virtualKey(WORD key, bool up) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = key;
    input.ki.wScan = static_cast<WORD>(::MapVirtualKeyW(key, MAPVK_VK_TO_VSC));
    input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    return input;
}

} // namespace

bool belongsToThisProcess(HWND window) {
    DWORD process = 0;
    return window && ::GetWindowThreadProcessId(window, &process) && process == ::GetCurrentProcessId();
}

bool bringToForeground(HWND window) {
    if (!window || !::IsWindow(window)) return false;
    if (::IsIconic(window)) ::ShowWindow(window, SW_RESTORE);
    // Refused only when this process has lost the right to it, which the caller sees as the
    // foreground staying elsewhere.
    ::SetForegroundWindow(window);
    return true;
}

std::vector<INPUT> typingInputs(std::wstring_view text) {
    std::vector<INPUT> inputs;
    inputs.reserve(text.size() * 2);
    for (size_t i = 0; i < text.size(); ++i) {
        const wchar_t unit = text[i];
        if (unit == L'\r' && i + 1 < text.size() && text[i + 1] == L'\n') continue; // one Enter for CR LF
        if (unit == L'\n' || unit == L'\r' || unit == L'\t') {
            const WORD key = unit == L'\t' ? VK_TAB : VK_RETURN;
            inputs.push_back(virtualKey(key, false));
            inputs.push_back(virtualKey(key, true));
            continue;
        }
        if (unit < 0x20 || (unit >= 0x7f && unit < 0xa0)) continue;
        inputs.push_back(unicodeKey(unit, false));
        inputs.push_back(unicodeKey(unit, true));
    }
    return inputs;
}

std::vector<INPUT> pasteInputs() {
    return {virtualKey(VK_CONTROL, false), virtualKey('V', false), virtualKey('V', true),
            virtualKey(VK_CONTROL, true)};
}

bool sendInputs(std::vector<INPUT> inputs) {
    if (inputs.empty()) return true;
    const UINT sent = ::SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
    return sent == inputs.size();
}

} // namespace pickora::win
