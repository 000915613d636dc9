// The runner as the user starts it, with the stub engine in place of the real one: the stub logs
// every call it receives (PICKORA_STUB_ENGINE_LOG) and takes its switches from the environment.
#include "win32_window.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

// Adjacent literals join, and the L prefix of the empty one makes a narrow folder literal wide as
// well. RunnerProcess uses the folder twice: for the program's path and as its working directory.
const std::wstring kBundle = L"" PICKORA_BUNDLE_DIR;

// Looks at the condition about every 20 ms until it holds or the time is up, on a clock that
// setting the system time does not move. The condition runs many times, so it must be cheap and
// free of effects that add up.
bool waitFor(const std::function<bool()>& condition, int milliseconds = 10000) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (std::chrono::steady_clock::now() < deadline) {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // One last look after the deadline: what came true during the final sleep still counts, and a
    // wait of 0 ms tests the condition once.
    return condition();
}

// Binary mode keeps CR LF as it is in the file, which the test of the failure message relies on. A
// file that does not exist yet reads as an empty string, so a test can poll the log before the
// stub has written to it.
std::string readFile(const std::wstring& path) {
    std::ifstream in(path.c_str(), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The newline ends a line rather than separating two: "a\nb\n" gives two entries, and an empty
// text gives none.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        out.push_back(line);
    return out;
}

std::vector<std::string> linesStartingWith(const std::string& text, const std::string& prefix) {
    std::vector<std::string> out;
    // A search backwards from position 0 can match only at the start, so this asks whether the
    // line begins with the prefix without scanning the rest of it.
    for (const auto& line : lines(text))
        if (line.rfind(prefix, 0) == 0) out.push_back(line);
    return out;
}

// GetTempPathW ends the folder with a backslash, so the name can follow directly. The names are
// fixed: each RunnerProcess uses the same two files, and the tests therefore keep one alive at a
// time.
std::wstring tempPath(const wchar_t* name) {
    wchar_t folder[MAX_PATH];
    ::GetTempPathW(MAX_PATH, folder);
    return std::wstring(folder) + name;
}

// One start of bundle\pickora.exe with its standard error in a file.
class RunnerProcess {
  public:
    // The switches reach the child through this process's own environment, which it inherits: they
    // are set, the process is started, and they are removed again. A failed start does not throw;
    // it is left for the test to ask through started().
    RunnerProcess(const std::wstring& arguments,
                  const std::map<std::wstring, std::wstring>& environment = {}) {
        // The stub only ever appends to its log, so the old file has to go first. Otherwise a
        // "FrameDrawn" from the run before would satisfy a wait at once.
        logPath_ = tempPath(L"pickora-stub-engine.log");
        errorPath_ = tempPath(L"pickora-stderr.txt");
        ::DeleteFileW(logPath_.c_str());

        std::map<std::wstring, std::wstring> variables = environment;
        // Set after the caller's map is copied, so the log path wins even over an entry of the
        // same name.
        variables[L"PICKORA_STUB_ENGINE_LOG"] = logPath_;
        for (const auto& [name, value] : variables)
            ::SetEnvironmentVariableW(name.c_str(), value.c_str());

        // A handle reaches the child only if it was made inheritable here and CreateProcessW is
        // also told to pass handles on.
        SECURITY_ATTRIBUTES inherit{};
        inherit.nLength = sizeof(inherit);
        inherit.bInheritHandle = TRUE;
        // CREATE_ALWAYS empties what an earlier run left, and the sharing flags let errors() read
        // while the child still holds the file open.
        HANDLE error = ::CreateFileW(errorPath_.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                     &inherit, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        STARTUPINFOW startup{};
        startup.cb = sizeof(startup);
        // Without this flag the three handles below are ignored. Output and error share one
        // handle, so errors() returns what the program wrote to either.
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = nullptr;
        startup.hStdOutput = error;
        startup.hStdError = error;
        // The quotes keep a bundle folder with blanks in one piece, as the program is found from
        // this line alone. The string is not const because CreateProcessW may write into the
        // buffer it gets.
        std::wstring commandLine =
            L"\"" + kBundle + L"\\pickora.exe\"" + (arguments.empty() ? L"" : L" ") + arguments;
        // The null environment gives the child a copy of this process's variables as they are now,
        // so removing them afterwards does not reach it.
        started_ = ::CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                    kBundle.c_str(), &startup, &process_);
        ::CloseHandle(error);
        // A null value removes the variable. A failure or delay switch left behind would be
        // inherited by the next runner.
        for (const auto& entry : variables)
            ::SetEnvironmentVariableW(entry.first.c_str(), nullptr);
    }
    // A test may leave the program running, by intent or after a failed assertion. It is then
    // ended by force and waited for, since termination is asynchronous and the next runner deletes
    // and rewrites the same files. When the start failed there are no handles to close.
    ~RunnerProcess() {
        if (!started_) return;
        if (::WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT) {
            ::TerminateProcess(process_.hProcess, 99);
            ::WaitForSingleObject(process_.hProcess, 5000);
        }
        ::CloseHandle(process_.hThread);
        ::CloseHandle(process_.hProcess);
    }

    bool started() const { return started_; }
    std::string log() const { return readFile(logPath_); }
    std::string errors() const { return readFile(errorPath_); }
    // Compares whole lines, so "ViewFocus" is not found inside a longer one. The file is read anew
    // on each call, which is what makes this usable as a waitFor condition.
    bool logHas(const std::string& line) const {
        const auto all = lines(log());
        return std::find(all.begin(), all.end(), line) != all.end();
    }
    // Waits up to ten seconds and returns null if no window came. The search goes by class and
    // title, not by process, so the tests count on no other window of that kind being open.
    HWND window() const {
        HWND found = nullptr;
        waitFor([&] {
            found = ::FindWindowW(RUNNER_WINDOW_CLASS, L"pickora");
            return found != nullptr;
        });
        return found;
    }
    // The exit code, or STILL_ACTIVE when the process did not end in time.
    DWORD exitCode(int milliseconds = 10000) const {
        ::WaitForSingleObject(process_.hProcess, milliseconds);
        // STILL_ACTIVE also stays as the answer if the query itself fails, so a test expecting 0,
        // 1 or 2 cannot pass by accident.
        DWORD code = STILL_ACTIVE;
        ::GetExitCodeProcess(process_.hProcess, &code);
        return code;
    }

  private:
    std::wstring logPath_, errorPath_;
    // The handles in here are valid, and owned by this object, only while started_ is true.
    PROCESS_INFORMATION process_{};
    bool started_ = false;
};

RECT windowRect(HWND window) {
    RECT rect{};
    ::GetWindowRect(window, &rect);
    return rect;
}

// The arguments reach the app as UTF-8, in order, without the program's path.
TEST(RunnerTest, ArgumentsReachTheEngineAsUtf8) {
    struct Case {
        std::wstring commandLine;
        std::vector<std::string> expected;
    };
    // The last case has six arguments. The surrogate pair becomes the four bytes of U+1F600, while
    // the lone high surrogate has no UTF-8 form and arrives empty at index 4, so "café" keeps
    // index 5.
    const Case cases[] = {
        {L"", {}},
        {L"--headless", {"--headless"}},
        // After "--" even what looks like an option is the app's, unchanged.
        {L"-- --HEADLESS \"two words\" \xd83d\xde00 \xd83d caf\u00e9",
         {"--", "--HEADLESS", "two words", "\xf0\x9f\x98\x80", "", "caf\xc3\xa9"}},
    };
    for (const auto& c : cases) {
        RunnerProcess runner(c.commandLine);
        ASSERT_TRUE(runner.started());
        HWND window = runner.window();
        ASSERT_TRUE(window);
        // The first frame comes after the engine has been created, so from here on the creation
        // and argument lines are all in the log.
        ASSERT_TRUE(waitFor([&] { return runner.logHas("FrameDrawn"); }));
        const std::string log = runner.log();
        // This has to be an assertion that stops the test, because the next line takes element 0.
        ASSERT_EQ(linesStartingWith(log, "EngineCreate ").size(), 1u);
        EXPECT_EQ(linesStartingWith(log, "EngineCreate ")[0],
                  "EngineCreate assets=data\\pickora_assets library=data\\app.dll argc=" +
                      std::to_string(c.expected.size()));
        // Comparing the complete list checks count, order and content together: for "--headless"
        // it is the single line "Argument 0=--headless".
        std::vector<std::string> expected;
        for (size_t i = 0; i < c.expected.size(); ++i)
            expected.push_back("Argument " + std::to_string(i) + "=" + c.expected[i]);
        EXPECT_EQ(linesStartingWith(log, "Argument "), expected);

        ::PostMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0);
        // Waiting for the exit comes before the look at the log, so the release of the view has
        // had its chance to be written.
        EXPECT_EQ(runner.exitCode(), 0u) << "the system's close command ends the program normally";
        EXPECT_TRUE(runner.logHas("ViewControllerDestroy"));
    }
}

// --help and --version are answered, and an unknown option refused, before anything starts.
TEST(RunnerTest, HelpVersionAndUnknownOptionsAnswerWithoutStarting) {
    struct Case {
        std::wstring commandLine;
        DWORD exitCode;
        std::string output;
    };
    // The expected output is only the beginning of the real one. "--headless -h" shows that help
    // is found behind another option, and "--HEADLESS" that options are case-sensitive, although
    // the same word after "--" goes to the app.
    const Case cases[] = {
        {L"--help", 0, "Usage: pickora [--headless]"},
        {L"--headless -h", 0, "Usage: pickora [--headless]"},
        {L"--version", 0, "pickora " PICKORA_VERSION_TEXT "\n"},
        {L"--bogus", 2, "pickora: unknown option '--bogus'\nUsage: pickora"},
        {L"--HEADLESS", 2, "pickora: unknown option '--HEADLESS'\nUsage: pickora"},
        // Quoted with what would command the terminal, or turn the text around, escaped.
        {L"--\x1b]2;X\x07", 2, "pickora: unknown option '--\\x1b]2;X\\x07'\nUsage: pickora"},
        {L"--\u202etxt\u2028", 2, "pickora: unknown option '--\\u{202e}txt\\u{2028}'\nUsage: pickora"},
    };
    for (const auto& c : cases) {
        RunnerProcess runner(c.commandLine);
        ASSERT_TRUE(runner.started());
        // exitCode() waits for the end of the process, so the output read next is complete.
        EXPECT_EQ(runner.exitCode(), c.exitCode);
        // Standard output and error are text streams: their line ends are CR LF.
        std::string output = runner.errors();
        output.erase(std::remove(output.begin(), output.end(), '\r'), output.end());
        EXPECT_EQ(output.rfind(c.output, 0), 0u) << output;
        // The constructor deleted the old log and a missing file reads as empty, so no line here
        // means the stub was not asked for an engine.
        EXPECT_EQ(linesStartingWith(runner.log(), "EngineCreate ").size(), 0u) << "the engine was started";
    }
}

TEST(RunnerTest, TheEngineSeesTheSequenceOfTheHostWindow) {
    RunnerProcess runner(L"", {{L"PICKORA_STUB_ENGINE_FRAME_DELAY", L"300"}});
    HWND window = runner.window();
    ASSERT_TRUE(window);
    ASSERT_TRUE(waitFor([&] { return runner.logHas("FrameDrawn"); }));
    // A client rectangle starts at 0,0, so right and bottom are its width and height.
    RECT client{};
    ::GetClientRect(window, &client);
    const std::string clientSize = std::to_string(client.right) + "x" + std::to_string(client.bottom);

    std::vector<std::string> calls;
    // These lines follow window messages and DPI queries, which may come more than once or in
    // between. They are left out so that the rest can be compared as one exact sequence; size and
    // focus are checked on their own below.
    for (const auto& line : lines(runner.log()))
        if (line.rfind("Argument", 0) != 0 && line.rfind("MonitorDpi", 0) != 0 &&
            line.rfind("ViewSize", 0) != 0 && line != "ViewFocus")
            calls.push_back(line);
    // The order carries rules: the plug-ins register before the view gets its parent, and the
    // callback is set before the redraw that brings the frame it waits for.
    const std::vector<std::string> expected = {
        "EngineCreate assets=data\\pickora_assets library=data\\app.dll argc=0",
        "ViewControllerCreate " + clientSize,
        "PluginRegistrar PlatformServicesPlugin",
        "PluginRegistrar ScreenGeometryPlugin",
        "PluginRegistrar NativeExtensionsPlugin",
        "PluginRegistrar SystemThemePlugin",
        "PluginRegistrar LinkOpenerPlugin",
        "PluginRegistrar WindowManagerPlugin",
        "PluginRegistrar WindowSizingPlugin",
        "ViewSetParent",
        "SetNextFrameCallback",
        "ForceRedraw",
        "FrameDrawn",
    };
    EXPECT_EQ(calls, expected);
    EXPECT_TRUE(runner.logHas("ViewSize " + clientSize)) << "the view fills the client area";
    EXPECT_TRUE(runner.logHas("ViewFocus"));
}

// The window is made hidden at the requested geometry and shown by the first frame.
TEST(RunnerTest, TheFirstFrameShowsTheWindow) {
    // The long delay leaves time to look at the window while it is still hidden. With --headless
    // the runner shows it on the first frame all the same.
    RunnerProcess runner(L"--headless", {{L"PICKORA_STUB_ENGINE_FRAME_DELAY", L"1500"}});
    HWND window = runner.window();
    ASSERT_TRUE(window);
    EXPECT_FALSE(::IsWindowVisible(window));
    const RECT rect = windowRect(window);
    // These are the requested figures unscaled, as they come out at 96 DPI, where the factor is 1.
    EXPECT_EQ(rect.left, 10);
    EXPECT_EQ(rect.top, 10);
    EXPECT_EQ(rect.right - rect.left, 1280);
    EXPECT_EQ(rect.bottom - rect.top, 720);
    EXPECT_TRUE(waitFor([&] { return ::IsWindowVisible(window); }));
    // No wait is needed: the stub logs the frame before it runs the callback, so a window shown by
    // the frame finds the line already written.
    EXPECT_TRUE(runner.logHas("FrameDrawn"));
}

TEST(RunnerTest, AtDpi144TheWindowIsScaledByOneAndAHalf) {
    constexpr wchar_t kDesktop[] = L"Control Panel\\Desktop";
    const DWORD dpi = 144;
    // Written before the runner starts, because the test looks at the geometry the window is
    // created with.
    ASSERT_EQ(::RegSetKeyValueW(HKEY_CURRENT_USER, kDesktop, L"LogPixels", REG_DWORD, &dpi, sizeof(dpi)),
              ERROR_SUCCESS);
    // Removes the value on every way out, a failed assertion included. The runner is declared
    // later and so destroyed earlier: its process has ended before the setting goes.
    struct Restore {
        ~Restore() { ::RegDeleteKeyValueW(HKEY_CURRENT_USER, L"Control Panel\\Desktop", L"LogPixels"); }
    } restore;

    RunnerProcess runner(L"", {{L"PICKORA_STUB_ENGINE_FRAME_DELAY", L"1500"}});
    HWND window = runner.window();
    ASSERT_TRUE(window);
    const RECT rect = windowRect(window);
    // 144 / 96 is 1.5, so 10 becomes 15, 1280 becomes 1920 and 720 becomes 1080.
    EXPECT_EQ(rect.left, 15);
    EXPECT_EQ(rect.top, 15);
    EXPECT_EQ(rect.right - rect.left, 1920);
    EXPECT_EQ(rect.bottom - rect.top, 1080);
    EXPECT_TRUE(runner.logHas("MonitorDpi 144"));
}

TEST(RunnerTest, FailedEngineOrViewEndsWithCodeOneAndAMessage) {
    // The stub fails at two different points, before there is an engine and after; the user must
    // see the same message and code for both.
    for (const wchar_t* failing : {L"engine", L"view"}) {
        RunnerProcess runner(L"", {{L"PICKORA_STUB_ENGINE_FAIL", failing}});
        ASSERT_TRUE(runner.started());
        EXPECT_EQ(runner.exitCode(), 1u) << failing;
        // Standard error is in text mode: the line ends as Windows lines do.
        EXPECT_EQ(runner.errors(), "Failed to create view controller.\r\n") << failing;
        EXPECT_FALSE(runner.logHas("PluginRegistrar PlatformServicesPlugin"));
    }
}

// A message the engine answers never reaches the window's own handling: a claimed WM_CLOSE
// leaves the window alive.
TEST(RunnerTest, AClaimedMessageStopsAtTheEngine) {
    // 0x0010 is WM_CLOSE, which would otherwise destroy the window.
    RunnerProcess runner(L"", {{L"PICKORA_STUB_ENGINE_CLAIM", L"0x0010"}});
    HWND window = runner.window();
    ASSERT_TRUE(window);
    // The window exists before the engine does; messages sent then would meet no engine.
    ASSERT_TRUE(waitFor([&] { return runner.logHas("FrameDrawn"); }));
    // SendMessageW waits for the other process's answer, so 4242, the stub's own result, shows
    // that the runner hands the engine's result back unchanged.
    EXPECT_EQ(::SendMessageW(window, WM_CLOSE, 0, 0), 4242);
    EXPECT_TRUE(runner.logHas("Claimed 0x0010"));
    EXPECT_TRUE(::IsWindow(window));
    // Half a second is given for a wrong exit to show; the runner's destructor then ends the
    // process.
    EXPECT_EQ(runner.exitCode(500), static_cast<DWORD>(STILL_ACTIVE));
}

TEST(RunnerTest, AFontChangeReloadsTheEnginesFonts) {
    RunnerProcess runner(L"");
    HWND window = runner.window();
    ASSERT_TRUE(window);
    ASSERT_TRUE(waitFor([&] { return runner.logHas("FrameDrawn"); }));
    ::SendMessageW(window, WM_FONTCHANGE, 0, 0);
    // The sent message has been handled by the time SendMessageW returns, so the log can be read
    // without waiting.
    const auto all = lines(runner.log());
    const auto offered = std::find(all.begin(), all.end(), "TopLevelMessage 0x001D");
    ASSERT_NE(offered, all.end());
    // The search starts at the offered message, so a reload logged before it would not count.
    EXPECT_NE(std::find(offered, all.end(), "ReloadSystemFonts"), all.end())
        << "offered first, then reloaded";
}

// What other programs and the system send: the installer's close (a sent WM_CLOSE, see
// packaging/windows/pickora.nsi) and a log-off (the question, then its end) end the program
// normally, through the release of the view; a log-off cancelled by another program leaves it.
TEST(RunnerTest, TheInstallersCloseAndALogOffEndTheProgramWithCodeZero) {
    struct Message {
        UINT message;
        WPARAM wparam;
        LPARAM lparam;
    };
    struct Case {
        const char* what;
        std::vector<Message> messages;
        bool ends;
    };
    // The wparam of WM_ENDSESSION says whether the session really ends: TRUE ends it, FALSE
    // reports that the log-off was called off after the question.
    const Case cases[] = {
        {"the installer's close", {{WM_CLOSE, 0, 0}}, true},
        {"a log-off",
         {{WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF}, {WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF}},
         true},
        {"a shutdown", {{WM_QUERYENDSESSION, 0, 0}, {WM_ENDSESSION, TRUE, 0}}, true},
        {"a cancelled log-off",
         {{WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF}, {WM_ENDSESSION, FALSE, ENDSESSION_LOGOFF}},
         false},
    };
    for (const auto& c : cases) {
        RunnerProcess runner(L"");
        HWND window = runner.window();
        ASSERT_TRUE(window) << c.what;
        ASSERT_TRUE(waitFor([&] { return runner.logHas("FrameDrawn"); })) << c.what;
        for (const auto& m : c.messages) {
            DWORD_PTR answer = 0;
            // The time limit keeps a runner that hangs from blocking the test for good; a zero
            // return means that no answer came within five seconds.
            EXPECT_TRUE(
                ::SendMessageTimeoutW(window, m.message, m.wparam, m.lparam, SMTO_NORMAL, 5000, &answer))
                << c.what << ": answered";
            if (m.message == WM_QUERYENDSESSION) {
                EXPECT_EQ(answer, 1u) << c.what << ": the session may end";
            }
        }
        if (c.ends) {
            EXPECT_EQ(runner.exitCode(), 0u) << c.what;
            EXPECT_TRUE(runner.logHas("ViewControllerDestroy")) << c.what;
        } else {
            EXPECT_EQ(runner.exitCode(500), static_cast<DWORD>(STILL_ACTIVE)) << c.what;
            EXPECT_TRUE(::IsWindow(window)) << c.what;
        }
    }
}

TEST(RunnerTest, AltF4EndsTheProgramWithCodeZero) {
    RunnerProcess runner(L"");
    HWND window = runner.window();
    ASSERT_TRUE(window);
    // SendInput types into whatever window has the keyboard, so being visible is not enough: the
    // runner must be in the foreground first.
    ASSERT_TRUE(waitFor([&] { return ::IsWindowVisible(window) && ::GetForegroundWindow() == window; }))
        << "the first frame shows and activates the window";
    INPUT keys[4] = {};
    // Alt down, F4 down, F4 up, Alt up: the entries at index 2 and 3 get the key-up flag. Leaving
    // out a release would leave the key held down for the whole desktop.
    const WORD codes[4] = {VK_MENU, VK_F4, VK_F4, VK_MENU};
    for (int i = 0; i < 4; ++i) {
        keys[i].type = INPUT_KEYBOARD;
        keys[i].ki.wVk = codes[i];
        keys[i].ki.dwFlags = i >= 2 ? KEYEVENTF_KEYUP : 0;
    }
    // One call puts the four events in as a block, with no other input between them. It returns
    // how many were accepted.
    ASSERT_EQ(::SendInput(4, keys, sizeof(INPUT)), 4u);
    EXPECT_EQ(runner.exitCode(), 0u);
    EXPECT_TRUE(runner.logHas("ViewControllerDestroy"));
}

} // namespace
