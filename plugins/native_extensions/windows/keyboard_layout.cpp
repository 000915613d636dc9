#include "keyboard_layout.h"

#include <array>

namespace pickora::win {

namespace {

constexpr uint32_t kKeyboardPage = 0x70000;

// A key position: its HID usage ID (page 7), its scan code, and its virtual-key code when that
// does not depend on the layout (0: ask the layout).
struct KeyPosition {
    uint16_t usageId;
    uint16_t scanCode;
    uint8_t virtualKey;
};

// From the USB HID Usage Tables (keyboard page) and the scan codes Windows reports for them.
constexpr std::array kKeyPositions = std::to_array<KeyPosition>({
    {0x04, 0x1E, 0},
    {0x05, 0x30, 0},
    {0x06, 0x2E, 0},
    {0x07, 0x20, 0},
    {0x08, 0x12, 0},
    {0x09, 0x21, 0},
    {0x0A, 0x22, 0},
    {0x0B, 0x23, 0},
    {0x0C, 0x17, 0},
    {0x0D, 0x24, 0},
    {0x0E, 0x25, 0},
    {0x0F, 0x26, 0},
    {0x10, 0x32, 0},
    {0x11, 0x31, 0},
    {0x12, 0x18, 0},
    {0x13, 0x19, 0},
    {0x14, 0x10, 0},
    {0x15, 0x13, 0},
    {0x16, 0x1F, 0},
    {0x17, 0x14, 0},
    {0x18, 0x16, 0},
    {0x19, 0x2F, 0},
    {0x1A, 0x11, 0},
    {0x1B, 0x2D, 0},
    {0x1C, 0x15, 0},
    {0x1D, 0x2C, 0}, // A to Z
    {0x1E, 0x02, 0},
    {0x1F, 0x03, 0},
    {0x20, 0x04, 0},
    {0x21, 0x05, 0},
    {0x22, 0x06, 0},
    {0x23, 0x07, 0},
    {0x24, 0x08, 0},
    {0x25, 0x09, 0},
    {0x26, 0x0A, 0},
    {0x27, 0x0B, 0}, // 1 to 0
    {0x28, 0x1C, VK_RETURN},
    {0x29, 0x01, VK_ESCAPE},
    {0x2A, 0x0E, VK_BACK},
    {0x2B, 0x0F, VK_TAB},
    {0x2C, 0x39, VK_SPACE},
    {0x2D, 0x0C, 0}, // minus
    {0x2E, 0x0D, 0}, // equal
    {0x2F, 0x1A, 0}, // bracket left
    {0x30, 0x1B, 0}, // bracket right
    {0x31, 0x2B, 0}, // backslash
    {0x32, 0x2B, 0}, // the ISO key left of Enter shares the backslash's scan code
    {0x33, 0x27, 0}, // semicolon
    {0x34, 0x28, 0}, // quote
    {0x35, 0x29, 0}, // backquote
    {0x36, 0x33, 0}, // comma
    {0x37, 0x34, 0}, // period
    {0x38, 0x35, 0}, // slash
    {0x39, 0x3A, VK_CAPITAL},
    {0x3A, 0x3B, VK_F1},
    {0x3B, 0x3C, VK_F2},
    {0x3C, 0x3D, VK_F3},
    {0x3D, 0x3E, VK_F4},
    {0x3E, 0x3F, VK_F5},
    {0x3F, 0x40, VK_F6},
    {0x40, 0x41, VK_F7},
    {0x41, 0x42, VK_F8},
    {0x42, 0x43, VK_F9},
    {0x43, 0x44, VK_F10},
    {0x44, 0x57, VK_F11},
    {0x45, 0x58, VK_F12},
    {0x46, 0xE037, VK_SNAPSHOT},
    {0x47, 0x46, VK_SCROLL},
    {0x48, 0x45, VK_PAUSE},
    {0x49, 0xE052, VK_INSERT},
    {0x4A, 0xE047, VK_HOME},
    {0x4B, 0xE049, VK_PRIOR},
    {0x4C, 0xE053, VK_DELETE},
    {0x4D, 0xE04F, VK_END},
    {0x4E, 0xE051, VK_NEXT},
    {0x4F, 0xE04D, VK_RIGHT},
    {0x50, 0xE04B, VK_LEFT},
    {0x51, 0xE050, VK_DOWN},
    {0x52, 0xE048, VK_UP},
    {0x53, 0xE045, VK_NUMLOCK},
    {0x54, 0xE035, VK_DIVIDE},
    {0x55, 0x37, VK_MULTIPLY},
    {0x56, 0x4A, VK_SUBTRACT},
    {0x57, 0x4E, VK_ADD},
    {0x58, 0xE01C, VK_RETURN},
    {0x59, 0x4F, VK_NUMPAD1},
    {0x5A, 0x50, VK_NUMPAD2},
    {0x5B, 0x51, VK_NUMPAD3},
    {0x5C, 0x4B, VK_NUMPAD4},
    {0x5D, 0x4C, VK_NUMPAD5},
    {0x5E, 0x4D, VK_NUMPAD6},
    {0x5F, 0x47, VK_NUMPAD7},
    {0x60, 0x48, VK_NUMPAD8},
    {0x61, 0x49, VK_NUMPAD9},
    {0x62, 0x52, VK_NUMPAD0},
    {0x63, 0x53, VK_DECIMAL},
    {0x64, 0x56, 0}, // the ISO key right of left Shift
    {0x65, 0xE05D, VK_APPS},
    {0x67, 0x59, VK_OEM_NEC_EQUAL},
    {0x68, 0x64, VK_F13},
    {0x69, 0x65, VK_F14},
    {0x6A, 0x66, VK_F15},
    {0x6B, 0x67, VK_F16},
    {0x6C, 0x68, VK_F17},
    {0x6D, 0x69, VK_F18},
    {0x6E, 0x6A, VK_F19},
    {0x6F, 0x6B, VK_F20},
    {0x70, 0x6C, VK_F21},
    {0x71, 0x6D, VK_F22},
    {0x72, 0x6E, VK_F23},
    {0x73, 0x76, VK_F24},
    {0x85, 0x7E, VK_SEPARATOR},
    {0x87, 0x73, 0}, // the Japanese Ro key
    {0x88, 0x70, VK_KANA},
    {0x89, 0x7D, 0}, // the Japanese Yen key
    {0x8A, 0x79, VK_CONVERT},
    {0x8B, 0x7B, VK_NONCONVERT},
    {0xE0, 0x1D, VK_LCONTROL},
    {0xE1, 0x2A, VK_LSHIFT},
    {0xE2, 0x38, VK_LMENU},
    {0xE3, 0xE05B, VK_LWIN},
    {0xE4, 0xE01D, VK_RCONTROL},
    {0xE5, 0x36, VK_RSHIFT},
    {0xE6, 0xE038, VK_RMENU},
    {0xE7, 0xE05C, VK_RWIN},
});

const KeyPosition* positionForUsage(uint32_t usage) {
    if ((usage & 0xFFFF0000u) != kKeyboardPage) return nullptr;
    for (const auto& position : kKeyPositions)
        if (position.usageId == (usage & 0xFFFFu)) return &position;
    return nullptr;
}

} // namespace

std::optional<unsigned> scanCodeForUsage(uint32_t usage) {
    if (const KeyPosition* position = positionForUsage(usage)) return position->scanCode;
    return std::nullopt;
}

std::optional<uint32_t> usageForScanCode(unsigned scanCode) {
    for (const auto& position : kKeyPositions)
        if (position.scanCode == scanCode) return kKeyboardPage | position.usageId;
    return std::nullopt;
}

KeyboardLayout KeyboardLayout::current() {
    return KeyboardLayout(::GetKeyboardLayout(0));
}

std::optional<unsigned> KeyboardLayout::virtualKey(uint32_t usage) const {
    const KeyPosition* position = positionForUsage(usage);
    if (!position) return std::nullopt;
    if (position->virtualKey) return position->virtualKey;
    const UINT code = ::MapVirtualKeyExW(position->scanCode, MAPVK_VSC_TO_VK_EX, layout_);
    if (code == 0) return std::nullopt;
    return code;
}

std::u32string KeyboardLayout::characters(uint32_t usage, KeyModifiers modifiers) const {
    const KeyPosition* position = positionForUsage(usage);
    const std::optional<unsigned> code = virtualKey(usage);
    if (!position || !code) return {};
    BYTE state[256] = {};
    if (modifiers.shift) state[VK_SHIFT] = state[VK_LSHIFT] = 0x80;
    if (modifiers.control) state[VK_CONTROL] = state[VK_LCONTROL] = 0x80;
    if (modifiers.alt) state[VK_MENU] = state[VK_RMENU] = 0x80;
    wchar_t buffer[8] = {};
    // Flag 4 keeps the thread's dead-key state as it is (Windows 10 1607 and later).
    constexpr UINT kKeepKeyboardState = 4;
    int count =
        ::ToUnicodeEx(*code, position->scanCode & 0xFF, state, buffer, 8, kKeepKeyboardState, layout_);
    if (count < 0) {
        // A dead key: its own character is in the buffer. Systems that ignore the flag keep the
        // dead key pending; pressing it again clears it.
        const wchar_t dead = buffer[0];
        wchar_t scratch[8];
        for (int i = 0; i < 4; ++i)
            if (::ToUnicodeEx(*code, position->scanCode & 0xFF, state, scratch, 8, kKeepKeyboardState,
                              layout_) >= 0)
                break;
        buffer[0] = dead;
        count = 1;
    }
    std::u32string text;
    for (int i = 0; i < count && i < 8; ++i) {
        const wchar_t unit = buffer[i];
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < count && buffer[i + 1] >= 0xDC00 &&
            buffer[i + 1] <= 0xDFFF) {
            text.push_back(0x10000 + ((char32_t(unit) - 0xD800) << 10) + (char32_t(buffer[i + 1]) - 0xDC00));
            ++i;
        } else {
            text.push_back(unit);
        }
    }
    // Control characters (Backspace, Enter, Escape, Tab) are not characters a key is known by.
    if (text.size() == 1 && (text[0] < 0x20 || text[0] == 0x7F)) return {};
    return text;
}

std::optional<KeyStroke> KeyboardLayout::keyForCharacter(char32_t character) const {
    if (character > 0xFFFF) return std::nullopt; // no layout maps a single key press beyond the BMP
    const SHORT result = ::VkKeyScanExW(static_cast<wchar_t>(character), layout_);
    if (result == -1) return std::nullopt;
    const UINT scanCode = ::MapVirtualKeyExW(LOBYTE(result), MAPVK_VK_TO_VSC_EX, layout_);
    const std::optional<uint32_t> usage = usageForScanCode(scanCode);
    if (!usage) return std::nullopt;
    const BYTE shiftState = HIBYTE(result);
    return KeyStroke{*usage, {(shiftState & 1) != 0, (shiftState & 2) != 0, (shiftState & 4) != 0}};
}

bool KeyboardLayoutWatcher::handleMessage(UINT message, WPARAM, LPARAM lparam) {
    if (message == WM_INPUTLANGCHANGE && onChange_) onChange_(reinterpret_cast<HKL>(lparam));
    return false;
}

} // namespace pickora::win
