/*
 * Checks the translations between HID keyboard usages, scan codes, virtual keys and characters,
 * and the watcher that reports a layout change. Scan codes are mapped without a layout, while the
 * other translations go through a KeyboardLayout built on the handle from usLayout. The watcher
 * gets its messages by direct calls, so no window or message loop is needed.
 */
#include "native_extensions/windows/keyboard_layout.h"

#include <gtest/gtest.h>

namespace {

using namespace pickora::win;

// Puts a key's id on HID usage page 7, the keyboard page: key(0x04) gives 0x70004, the position of
// A.
constexpr uint32_t key(uint16_t id) {
    return 0x70000u | id;
}

// The layout of the United States, loaded for the test whatever the prefix's default is.
HKL usLayout() {
    // Being static, the layout is loaded once, on the first call, and later calls return the same
    // handle.
    static HKL layout = ::LoadKeyboardLayoutW(L"00000409", 0);
    return layout;
}

TEST(KeyboardLayoutTest, UsagesAndScanCodesMapBothWays) {
    struct Case {
        uint32_t usage;
        unsigned scanCode;
    };
    // A high byte of 0xE0 marks an extended key. Left Control is 0x1D and right Control 0xE01D, so
    // dropping the prefix would merge the two and break the way back.
    const Case cases[] = {
        {key(0x04), 0x1E},   {key(0x1D), 0x2C},   {key(0x1E), 0x02},   {key(0x27), 0x0B}, {key(0x28), 0x1C},
        {key(0x37), 0x34},   {key(0x36), 0x33},   {key(0x2B), 0x0F},   {key(0x3A), 0x3B}, {key(0x45), 0x58},
        {key(0x4F), 0xE04D}, {key(0x52), 0xE048}, {key(0x58), 0xE01C}, {key(0x64), 0x56}, {key(0xE0), 0x1D},
        {key(0xE4), 0xE01D}, {key(0xE3), 0xE05B}, {key(0xE6), 0xE038},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(scanCodeForUsage(c.usage), c.scanCode) << std::hex << c.usage;
        EXPECT_EQ(usageForScanCode(c.scanCode), c.usage) << std::hex << c.scanCode;
    }
    EXPECT_EQ(scanCodeForUsage(0x0C00E9), std::nullopt) << "a consumer-page usage is no keyboard key";
    EXPECT_EQ(scanCodeForUsage(key(0x03)), std::nullopt);
    EXPECT_EQ(usageForScanCode(0x7F), std::nullopt);
}

TEST(KeyboardLayoutTest, VirtualKeysOfTheUsLayout) {
    ASSERT_TRUE(usLayout());
    const KeyboardLayout layout(usLayout());
    struct Case {
        uint32_t usage;
        unsigned virtualKey;
    };
    // The left arrow (0x50) and keypad 4 (0x5C) share a scan code apart from the extended prefix,
    // yet must give VK_LEFT and VK_NUMPAD4, the digit rather than the navigation key.
    const Case cases[] = {
        {key(0x37), VK_OEM_PERIOD}, {key(0x36), VK_OEM_COMMA}, {key(0x04), 'A'},
        {key(0x1D), 'Z'},           {key(0x1E), '1'},          {key(0x2B), VK_TAB},
        {key(0x50), VK_LEFT},       {key(0x5C), VK_NUMPAD4},   {key(0x3A), VK_F1},
        {key(0xE4), VK_RCONTROL},   {key(0x2D), VK_OEM_MINUS}, {key(0x38), VK_OEM_2},
    };
    for (const auto& c : cases)
        EXPECT_EQ(layout.virtualKey(c.usage), c.virtualKey) << std::hex << c.usage;
    EXPECT_EQ(layout.virtualKey(key(0x03)), std::nullopt);
}

TEST(KeyboardLayoutTest, CharactersOfKeysUnderTheUsLayout) {
    const KeyboardLayout layout(usLayout());
    EXPECT_EQ(layout.characters(key(0x37)), U".");
    EXPECT_EQ(layout.characters(key(0x37), {.shift = true}), U">");
    EXPECT_EQ(layout.characters(key(0x04)), U"a");
    EXPECT_EQ(layout.characters(key(0x04), {.shift = true}), U"A");
    EXPECT_EQ(layout.characters(key(0x1F), {.shift = true}), U"@");
    EXPECT_EQ(layout.characters(key(0x2B)), U"") << "Tab types no character a key is known by";
    EXPECT_EQ(layout.characters(key(0x50)), U"");
}

TEST(KeyboardLayoutTest, KeyForCharacterFindsThePositionAndTheModifiers) {
    const KeyboardLayout layout(usLayout());
    const auto comma = layout.keyForCharacter(U',');
    ASSERT_TRUE(comma);
    EXPECT_EQ(comma->usage, key(0x36));
    EXPECT_FALSE(comma->modifiers.shift);
    const auto greater = layout.keyForCharacter(U'>');
    ASSERT_TRUE(greater);
    EXPECT_EQ(greater->usage, key(0x37));
    EXPECT_TRUE(greater->modifiers.shift);
    EXPECT_EQ(layout.keyForCharacter(U'\u00e9'), std::nullopt) << "no US key types é";
    EXPECT_EQ(layout.keyForCharacter(U'\U0001F600'), std::nullopt);
}

TEST(KeyboardLayoutTest, ALanguageChangeReportsTheNewLayoutAndLeavesTheMessageToOthers) {
    HKL reported = nullptr;
    KeyboardLayoutWatcher watcher([&](HKL layout) { reported = layout; });
    EXPECT_FALSE(watcher.handleMessage(WM_INPUTLANGCHANGE, 0, reinterpret_cast<LPARAM>(usLayout())));
    EXPECT_EQ(reported, usLayout());
    // Cleared so that a report for WM_KEYDOWN, which carries the same layout in its LPARAM, would
    // show.
    reported = nullptr;
    EXPECT_FALSE(watcher.handleMessage(WM_KEYDOWN, 0, reinterpret_cast<LPARAM>(usLayout())));
    EXPECT_EQ(reported, nullptr);
}

} // namespace
