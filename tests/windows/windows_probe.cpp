// Drives one Win32 core from the command line, for the system tests that check the outcome from
// outside Wine. Prints what it did on standard output; the exit code tells success (0) or not.
//   windows_probe hot-key <seconds>     registers Ctrl+Alt+Period, waits for it to be pressed
//   windows_probe clipboard-gif <file> <address>   \ each prints "written", then stays (as the
//   windows_probe clipboard-text <text>             / program does) until killed or 30 s passed
//   windows_probe start-at-login enable|disable|query
//   windows_probe open-link <address>
//   windows_probe window-text <window class> <field class>   the field's text, as WM_GETTEXT gives it
//   windows_probe send-message <window class> <message> <wparam> <lparam>   sends it to the first
//       window of the class, as the system or an installer does, and prints the answer
#include "link_opener/windows/shell_link_opener.h"
#include "native_extensions/windows/hot_key_service.h"
#include "native_extensions/windows/keyboard_layout.h"
#include "native_extensions/windows/win32_clipboard.h"
#include "platform_services/windows/run_key_start_at_login.h"
#include "platform_services/windows/version_record.h"

#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cwchar>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using namespace pickora::win;

constexpr uint32_t kPeriodKey = 0x70037;

HWND makeWindow() {
    return ::CreateWindowExW(0, L"STATIC", L"pickora probe", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr,
                             nullptr, nullptr);
}

std::string utf8(const std::wstring& text) {
    const int size = ::WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string out(size > 0 ? size - 1 : 0, '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, out.data(), size, nullptr, nullptr);
    return out;
}

int hotKey(int seconds) {
    HWND window = makeWindow();
    const auto code = KeyboardLayout::current().virtualKey(kPeriodKey);
    if (!code) return 4;
    bool fired = false;
    HotKeyService service(window, [&](int handle) {
        std::printf("fired %d\n", handle);
        fired = true;
    });
    const auto handle = service.createHotKey({*code, true, false, false, true});
    if (!handle) {
        std::printf("refused %lu\n", ::GetLastError());
        return 1;
    }
    std::printf("registered %d\n", *handle);
    std::fflush(stdout);
    const DWORD deadline = ::GetTickCount() + seconds * 1000;
    while (!fired && ::GetTickCount() < deadline) {
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 100, QS_ALLINPUT);
        MSG message;
        while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
            if (!service.handleMessage(message.message, message.wParam, message.lParam))
                ::DispatchMessageW(&message);
    }
    std::fflush(stdout);
    return fired ? 0 : 3;
}

// The program keeps running after a copy; so does the probe, serving the clipboard until the test
// has read it back.
int stay(bool written) {
    if (!written) return 1;
    std::printf("written\n");
    std::fflush(stdout);
    const DWORD deadline = ::GetTickCount() + 30000;
    while (::GetTickCount() < deadline) {
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 100, QS_ALLINPUT);
        MSG message;
        while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
            ::DispatchMessageW(&message);
    }
    return 0;
}

int clipboardGif(const wchar_t* file, const wchar_t* address) {
    std::ifstream in(file, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.empty()) return 4;
    const std::string fragment =
        "<meta http-equiv=\"content-type\" content=\"text/html; charset=utf-8\"><img src=\"" + utf8(address) +
        "\">";
    return stay(Win32Clipboard(makeWindow()).writeGif(bytes, fragment));
}

int startAtLogin(const std::wstring& action) {
    const auto record = readVersionRecord(executablePath());
    RunKeyStartAtLogin registration(record ? record->productName : L"pickora", executablePath(),
                                    {L"--headless"});
    if (action == L"enable") return registration.enable() ? 0 : 1;
    if (action == L"disable") return registration.disable() ? 0 : 1;
    std::printf("%s\n", registration.isEnabled() ? "enabled" : "disabled");
    return 0;
}

// The text of a window's edit field, as the window itself answers WM_GETTEXT (Notepad's, for
// the picks typed into it), in UTF-8 without a line end.
int windowText(const wchar_t* windowClass, const wchar_t* fieldClass) {
    HWND window = ::FindWindowW(windowClass, nullptr);
    HWND field = window ? ::FindWindowExW(window, nullptr, fieldClass, nullptr) : nullptr;
    if (!field) return 3;
    std::wstring text(static_cast<size_t>(::SendMessageW(field, WM_GETTEXTLENGTH, 0, 0)) + 1, L'\0');
    text.resize(static_cast<size_t>(::SendMessageW(field, WM_GETTEXT, static_cast<WPARAM>(text.size()),
                                                   reinterpret_cast<LPARAM>(text.data()))));
    std::fputs(utf8(text.c_str()).c_str(), stdout);
    return 0;
}

// Numbers as C writes them: decimal, or hexadecimal after 0x (message numbers, flags).
uint64_t number(const wchar_t* text) {
    return std::wcstoull(text, nullptr, 0);
}

int sendMessage(const wchar_t* windowClass, UINT message, WPARAM wparam, LPARAM lparam) {
    HWND window = ::FindWindowW(windowClass, nullptr);
    if (!window) return 3;
    DWORD_PTR answer = 0;
    if (!::SendMessageTimeoutW(window, message, wparam, lparam, SMTO_NORMAL, 10000, &answer)) return 1;
    std::printf("%llu\n", static_cast<unsigned long long>(answer));
    return 0;
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 2) return 2;
    const std::wstring command = argv[1];
    if (command == L"hot-key" && argc == 3) return hotKey(_wtoi(argv[2]));
    if (command == L"clipboard-gif" && argc == 4) return clipboardGif(argv[2], argv[3]);
    if (command == L"clipboard-text" && argc == 3)
        return stay(Win32Clipboard(makeWindow()).writeText(argv[2]));
    if (command == L"start-at-login" && argc == 3) return startAtLogin(argv[2]);
    if (command == L"open-link" && argc == 3) return openLink(argv[2]) ? 0 : 1;
    if (command == L"window-text" && argc == 4) return windowText(argv[2], argv[3]);
    if (command == L"send-message" && argc == 6)
        return sendMessage(argv[2], static_cast<UINT>(number(argv[3])), static_cast<WPARAM>(number(argv[4])),
                           static_cast<LPARAM>(number(argv[5])));
    return 2;
}
