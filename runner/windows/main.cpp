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
    int status = EXIT_FAILURE;
    {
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

        status = PickoraEngineRunMessageLoop();
    } // the window, and with it the engine and the app, if the app's own exit ended the loop
    ::CoUninitialize();

    // Everything the program keeps is written by now; the process ends here, not through the
    // libraries' unloading. That comes after the system has stopped every other thread where it
    // stood (the toolkit's network and proxy look-ups, the system's thread pool), and a library's
    // clean-up that meets what one of them left half done may never finish: the process stayed,
    // without a window, holding the program's files against the installer.
    PickoraEngineResyncOutputStreams();
    std::fflush(nullptr);
    ::TerminateProcess(::GetCurrentProcess(), static_cast<UINT>(status));
    return status;
}
