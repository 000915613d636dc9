// The program the user starts: prepares the process, describes the bundle to the engine, creates
// the host window and runs the engine's message loop until the window is destroyed. A second start
// shows the running program's window instead; started at login, it just ends.
#include "host_window.h"
#include "single_instance.h"
#include "utils.h"

#include <windows.h>

#include <objbase.h>

#include <algorithm>

int APIENTRY wWinMain(HINSTANCE, HINSTANCE, wchar_t*, int) {
    createAndAttachConsole();
    // Plug-ins use COM (the shell, the task bar) from this thread.
    ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);

    std::vector<std::string> arguments = getCommandLineArguments();
    SingleInstance instance;
    if (!instance.claim()) {
        if (std::find(arguments.begin(), arguments.end(), "--headless") == arguments.end())
            SingleInstance::requestShow();
        ::CoUninitialize();
        return EXIT_SUCCESS;
    }

    EngineProject project{"data\\pickora_assets", "data\\app.dll", std::move(arguments)};
    HostWindow window(std::move(project));
    if (!window.create(L"pickora", {10, 10}, {1280, 720})) return EXIT_FAILURE;
    window.quitWhenDestroyed(true);

    const int status = PickoraEngineRunMessageLoop();
    ::CoUninitialize();
    return status;
}
