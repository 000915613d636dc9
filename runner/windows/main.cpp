// The program the user starts: prepares the process, describes the bundle to the engine, creates
// the host window and runs the message loop until the window is destroyed.
#include "host_window.h"
#include "utils.h"

#include <windows.h>

#include <objbase.h>

int APIENTRY wWinMain(HINSTANCE, HINSTANCE, wchar_t*, int) {
    createAndAttachConsole();
    // Plug-ins use COM (the shell, the task bar) from this thread.
    ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);

    EngineProject project{"data\\pickora_assets", "data\\app.so", getCommandLineArguments()};
    HostWindow window(std::move(project));
    if (!window.create(L"pickora", {10, 10}, {1280, 720})) return EXIT_FAILURE;
    window.quitWhenDestroyed(true);

    MSG message;
    // GetMessage answers -1 on an error; that ends the loop like the quit message.
    while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
    ::CoUninitialize();
    return EXIT_SUCCESS;
}
