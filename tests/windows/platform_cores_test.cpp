/*
 * Checks several Windows components, mostly against the real system: the accent colour, the filter
 * for links, the application data folder, the held keys and the global hot keys. The colour tests
 * write the current user's DWM registry key and replace the colorization reader, and their fixture
 * undoes both. The keyboard tests press keys through the system's input queue and must release
 * them again. The hot key tests register real combinations but hand the messages to the service by
 * direct calls.
 */
#include "link_opener/windows/shell_link_opener.h"
#include "native_extensions/windows/hot_key_service.h"
#include "native_extensions/windows/win32_keyboard_state.h"
#include "platform_services/windows/app_support_folder.h"
#include "system_theme/windows/accent_color.h"

#include <gtest/gtest.h>

#include <optional>

#include <vector>

namespace {

using namespace pickora::win;

constexpr wchar_t kDwmKey[] = L"Software\\Microsoft\\Windows\\DWM";

class AccentColorTest : public ::testing::Test {
  protected:
    // The reader is installed as a plain function pointer and cannot reach a fixture object, so
    // its answers are static. They outlive a test, which is why SetUp resets colorizationKnown.
    static inline DWORD colorization = 0;
    static inline bool colorizationKnown = false;
    static HRESULT WINAPI readColorization(DWORD* color, BOOL* opaque) {
        // With this failure, and no registry value, accentColor has no source left and must return
        // nullopt.
        if (!colorizationKnown) return E_NOTIMPL;
        *color = colorization;
        *opaque = FALSE;
        return S_OK;
    }
    void SetUp() override {
        setColorizationColorReader(&readColorization);
        colorizationKnown = false;
    }
    void TearDown() override {
        // The fake is static and would otherwise keep answering in tests outside this fixture. The
        // registry value goes too, so that no later test reads it.
        setColorizationColorReader(nullptr);
        ::RegDeleteKeyValueW(HKEY_CURRENT_USER, kDwmKey, L"AccentColor");
    }
};

TEST_F(AccentColorTest, TheUsersAccentColourIsReadFromItsByteOrder) {
    // The registry holds the colour as ABGR: in 0xFFD77800 blue is D7, green 78 and red 00.
    // Swapping red and blue gives the ARGB value 0xFF0078D7.
    const DWORD abgr = 0xFFD77800; // Windows' default blue, 0x0078D7
    ASSERT_EQ(::RegSetKeyValueW(HKEY_CURRENT_USER, kDwmKey, L"AccentColor", REG_DWORD, &abgr, sizeof(abgr)),
              ERROR_SUCCESS);
    EXPECT_EQ(accentColor(), 0xFF0078D7u);
}

TEST_F(AccentColorTest, WithoutItTheColourisationColourServesOpaque) {
    ::RegDeleteKeyValueW(HKEY_CURRENT_USER, kDwmKey, L"AccentColor");
    colorizationKnown = true;
    // This colour is already ARGB, so only its alpha changes: C4 becomes FF and E81123 stays as it
    // is.
    colorization = 0xC4E81123;
    EXPECT_EQ(accentColor(), 0xFFE81123u);
    colorizationKnown = false;
    EXPECT_EQ(accentColor(), std::nullopt) << "the app then keeps its fallback";
}

TEST(LinkOpenerTest, OnlyWebAndMailAddressesAreOpened) {
    // The scheme is compared without regard to case, and the scheme alone is not enough: "https:"
    // and "mailto:" name no target, and "http:calc.exe" lacks the slashes. A line break rejects an
    // otherwise valid address.
    const std::pair<const wchar_t*, bool> cases[] = {
        {L"https://tenor.com", true},
        {L"HTTP://example.com/a?b=c", true},
        {L"mailto:someone@example.com", true},
        {L"file:///C:/Windows/System32/calc.exe", false},
        {L"C:\\Windows\\System32\\calc.exe", false},
        {L"calc.exe", false},
        {L"javascript:alert(1)", false},
        {L"ms-settings:display", false},
        {L"https:", false},
        {L"http:calc.exe", false},
        {L"mailto:", false},
        {L"https://example.com/\nsecond", false},
        {L"", false},
    };
    for (const auto& [address, expected] : cases)
        EXPECT_EQ(isOpenableLink(address), expected) << address;
    // openLink must refuse by itself, not only through a caller that asks isOpenableLink first.
    EXPECT_FALSE(openLink(L"C:\\Windows\\System32\\calc.exe"));
}

TEST(AppSupportFolderTest, IsAFolderUnderRoamingApplicationData) {
    const auto folder = appSupportFolder(L"pickora-test");
    ASSERT_TRUE(folder);
    EXPECT_NE(folder->find(L"\\AppData\\Roaming\\pickora-test"), std::wstring::npos) << *folder;
    EXPECT_NE(::GetFileAttributesW(folder->c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(appSupportFolder(L"pickora-test"), folder) << "an existing folder is fine";
    ::RemoveDirectoryW(folder->c_str());
    // The name must be a single folder name. An empty one, a parent step, a separator or a drive
    // colon would lead somewhere other than a new folder directly under Roaming.
    for (const wchar_t* bad : {L"", L"..", L"a\\b", L"a/b", L"c:"})
        EXPECT_EQ(appSupportFolder(bad), std::nullopt) << bad;
}

// The keys the system sees as held, after presses made through the system's own input queue.
TEST(KeyboardStateTest, LeftAndRightControlAreToldApart) {
    auto send = [](WORD key, bool up) {
        INPUT input{};
        input.type = INPUT_KEYBOARD;
        input.ki.wVk = key;
        // Both Control keys have the same base scan code; the extended flag is what marks the
        // right one.
        input.ki.dwFlags = (up ? KEYEVENTF_KEYUP : 0) | (key == VK_RCONTROL ? KEYEVENTF_EXTENDEDKEY : 0);
        ASSERT_EQ(::SendInput(1, &input, sizeof(input)), 1u);
    };
    EXPECT_FALSE(heldKeys().control);
    send(VK_RCONTROL, false);
    HeldKeys keys = heldKeys();
    EXPECT_TRUE(keys.control);
    EXPECT_TRUE(keys.controlRight);
    EXPECT_FALSE(keys.controlLeft);
    EXPECT_FALSE(keys.shift);
    // Injected keys count as held for the whole system, so each press needs its release or it
    // would leak into the tests that follow.
    send(VK_RCONTROL, true);
    send(VK_LCONTROL, false);
    keys = heldKeys();
    EXPECT_TRUE(keys.controlLeft);
    EXPECT_FALSE(keys.controlRight);
    send(VK_LCONTROL, true);
    EXPECT_FALSE(heldKeys().control);
}

// A fast Ctrl+Enter: all four key events are in before the program handles Enter's press, and
// Control counts as held for that press.
TEST(KeyboardStateTest, ControlCountsAsHeldForTheKeyPressedWithIt) {
    HWND window = ::CreateWindowExW(0, L"STATIC", L"keys", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 50, 50, nullptr,
                                    nullptr, nullptr, nullptr);
    ASSERT_TRUE(window);
    ::SetForegroundWindow(window);
    ::SetFocus(window);
    MSG message;
    // Empties the queue of what creating and focusing the window left there, before the keys are
    // sent.
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
        ::DispatchMessageW(&message);
    INPUT inputs[4]{};
    // Control down, Enter down, Enter up, Control up: the entries from index 2 on are the
    // releases.
    const WORD keys[4] = {VK_CONTROL, VK_RETURN, VK_RETURN, VK_CONTROL};
    for (int i = 0; i < 4; ++i) {
        inputs[i].type = INPUT_KEYBOARD;
        inputs[i].ki.wVk = keys[i];
        inputs[i].ki.dwFlags = i >= 2 ? KEYEVENTF_KEYUP : 0;
    }
    ASSERT_EQ(::SendInput(4, inputs, sizeof(INPUT)), 4u);
    std::optional<bool> controlWithEnter;
    const DWORD deadline = ::GetTickCount() + 2000;
    while (!controlWithEnter && ::GetTickCount() < deadline) {
        if (!::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            ::Sleep(10);
            continue;
        }
        // The state is asked for while Enter's press is the message just taken. Control's release
        // may already be queued by then, so the answer has to follow the messages handled so far,
        // not the keyboard at this moment.
        if (message.message == WM_KEYDOWN && message.wParam == VK_RETURN)
            controlWithEnter = heldKeys().control;
        ::DispatchMessageW(&message);
    }
    ::DestroyWindow(window);
    ASSERT_TRUE(controlWithEnter) << "Enter's press never reached the window";
    EXPECT_TRUE(*controlWithEnter);
}

class HotKeyServiceTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The window is never shown; it only serves as the owner of the registered hot keys.
        window = ::CreateWindowExW(0, L"STATIC", L"hot keys", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr,
                                   nullptr, nullptr);
        ASSERT_TRUE(window);
    }
    void TearDown() override { ::DestroyWindow(window); }
    HWND window = nullptr;
    std::vector<int> fired;
};

TEST_F(HotKeyServiceTest, FiresForItsOwnRegistrationsOnly) {
    HotKeyService service(window, [this](int handle) { fired.push_back(handle); });
    const auto handle = service.createHotKey({VK_F9, true, false, false, true});
    ASSERT_TRUE(handle);
    // The WPARAM of WM_HOTKEY carries the id of the registration, which is the handle createHotKey
    // returned.
    EXPECT_TRUE(service.handleMessage(WM_HOTKEY, *handle, 0));
    EXPECT_FALSE(service.handleMessage(WM_HOTKEY, *handle + 100, 0)) << "not ours: left to others";
    EXPECT_FALSE(service.handleMessage(WM_KEYDOWN, *handle, 0));
    // A single entry also proves that the two refused messages did not call the callback.
    EXPECT_EQ(fired, std::vector<int>{*handle});

    service.destroyHotKey(*handle);
    EXPECT_FALSE(service.handleMessage(WM_HOTKEY, *handle, 0));
    service.destroyHotKey(*handle); // a second release does nothing
}

TEST_F(HotKeyServiceTest, ACombinationHeldElsewhereIsRefusedAndFreedAfterRelease) {
    // No WM_HOTKEY is delivered in this test, so the services can do without a callback.
    HotKeyService first(window, nullptr), second(window, nullptr);
    const RawHotKey combination{VK_OEM_PERIOD, true, false, false, true};
    const auto held = first.createHotKey(combination);
    ASSERT_TRUE(held);
    ::SetLastError(0);
    // The caller learns the reason from GetLastError, so the service must leave the system's error
    // in place after a failed registration. The error is cleared first so that an old value cannot
    // pass.
    EXPECT_EQ(second.createHotKey(combination), std::nullopt);
    EXPECT_EQ(::GetLastError(), static_cast<DWORD>(ERROR_HOTKEY_ALREADY_REGISTERED));
    first.destroyHotKey(*held);
    EXPECT_TRUE(second.createHotKey(combination)) << "releasing lets the same combination be chosen again";
    EXPECT_EQ(first.createHotKey({0, true, false, false, true}), std::nullopt) << "a key without a code";
}

TEST(HotKeyModifiersTest, EachFlagMapsToItsModifierAndKeysDoNotRepeat) {
    // MOD_NOREPEAT is set even without modifiers: keeping the keys down then sends one WM_HOTKEY
    // instead of a stream of them.
    EXPECT_EQ(HotKeyService::modifierFlags({VK_F1, false, false, false, false}),
              static_cast<UINT>(MOD_NOREPEAT));
    EXPECT_EQ(HotKeyService::modifierFlags({VK_F1, true, true, true, true}),
              static_cast<UINT>(MOD_ALT | MOD_SHIFT | MOD_WIN | MOD_CONTROL | MOD_NOREPEAT));
    EXPECT_EQ(HotKeyService::modifierFlags({VK_F1, false, true, false, false}),
              static_cast<UINT>(MOD_SHIFT | MOD_NOREPEAT));
}

} // namespace
