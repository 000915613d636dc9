#include "plugin_registrant.h"

#include "link_opener/link_opener_plugin.h"
#include "native_extensions/native_extensions_plugin.h"
#include "platform_services/platform_services_plugin.h"
#include "screen_geometry/screen_geometry_plugin.h"
#include "system_theme/system_theme_plugin.h"
#include "window_manager/window_manager_plugin.h"
#include "window_sizing/window_sizing_plugin.h"
#ifndef _WIN32
#include "window_manager/window_activation.h"
#endif

void registerPlugins(PickoraEngineRef engine) {
    registerPlatformServicesPlugin(PickoraEngineGetPluginRegistrar(engine, "PlatformServicesPlugin"));
    registerScreenGeometryPlugin(PickoraEngineGetPluginRegistrar(engine, "ScreenGeometryPlugin"));
    registerNativeExtensionsPlugin(PickoraEngineGetPluginRegistrar(engine, "NativeExtensionsPlugin"));
    registerSystemThemePlugin(PickoraEngineGetPluginRegistrar(engine, "SystemThemePlugin"));
    registerLinkOpenerPlugin(PickoraEngineGetPluginRegistrar(engine, "LinkOpenerPlugin"));
    registerWindowManagerPlugin(PickoraEngineGetPluginRegistrar(engine, "WindowManagerPlugin"));
    registerWindowSizingPlugin(PickoraEngineGetPluginRegistrar(engine, "WindowSizingPlugin"));
}

void pluginsBeforeShow(PickoraEngineRef engine) {
    nativeExtensionsBeforeShow(PickoraEngineGetPluginRegistrar(engine, "NativeExtensionsPlugin"));
}

void pluginsSetActivationToken(const char* token) {
#ifndef _WIN32
    if (token) pickora::plugins::setActivationToken(QByteArray(token));
#else
    (void)token; // a Windows start lends the foreground instead
#endif
}
