#include "window_manager/windows/window_frame.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace pickora::win;

// A top-level window whose procedure offers every message to the frame first, as the runner does.
class FrameWindowTest : public ::testing::Test {
  protected:
    static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
        auto* frame = reinterpret_cast<WindowFrame*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
        LRESULT result = 0;
        if (frame && frame->handleMessage(message, wparam, lparam, &result)) return result;
        return ::DefWindowProcW(window, message, wparam, lparam);
    }
    void SetUp() override {
        static const ATOM registered = [] {
            WNDCLASSW wc{};
            wc.lpfnWndProc = procedure;
            wc.hInstance = ::GetModuleHandleW(nullptr);
            wc.lpszClassName = L"PickoraFrameTest";
            return ::RegisterClassW(&wc);
        }();
        ASSERT_TRUE(registered);
        window = ::CreateWindowExW(0, L"PickoraFrameTest", L"frame", WS_OVERLAPPEDWINDOW, 50, 50, 400, 300,
                                   nullptr, nullptr, ::GetModuleHandleW(nullptr), nullptr);
        ASSERT_TRUE(window);
        frame = std::make_unique<WindowFrame>(window,
                                              [this](std::string_view name) { events.emplace_back(name); });
        ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(frame.get()));
    }
    void TearDown() override {
        ::SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        ::DestroyWindow(window);
    }
    bool saw(const std::string& name) const {
        return std::find(events.begin(), events.end(), name) != events.end();
    }
    RECT client() const {
        RECT rect{};
        ::GetClientRect(window, &rect);
        return rect;
    }

    HWND window = nullptr;
    std::unique_ptr<WindowFrame> frame;
    std::vector<std::string> events;
};

TEST_F(FrameWindowTest, WindowChangesAreReportedByName) {
    struct Step {
        const char* what;
        std::function<void(HWND)> act;
        std::vector<std::string> expected;
    };
    const Step steps[] = {
        {"show", [](HWND w) { ::ShowWindow(w, SW_SHOWNORMAL); }, {"show", "focus"}},
        {"move",
         [](HWND w) { ::SetWindowPos(w, nullptr, 80, 90, 0, 0, SWP_NOSIZE | SWP_NOZORDER); },
         {"move"}},
        {"resize",
         [](HWND w) { ::SetWindowPos(w, nullptr, 0, 0, 500, 350, SWP_NOMOVE | SWP_NOZORDER); },
         {"resize"}},
        {"minimise", [](HWND w) { ::ShowWindow(w, SW_MINIMIZE); }, {"minimize"}},
        {"restore", [](HWND w) { ::ShowWindow(w, SW_RESTORE); }, {"restore"}},
        {"maximise", [](HWND w) { ::ShowWindow(w, SW_MAXIMIZE); }, {"maximize"}},
        {"unmaximise", [](HWND w) { ::ShowWindow(w, SW_RESTORE); }, {"unmaximize"}},
        {"close", [](HWND w) { ::SendMessageW(w, WM_CLOSE, 0, 0); }, {"close"}},
    };
    for (const auto& step : steps) {
        events.clear();
        step.act(window);
        for (const auto& name : step.expected)
            EXPECT_TRUE(saw(name)) << step.what << ": no " << name;
        if (std::string(step.what) != "close") {
            continue;
        }
        EXPECT_FALSE(::IsWindow(window)) << "the frame reports the close and leaves it to the window";
        window = nullptr;
    }
}

TEST_F(FrameWindowTest, HidingAndBlurAreReported) {
    ::ShowWindow(window, SW_SHOWNORMAL);
    events.clear();
    HWND other = ::CreateWindowExW(0, L"STATIC", L"other", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 100, 100,
                                   nullptr, nullptr, nullptr, nullptr);
    ::SetActiveWindow(other);
    EXPECT_TRUE(saw("blur"));
    ::ShowWindow(window, SW_HIDE);
    EXPECT_TRUE(saw("hide"));
    ::DestroyWindow(other);
}

TEST_F(FrameWindowTest, AHiddenTitleBarGivesItsPlaceToTheClientAreaAndFramelessGivesAll) {
    RECT before = client(), outer{};
    ::GetWindowRect(window, &outer);
    frame->setTitleBarHidden(true);
    RECT hidden = client();
    EXPECT_GT(hidden.bottom, before.bottom) << "the caption's height went to the client area";
    EXPECT_LT(hidden.right, outer.right - outer.left) << "the side frame stays for resizing";

    frame->setFrameless();
    const RECT all = client();
    EXPECT_EQ(all.right, outer.right - outer.left);
    EXPECT_EQ(all.bottom, outer.bottom - outer.top);
}

TEST_F(FrameWindowTest, SizeLimitsAnswerTheSystemsQuestion) {
    MINMAXINFO info{};
    info.ptMinTrackSize = {1, 1};
    info.ptMaxTrackSize = {9999, 9999};
    ::SendMessageW(window, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
    EXPECT_EQ(info.ptMinTrackSize.x, 1) << "no limits yet";
    frame->setMinimumSize(600, 450);
    frame->setMaximumSize(1080, 720);
    ::SendMessageW(window, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
    EXPECT_EQ(info.ptMinTrackSize.x, 600);
    EXPECT_EQ(info.ptMinTrackSize.y, 450);
    EXPECT_EQ(info.ptMaxTrackSize.x, 1080);
    EXPECT_EQ(info.ptMaxTrackSize.y, 720);
}

TEST_F(FrameWindowTest, AWindowOutsideNewLimitsIsBroughtInsideKeepingItsCorner) {
    const auto rect = [this] {
        RECT r{};
        ::GetWindowRect(window, &r);
        return r;
    };
    const RECT before = rect(); // 400 x 300
    frame->setMaximumSize(350, 250);
    RECT now = rect();
    EXPECT_EQ(now.right - now.left, 350);
    EXPECT_EQ(now.bottom - now.top, 250);
    EXPECT_EQ(now.left, before.left);
    EXPECT_EQ(now.top, before.top);
    frame->setMinimumSize(360, 200);
    now = rect();
    EXPECT_EQ(now.right - now.left, 360) << "the minimum wins, as the system's own limits do";
    EXPECT_EQ(now.bottom - now.top, 250) << "a height inside the limits stays";
}

TEST(FrameEdgeTest, EachEdgeResizesFromItsOwnSide) {
    const std::pair<FrameEdge, int> cases[] = {
        {FrameEdge::top, HTTOP},
        {FrameEdge::bottom, HTBOTTOM},
        {FrameEdge::left, HTLEFT},
        {FrameEdge::right, HTRIGHT},
        {FrameEdge::topLeft, HTTOPLEFT},
        {FrameEdge::topRight, HTTOPRIGHT},
        {FrameEdge::bottomLeft, HTBOTTOMLEFT},
        {FrameEdge::bottomRight, HTBOTTOMRIGHT},
    };
    for (const auto& [edge, code] : cases)
        EXPECT_EQ(hitTestCode(edge), code);
}

} // namespace
