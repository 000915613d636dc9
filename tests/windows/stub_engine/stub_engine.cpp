// A stand-in for the UI engine behind engine.h, for testing the Win32 runner without Qt. It logs
// every call, one line each, to the file named by PICKORA_STUB_ENGINE_LOG, and takes switches
// from the environment:
//   PICKORA_STUB_ENGINE_FAIL=engine|view     engine or view-controller creation fails
//   PICKORA_STUB_ENGINE_CLAIM=<message>      that top-level message is answered here (result 4242)
//   PICKORA_STUB_ENGINE_FRAME_DELAY=<ms>     the first frame is drawn this long after it is due
// Its view is a child window that logs its size and focus; a frame is "drawn" by a timer.
#include "engine.h"

#include <windows.h>

#include <shellscalingapi.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

struct PickoraPluginRegistrarState {
    PickoraEngineState* engine;
};

struct PickoraEngineState {
    std::vector<std::pair<std::string, PickoraPluginRegistrarState*>> registrars;
    std::vector<std::pair<PickoraWindowProcDelegate, void*>> delegates;
    PickoraVoidCallback nextFrame = nullptr;
    void* nextFrameData = nullptr;
    ~PickoraEngineState() {
        for (auto& r : registrars)
            delete r.second;
    }
};

struct PickoraViewState {
    HWND window = nullptr;
};

struct PickoraViewControllerState {
    PickoraEngineState* engine = nullptr;
    PickoraViewState view;
};

namespace {

constexpr wchar_t kViewClass[] = L"PickoraStubEngineView";
constexpr UINT_PTR kFrameTimer = 1;
constexpr LRESULT kClaimedResult = 4242;

// As in the real engine: the release of the last engine while the loop runs ends the loop.
int gEngines = 0;
bool gLooping = false;

void releaseEngine(PickoraEngineState* engine) {
    delete engine;
    if (--gEngines == 0 && gLooping) ::PostQuitMessage(0);
}

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

void logLine(const std::string& line) {
    const std::string path = environment("PICKORA_STUB_ENGINE_LOG");
    if (path.empty()) return;
    if (FILE* file = std::fopen(path.c_str(), "ab")) {
        std::fprintf(file, "%s\n", line.c_str());
        std::fclose(file);
    }
}

std::string hex(unsigned value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%04X", value);
    return text;
}

LRESULT CALLBACK viewProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    auto* controller =
        reinterpret_cast<PickoraViewControllerState*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
    switch (message) {
    case WM_SIZE:
        logLine("ViewSize " + std::to_string(LOWORD(lparam)) + "x" + std::to_string(HIWORD(lparam)));
        break;
    case WM_SETFOCUS:
        logLine("ViewFocus");
        break;
    case WM_TIMER:
        if (wparam == kFrameTimer && controller) {
            ::KillTimer(window, kFrameTimer);
            PickoraEngineState* engine = controller->engine;
            logLine("FrameDrawn");
            if (auto callback = engine->nextFrame) {
                engine->nextFrame = nullptr;
                callback(engine->nextFrameData);
            }
            return 0;
        }
        break;
    case WM_PAINT: {
        PAINTSTRUCT paint;
        HDC dc = ::BeginPaint(window, &paint);
        ::FillRect(dc, &paint.rcPaint, static_cast<HBRUSH>(::GetStockObject(GRAY_BRUSH)));
        ::EndPaint(window, &paint);
        return 0;
    }
    }
    return ::DefWindowProcW(window, message, wparam, lparam);
}

} // namespace

extern "C" {

PickoraEngineRef PickoraEngineCreate(const PickoraEngineProject* project) {
    logLine("EngineCreate assets=" + std::string(project->assets_path) + " library=" +
            std::string(project->app_library_path) + " argc=" + std::to_string(project->entry_argc));
    for (int i = 0; i < project->entry_argc; ++i)
        logLine("Argument " + std::to_string(i) + "=" + std::string(project->entry_argv[i]));
    if (environment("PICKORA_STUB_ENGINE_FAIL") == "engine") return nullptr;
    ++gEngines;
    return new PickoraEngineState;
}

// The loop a toolkit's own would be: every message of the thread, until the quit message.
int PickoraEngineRunMessageLoop(void) {
    MSG message;
    gLooping = true;
    // GetMessage answers -1 on an error; that ends the loop like the quit message.
    while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
    gLooping = false;
    return message.message == WM_QUIT ? static_cast<int>(message.wParam) : EXIT_FAILURE;
}

bool PickoraEngineDestroy(PickoraEngineRef engine) {
    logLine("EngineDestroy");
    releaseEngine(engine);
    return true;
}

PickoraPluginRegistrarRef PickoraEngineGetPluginRegistrar(PickoraEngineRef engine, const char* plugin_name) {
    logLine("PluginRegistrar " + std::string(plugin_name));
    auto* registrar = new PickoraPluginRegistrarState{engine};
    engine->registrars.emplace_back(plugin_name, registrar);
    return registrar;
}

void PickoraEngineSetNextFrameCallback(PickoraEngineRef engine, PickoraVoidCallback callback,
                                       void* user_data) {
    logLine("SetNextFrameCallback");
    engine->nextFrame = callback;
    engine->nextFrameData = user_data;
}

void PickoraEngineReloadSystemFonts(PickoraEngineRef) {
    logLine("ReloadSystemFonts");
}

void PickoraEngineResyncOutputStreams(void) {
    logLine("ResyncOutputStreams");
}

PickoraViewControllerRef PickoraViewControllerCreate(int width, int height, PickoraEngineRef engine) {
    logLine("ViewControllerCreate " + std::to_string(width) + "x" + std::to_string(height));
    if (environment("PICKORA_STUB_ENGINE_FAIL") == "view") {
        releaseEngine(engine);
        return nullptr;
    }
    static const ATOM viewClass = [] {
        WNDCLASSW wc{};
        wc.lpfnWndProc = viewProc;
        wc.hInstance = ::GetModuleHandleW(nullptr);
        wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
        wc.lpszClassName = kViewClass;
        return ::RegisterClassW(&wc);
    }();
    (void)viewClass;
    auto* controller = new PickoraViewControllerState;
    controller->engine = engine;
    // Made under the message-only parent until the runner adopts it.
    controller->view.window =
        ::CreateWindowExW(0, kViewClass, L"", WS_CHILD | WS_VISIBLE, 0, 0, width, height, HWND_MESSAGE,
                          nullptr, ::GetModuleHandleW(nullptr), nullptr);
    ::SetWindowLongPtrW(controller->view.window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(controller));
    return controller;
}

void PickoraViewControllerDestroy(PickoraViewControllerRef controller) {
    logLine("ViewControllerDestroy");
    if (::IsWindow(controller->view.window)) ::DestroyWindow(controller->view.window);
    releaseEngine(controller->engine);
    delete controller;
}

PickoraEngineRef PickoraViewControllerGetEngine(PickoraViewControllerRef controller) {
    return controller->engine;
}

PickoraViewRef PickoraViewControllerGetView(PickoraViewControllerRef controller) {
    return &controller->view;
}

void PickoraViewControllerForceRedraw(PickoraViewControllerRef controller) {
    logLine("ForceRedraw");
    const std::string delay = environment("PICKORA_STUB_ENGINE_FRAME_DELAY");
    ::SetTimer(controller->view.window, kFrameTimer, delay.empty() ? 0 : std::atoi(delay.c_str()), nullptr);
}

bool PickoraViewControllerHandleTopLevelWindowProc(PickoraViewControllerRef controller, void* window,
                                                   unsigned message, uintptr_t wparam, intptr_t lparam,
                                                   intptr_t* result) {
    if (message == WM_FONTCHANGE) logLine("TopLevelMessage " + hex(message));
    for (const auto& [delegate, data] : controller->engine->delegates)
        if (delegate(window, message, wparam, lparam, data, result)) return true;
    const std::string claim = environment("PICKORA_STUB_ENGINE_CLAIM");
    if (!claim.empty() && std::strtoul(claim.c_str(), nullptr, 0) == message) {
        logLine("Claimed " + hex(message));
        *result = kClaimedResult;
        return true;
    }
    return false;
}

void* PickoraViewGetNativeWindow(PickoraViewRef view) {
    return view->window;
}

void PickoraViewSetParentWindow(PickoraViewRef view, void* parent) {
    logLine("ViewSetParent");
    ::SetParent(view->window, static_cast<HWND>(parent));
}

unsigned PickoraDesktopGetDpiForMonitor(void* monitor) {
    UINT x = 96, y = 96;
    if (FAILED(::GetDpiForMonitor(static_cast<HMONITOR>(monitor), MDT_EFFECTIVE_DPI, &x, &y))) return 96;
    logLine("MonitorDpi " + std::to_string(x));
    return x;
}

void PickoraPluginRegistrarRegisterTopLevelWindowProcDelegate(PickoraPluginRegistrarRef registrar,
                                                              PickoraWindowProcDelegate delegate,
                                                              void* user_data) {
    logLine("RegisterTopLevelWindowProcDelegate");
    auto& delegates = registrar->engine->delegates;
    for (auto& d : delegates)
        if (d.first == delegate) {
            d.second = user_data;
            return;
        }
    delegates.emplace_back(delegate, user_data);
}

void PickoraPluginRegistrarUnregisterTopLevelWindowProcDelegate(PickoraPluginRegistrarRef registrar,
                                                                PickoraWindowProcDelegate delegate) {
    logLine("UnregisterTopLevelWindowProcDelegate");
    std::erase_if(registrar->engine->delegates, [delegate](const auto& d) { return d.first == delegate; });
}

} // extern "C"
