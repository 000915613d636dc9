#pragma once

// The UI engine's C interface: what a native runner needs to host the engine, without any Qt
// header. On Linux the native window of a view is its QWidget; on Windows it is its HWND.
#include <stdbool.h>
#include <stdint.h>

#if defined(_WIN32)
#define PICKORA_ENGINE_EXPORT __declspec(dllexport)
#else
#define PICKORA_ENGINE_EXPORT __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

// The application bundle. Paths are relative to the program's folder unless absolute.
typedef struct {
    const char* assets_path;      // the engine's asset folder, "data/pickora_assets"
    const char* app_library_path; // the app library, "data/app.so"
    int entry_argc;
    const char** entry_argv; // UTF-8 arguments for the app library's entry
} PickoraEngineProject;

typedef struct PickoraEngineState* PickoraEngineRef;
typedef struct PickoraViewControllerState* PickoraViewControllerRef;
typedef struct PickoraViewState* PickoraViewRef;
typedef struct PickoraPluginRegistrarState* PickoraPluginRegistrarRef;
typedef void (*PickoraVoidCallback)(void* user_data);

// Creates an engine for the project; NULL when the project is unusable. Not yet running. Makes the
// application object first when the runner has none (the Windows runner never has one).
PICKORA_ENGINE_EXPORT PickoraEngineRef PickoraEngineCreate(const PickoraEngineProject* project);
// Runs the thread's message loop until the quit message, the app's exit or the release of the last
// engine (status 0); answers the exit status. An application object the engine made is deleted
// when the loop returns, if no engine needs it any more.
// The engine's own loop takes every message of the thread, the runner's windows' too, so that the
// toolkit's timers, posted events, sockets and deferred deletions work as in any of its programs.
PICKORA_ENGINE_EXPORT int PickoraEngineRunMessageLoop(void);
// Destroys an engine that no view controller owns.
PICKORA_ENGINE_EXPORT bool PickoraEngineDestroy(PickoraEngineRef engine);
// A registrar for the named plug-in; it lives as long as the engine.
PICKORA_ENGINE_EXPORT PickoraPluginRegistrarRef PickoraEngineGetPluginRegistrar(PickoraEngineRef engine,
                                                                                const char* plugin_name);
// Runs `callback` once, after the next frame has been drawn.
PICKORA_ENGINE_EXPORT void PickoraEngineSetNextFrameCallback(PickoraEngineRef engine,
                                                             PickoraVoidCallback callback, void* user_data);
PICKORA_ENGINE_EXPORT void PickoraEngineReloadSystemFonts(PickoraEngineRef engine);

// Creates the view of the given physical size, takes ownership of the engine, starts it, loads the
// app library and runs its entry on the UI thread. NULL (and the engine destroyed) on failure.
PICKORA_ENGINE_EXPORT PickoraViewControllerRef PickoraViewControllerCreate(int width, int height,
                                                                           PickoraEngineRef engine);
// Releases the view and its engine. Safe from within the message loop (a window procedure): the
// application object outlives its loop.
PICKORA_ENGINE_EXPORT void PickoraViewControllerDestroy(PickoraViewControllerRef controller);
PICKORA_ENGINE_EXPORT PickoraEngineRef PickoraViewControllerGetEngine(PickoraViewControllerRef controller);
PICKORA_ENGINE_EXPORT PickoraViewRef PickoraViewControllerGetView(PickoraViewControllerRef controller);
PICKORA_ENGINE_EXPORT void PickoraViewControllerForceRedraw(PickoraViewControllerRef controller);
// Offers a top-level window message to the engine and its plug-ins; true when one handled it.
PICKORA_ENGINE_EXPORT bool PickoraViewControllerHandleTopLevelWindowProc(PickoraViewControllerRef controller,
                                                                         void* window, unsigned message,
                                                                         uintptr_t wparam, intptr_t lparam,
                                                                         intptr_t* result);
PICKORA_ENGINE_EXPORT void* PickoraViewGetNativeWindow(PickoraViewRef view);
// Windows: makes the view's native window a child of `parent` (the runner's HWND) in a way the
// toolkit knows of, so that its coordinates, focus and pop-ups are those of a child. The runner
// still places and sizes it.
PICKORA_ENGINE_EXPORT void PickoraViewSetParentWindow(PickoraViewRef view, void* parent);
// The DPI of a monitor (96 when unknown).
PICKORA_ENGINE_EXPORT unsigned PickoraDesktopGetDpiForMonitor(void* monitor);

// Makes the engine's own standard streams follow the process's, after the runner has given the
// process a new console.
PICKORA_ENGINE_EXPORT void PickoraEngineResyncOutputStreams(void);

// Offered every top-level window message before the runner's own handling; answers true (and sets
// `result`) when it handled the message, which then goes no further.
typedef bool (*PickoraWindowProcDelegate)(void* window, unsigned message, uintptr_t wparam, intptr_t lparam,
                                          void* user_data, intptr_t* result);
// Plug-ins see the top-level window's messages through delegates, offered in the order of
// registration until one handles the message. Registering a delegate again replaces its user data.
PICKORA_ENGINE_EXPORT void
PickoraPluginRegistrarRegisterTopLevelWindowProcDelegate(PickoraPluginRegistrarRef registrar,
                                                         PickoraWindowProcDelegate delegate, void* user_data);
PICKORA_ENGINE_EXPORT void
PickoraPluginRegistrarUnregisterTopLevelWindowProcDelegate(PickoraPluginRegistrarRef registrar,
                                                           PickoraWindowProcDelegate delegate);

#ifdef __cplusplus
}
#endif
