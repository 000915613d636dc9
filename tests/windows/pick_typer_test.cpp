#include "native_extensions/windows/win32_pick_typer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace pickora::win {
namespace {

// What the inputs would type, as text: a Unicode unit as itself, Enter as "⏎", Tab as "⇥".
std::wstring described(const std::vector<INPUT>& inputs) {
    std::wstring out;
    for (size_t i = 0; i < inputs.size(); i += 2) {
        const KEYBDINPUT& down = inputs[i].ki;
        const KEYBDINPUT& up = inputs[i + 1].ki;
        EXPECT_EQ(down.dwFlags & KEYEVENTF_KEYUP, 0u);
        EXPECT_NE(up.dwFlags & KEYEVENTF_KEYUP, 0u);
        EXPECT_EQ(down.wVk, up.wVk);
        EXPECT_EQ(down.wScan, up.wScan);
        if (down.dwFlags & KEYEVENTF_UNICODE)
            out += wchar_t(down.wScan);
        else
            out += down.wVk == VK_RETURN ? L"⏎" : down.wVk == VK_TAB ? L"⇥" : L"?";
    }
    return out;
}

TEST(PickTyperInputsTest, EachUnitIsAPressAndAReleaseAndLineBreaksAreKeys) {
    const struct {
        std::wstring text, typed;
    } cases[] = {
        {L"", L""},
        {L"(╯°□°)╯︵ ┻━┻", L"(╯°□°)╯︵ ┻━┻"},
        {L"🍕", L"\xd83c\xdf55"},                    // a surrogate pair, in order
        {L"👍🏽", L"\xd83d\xdc4d\xd83c\xdffd"}, // with its skin tone
        {L"a\nb\r\nc\rd\te", L"a⏎b⏎c⏎d⇥e"},         // CR LF is one Enter
        {L"x\x01\x1b\x7fy", L"xy"},                 // no key for other controls
    };
    for (const auto& c : cases) {
        const std::vector<INPUT> inputs = typingInputs(c.text);
        ASSERT_EQ(inputs.size() % 2, 0u);
        EXPECT_EQ(described(inputs), c.typed);
    }
}

TEST(PickTyperInputsTest, PasteIsControlV) {
    const std::vector<INPUT> inputs = pasteInputs();
    ASSERT_EQ(inputs.size(), 4u);
    EXPECT_EQ(inputs[0].ki.wVk, VK_CONTROL);
    EXPECT_EQ(inputs[0].ki.dwFlags, 0u);
    EXPECT_EQ(inputs[1].ki.wVk, 'V');
    EXPECT_EQ(inputs[2].ki.dwFlags, DWORD(KEYEVENTF_KEYUP));
    EXPECT_EQ(inputs[3].ki.wVk, VK_CONTROL);
    EXPECT_EQ(inputs[3].ki.dwFlags, DWORD(KEYEVENTF_KEYUP));
}

// Runs the message loop until `done` or the time is up.
bool pumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(3)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        MSG message;
        while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            ::TranslateMessage(&message);
            ::DispatchMessageW(&message);
        }
        ::Sleep(10);
    }
    return true;
}

std::wstring textOf(HWND window) {
    std::wstring text(size_t(::GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(size_t(::GetWindowTextW(window, text.data(), int(text.size()))));
    return text;
}

// Typed through the system's input queue into a text field of this test, as the field's owner
// would receive a pick.
TEST(PickTyperTest, TypesIntoTheFocusedTextField) {
    HWND field = ::CreateWindowExW(0, L"EDIT", L"", WS_OVERLAPPEDWINDOW | WS_VISIBLE | ES_AUTOHSCROLL, 40, 40,
                                   300, 80, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(field);
    ASSERT_TRUE(bringToForeground(field));
    ::SetFocus(field);
    ASSERT_TRUE(pumpUntil([&] { return ::GetForegroundWindow() == field && ::GetFocus() == field; }))
        << "the test's field did not get the focus";
    // Our own window is never the one to type into.
    EXPECT_TRUE(belongsToThisProcess(field));
    EXPECT_FALSE(belongsToThisProcess(nullptr));

    const std::wstring pick = L"ok é 🍕";
    ASSERT_TRUE(sendInputs(typingInputs(pick)));
    EXPECT_TRUE(pumpUntil([&] { return textOf(field) == pick; }))
        << "typed: " << textOf(field).size() << " units";
    ::DestroyWindow(field);
    // A window that has gone cannot come forward.
    EXPECT_FALSE(bringToForeground(field));
    EXPECT_FALSE(bringToForeground(nullptr));
}

} // namespace
} // namespace pickora::win
