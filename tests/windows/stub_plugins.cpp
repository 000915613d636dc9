// The plug-ins' registration functions for the Qt-free Windows build: the stub engine logs which
// registrar each asks for, in which order. With PICKORA_STUB_HOT_KEY set, the native extensions
// register Ctrl+Alt+Period through the hot-key core, fed by the runner's top-level messages, and
// log each press to the stub engine's log (PICKORA_STUB_ENGINE_LOG).
#include "link_opener/link_opener_plugin.h"
#include "native_extensions/native_extensions_plugin.h"
#include "native_extensions/windows/hot_key_service.h"
#include "native_extensions/windows/keyboard_layout.h"
#include "platform_services/platform_services_plugin.h"
#include "screen_geometry/screen_geometry_plugin.h"
#include "system_theme/system_theme_plugin.h"
#include "window_manager/window_manager_plugin.h"
#include "window_sizing/window_sizing_plugin.h"

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

namespace {

void logLine(const std::string& line) {
    const char* path = std::getenv("PICKORA_STUB_ENGINE_LOG");
    if (!path) return;
    if (FILE* file = std::fopen(path, "ab")) {
        std::fprintf(file, "%s\n", line.c_str());
        std::fclose(file);
    }
}

// The hot keys belong to the runner's window, which the first offered message names.
struct StubHotKeys {
    std::optional<pickora::win::HotKeyService> service;

    static bool delegate(void* window, unsigned message, uintptr_t wparam, intptr_t lparam, void* self,
                         intptr_t* result) {
        auto* that = static_cast<StubHotKeys*>(self);
        if (!that->service) {
            that->service.emplace(static_cast<HWND>(window),
                                  [](int handle) { logLine("HotKey " + std::to_string(handle)); });
            const auto code = pickora::win::KeyboardLayout::current().virtualKey(0x70037); // Period
            const auto handle =
                code ? that->service->createHotKey({*code, true, false, false, true}) : std::nullopt;
            logLine(handle ? "HotKeyRegistered " + std::to_string(*handle) : std::string("HotKeyRefused"));
        }
        if (!that->service->handleMessage(message, wparam, lparam)) return false;
        *result = 0;
        return true;
    }
};

} // namespace

void registerPlatformServicesPlugin(PickoraPluginRegistrarRef) {}
void registerScreenGeometryPlugin(PickoraPluginRegistrarRef) {}
void registerNativeExtensionsPlugin(PickoraPluginRegistrarRef registrar) {
    if (!std::getenv("PICKORA_STUB_HOT_KEY")) return;
    static StubHotKeys hotKeys;
    PickoraPluginRegistrarRegisterTopLevelWindowProcDelegate(registrar, &StubHotKeys::delegate, &hotKeys);
}
void nativeExtensionsBeforeShow(PickoraPluginRegistrarRef) {}
void registerSystemThemePlugin(PickoraPluginRegistrarRef) {}
void registerLinkOpenerPlugin(PickoraPluginRegistrarRef) {}
void registerWindowManagerPlugin(PickoraPluginRegistrarRef) {}
void registerWindowSizingPlugin(PickoraPluginRegistrarRef) {}
