#include "single_instance.h"

#include "win32_window.h"

namespace {

// "Local\" is the user's own session: another user's program is never found or woken.
constexpr wchar_t kMutexName[] = L"Local\\PickoraSingleInstance";
// How long a later start waits for the first start's window to exist.
constexpr int kFindAttempts = 100;
constexpr DWORD kFindInterval = 50; // milliseconds

} // namespace

SingleInstance::~SingleInstance() {
    if (mutex_) ::CloseHandle(mutex_);
}

bool SingleInstance::claim() {
    mutex_ = ::CreateMutexW(nullptr, FALSE, kMutexName);
    // Without a mutex (no rights, say) the program still runs rather than refusing to start.
    if (!mutex_) return true;
    return ::GetLastError() != ERROR_ALREADY_EXISTS;
}

bool SingleInstance::requestShow() {
    for (int attempt = 0; attempt < kFindAttempts; ++attempt) {
        if (HWND window = ::FindWindowW(RUNNER_WINDOW_CLASS, nullptr)) {
            DWORD process = 0;
            ::GetWindowThreadProcessId(window, &process);
            // A started program may take the foreground; it lends that right to the running one.
            ::AllowSetForegroundWindow(process);
            return ::PostMessageW(window, showRequestMessage(), 0, 0) != FALSE;
        }
        ::Sleep(kFindInterval);
    }
    return false;
}

UINT showRequestMessage() {
    static const UINT message = ::RegisterWindowMessageW(L"PickoraShowRequest");
    return message;
}
