// The program the user starts: prepares the process, describes the bundle to the engine, creates
// the host window and runs the engine's message loop until the window is destroyed. A second start
// shows the running program's window instead; started at login, it just ends.
#include "command_line.h"
#include "host_window.h"
#include "single_instance.h"
#include "utils.h"
#include "version.h"

#include <windows.h>

#include <objbase.h>

#include <algorithm>
#include <cstdio>

int APIENTRY wWinMain(HINSTANCE, HINSTANCE, wchar_t*, int) {
    createAndAttachConsole();
    // Plug-ins use COM (the shell, the task bar) from this thread.
    ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);

    std::vector<std::string> arguments = getCommandLineArguments();
    // Answered before anything starts, and without a word to a running program.
    switch (const pickora::runner::CommandLine line = pickora::runner::readCommandLine(arguments);
            line.request) {
    case pickora::runner::CommandLineRequest::help:
        std::fputs(pickora::runner::usageText().c_str(), stdout);
        std::fflush(stdout);
        ::CoUninitialize();
        return EXIT_SUCCESS;
    case pickora::runner::CommandLineRequest::version:
        std::fputs(pickora::runner::versionText(PICKORA_VERSION_STRING).c_str(), stdout);
        std::fflush(stdout);
        ::CoUninitialize();
        return EXIT_SUCCESS;
    case pickora::runner::CommandLineRequest::usageError:
        std::fputs(pickora::runner::unknownOptionText(line.unknownOption).c_str(), stderr);
        std::fflush(stderr);
        ::CoUninitialize();
        return pickora::runner::kUsageErrorStatus;
    case pickora::runner::CommandLineRequest::run:
        break;
    }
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
