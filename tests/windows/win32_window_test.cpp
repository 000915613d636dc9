#include "win32_window.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr wchar_t kThemeKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";

class TestWindow : public Win32Window {
  public:
    bool createAnswer = true;
    int created = 0, destroyed = 0;

  protected:
    bool onCreate() override {
        ++created;
        return createAnswer;
    }
    void onDestroy() override { ++destroyed; }
};

bool classRegistered() {
    WNDCLASSEXW info{};
    info.cbSize = sizeof(info);
    return ::GetClassInfoExW(::GetModuleHandleW(nullptr), RUNNER_WINDOW_CLASS, &info);
}

RECT windowRect(HWND window) {
    RECT rect{};
    ::GetWindowRect(window, &rect);
    return rect;
}

void pumpMessages() {
    MSG message;
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
}

TEST(Win32WindowTest, LengthsScaleToTheDpiTruncatedTowardZero) {
    struct Case {
        unsigned source;
        unsigned dpi;
        int expected;
    };
    const Case cases[] = {{10, 96, 10},     {1280, 96, 1280}, {10, 144, 15}, {1280, 144, 1920},
                          {720, 144, 1080}, {10, 120, 12},    {1, 168, 1},   {719, 120, 898}};
    for (const auto& c : cases)
        EXPECT_EQ(scaleToDpi(c.source, c.dpi / 96.0), c.expected) << c.source << "@" << c.dpi;
}

TEST(Win32WindowTest, CreatesHiddenAtTheRequestedGeometry) {
    TestWindow window;
    ASSERT_TRUE(window.create(L"pickora", {10, 10}, {1280, 720}));
    EXPECT_EQ(window.created, 1);
    EXPECT_FALSE(::IsWindowVisible(window.getHandle()));
    const RECT rect = windowRect(window.getHandle());
    EXPECT_EQ(rect.left, 10);
    EXPECT_EQ(rect.top, 10);
    EXPECT_EQ(rect.right - rect.left, 1280);
    EXPECT_EQ(rect.bottom - rect.top, 720);
    EXPECT_EQ(::GetWindowLongW(window.getHandle(), GWL_STYLE) & WS_OVERLAPPEDWINDOW, WS_OVERLAPPEDWINDOW);
    EXPECT_FALSE(window.show()); // not visible before
    EXPECT_TRUE(::IsWindowVisible(window.getHandle()));
    EXPECT_TRUE(window.show());
}

TEST(Win32WindowTest, FailedOnCreateFailsCreation) {
    TestWindow window;
    window.createAnswer = false;
    EXPECT_FALSE(window.create(L"pickora", {10, 10}, {200, 100}));
}

TEST(Win32WindowTest, TheLastLivingObjectUnregistersTheClass) {
    auto first = std::make_unique<TestWindow>();
    ASSERT_TRUE(first->create(L"first", {10, 10}, {200, 100}));
    {
        TestWindow second;
        ASSERT_TRUE(second.create(L"second", {20, 20}, {200, 100}));
        second.destroy();
        EXPECT_GT(second.destroyed, 0);
    }
    EXPECT_TRUE(classRegistered()) << "a second window's end must not take the class from the first";
    ASSERT_TRUE(::IsWindow(first->getHandle()));
    first.reset();
    EXPECT_FALSE(classRegistered());

    // And the class comes back for the next window.
    TestWindow third;
    EXPECT_TRUE(third.create(L"third", {10, 10}, {200, 100}));
}

TEST(Win32WindowTest, ContentFillsTheClientAreaAndTakesTheFocus) {
    TestWindow window;
    ASSERT_TRUE(window.create(L"pickora", {10, 10}, {400, 300}));
    HWND content = ::CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, HWND_MESSAGE,
                                     nullptr, nullptr, nullptr);
    window.show();
    window.attachContent(content);
    EXPECT_EQ(::GetParent(content), window.getHandle());
    auto expectFills = [&] {
        RECT client = window.getClientArea(), child{};
        ::GetClientRect(content, &child);
        EXPECT_EQ(child.right, client.right);
        EXPECT_EQ(child.bottom, client.bottom);
    };
    expectFills();
    EXPECT_EQ(::GetFocus(), content);

    ::SetWindowPos(window.getHandle(), nullptr, 0, 0, 500, 420, SWP_NOMOVE | SWP_NOZORDER);
    expectFills();

    ::SetFocus(window.getHandle());
    ::SendMessageW(window.getHandle(), WM_ACTIVATE, WA_ACTIVE, 0);
    EXPECT_EQ(::GetFocus(), content);
}

TEST(Win32WindowTest, DpiChangeMovesToTheSuggestedRectangle) {
    TestWindow window;
    ASSERT_TRUE(window.create(L"pickora", {10, 10}, {400, 300}));
    RECT suggested{30, 40, 630, 490};
    EXPECT_EQ(::SendMessageW(window.getHandle(), WM_DPICHANGED, MAKEWPARAM(144, 144),
                             reinterpret_cast<LPARAM>(&suggested)),
              0);
    const RECT rect = windowRect(window.getHandle());
    EXPECT_EQ(rect.left, 30);
    EXPECT_EQ(rect.top, 40);
    EXPECT_EQ(rect.right, 630);
    EXPECT_EQ(rect.bottom, 490);
}

TEST(Win32WindowTest, DestructionQuitsTheLoopOnlyWhenAsked) {
    auto quitPosted = [](bool quit) {
        TestWindow window;
        EXPECT_TRUE(window.create(L"pickora", {10, 10}, {200, 100}));
        window.quitWhenDestroyed(quit);
        ::DestroyWindow(window.getHandle());
        EXPECT_EQ(window.getHandle(), nullptr);
        MSG message;
        const bool posted = ::PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
        if (posted) {
            EXPECT_EQ(message.wParam, 0u);
        }
        return posted;
    };
    EXPECT_TRUE(quitPosted(true));
    EXPECT_FALSE(quitPosted(false));
}

// What the system sends to close the window: a close, and the end of a session, which comes as a
// question and then the answer. The window goes on the close and on a session that does end, by
// the same path (released, then the loop told to quit), and stays when the log-off is cancelled.
TEST(Win32WindowTest, TheSystemsCloseAndTheSessionsEndDestroyTheWindow) {
    struct Case {
        const char* what;
        UINT message;
        WPARAM wparam;
        LPARAM lparam;
        LRESULT answer;
        bool destroyed;
    };
    const Case cases[] = {
        {"a close", WM_CLOSE, 0, 0, 0, true},
        {"the question before a log-off", WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF, TRUE, false},
        {"the question before a shutdown", WM_QUERYENDSESSION, 0, 0, TRUE, false},
        {"a log-off", WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF, 0, true},
        {"a shutdown", WM_ENDSESSION, TRUE, 0, 0, true},
        {"a log-off cancelled", WM_ENDSESSION, FALSE, ENDSESSION_LOGOFF, 0, false},
    };
    for (const auto& c : cases) {
        TestWindow window;
        ASSERT_TRUE(window.create(L"pickora", {10, 10}, {200, 100}));
        window.quitWhenDestroyed(true);
        HWND handle = window.getHandle();
        const int releasedBefore = window.destroyed; // creation starts with a release
        EXPECT_EQ(::SendMessageW(handle, c.message, c.wparam, c.lparam), c.answer) << c.what;
        EXPECT_EQ(!::IsWindow(handle), c.destroyed) << c.what;
        EXPECT_EQ(window.getHandle() == nullptr, c.destroyed) << c.what;
        EXPECT_EQ(window.destroyed > releasedBefore, c.destroyed)
            << c.what << ": what the window holds is released";
        MSG quit;
        EXPECT_EQ(::PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE) != 0, c.destroyed) << c.what;
        // The window the case left is destroyed with the object, without a quit for the next one.
        window.quitWhenDestroyed(false);
    }
}

// The frame theme, seen through the one call into the window manager.
class FrameThemeTest : public ::testing::Test {
  protected:
    struct Call {
        HWND window;
        DWORD attribute;
        BOOL value;
    };
    static inline std::vector<Call> calls;

    static HRESULT WINAPI record(HWND window, DWORD attribute, LPCVOID value, DWORD size) {
        EXPECT_EQ(size, sizeof(BOOL));
        calls.push_back({window, attribute, *static_cast<const BOOL*>(value)});
        return S_OK;
    }
    void SetUp() override {
        calls.clear();
        Win32Window::setDwmAttributeSetter(&record);
    }
    void TearDown() override {
        Win32Window::setDwmAttributeSetter(nullptr);
        ::RegDeleteKeyValueW(HKEY_CURRENT_USER, kThemeKey, L"AppsUseLightTheme");
    }
    static void setLightTheme(DWORD value) {
        ASSERT_EQ(::RegSetKeyValueW(HKEY_CURRENT_USER, kThemeKey, L"AppsUseLightTheme", REG_DWORD, &value,
                                    sizeof(value)),
                  ERROR_SUCCESS);
    }
};

TEST_F(FrameThemeTest, DarkAppThemeGivesADarkFrameAndAChangeFollowsTheColourisationMessage) {
    setLightTheme(0);
    TestWindow window;
    ASSERT_TRUE(window.create(L"pickora", {10, 10}, {200, 100}));
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].window, window.getHandle());
    EXPECT_EQ(calls[0].attribute, 20u);
    EXPECT_TRUE(calls[0].value);

    setLightTheme(1);
    EXPECT_EQ(::SendMessageW(window.getHandle(), WM_DWMCOLORIZATIONCOLORCHANGED, 0, 0), 0);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_FALSE(calls[1].value);
}

TEST_F(FrameThemeTest, WithoutTheSettingTheFrameIsLeftAlone) {
    ::RegDeleteKeyValueW(HKEY_CURRENT_USER, kThemeKey, L"AppsUseLightTheme");
    TestWindow window;
    ASSERT_TRUE(window.create(L"pickora", {10, 10}, {200, 100}));
    ::SendMessageW(window.getHandle(), WM_DWMCOLORIZATIONCOLORCHANGED, 0, 0);
    pumpMessages();
    EXPECT_TRUE(calls.empty());
}

} // namespace
