// The plug-ins' registration functions for the Qt-free Windows build: the stub engine logs which
// registrar each asks for, in which order, and nothing more is needed there.
#include "engine_context/engine_context_plugin.h"
#include "link_opener/link_opener_plugin.h"
#include "native_extensions/native_extensions_plugin.h"
#include "screen_geometry/screen_geometry_plugin.h"
#include "system_theme/system_theme_plugin.h"
#include "window_manager/window_manager_plugin.h"
#include "window_sizing/window_sizing_plugin.h"

void registerEngineContextPlugin(PickoraPluginRegistrarRef) {}
void registerScreenGeometryPlugin(PickoraPluginRegistrarRef) {}
void registerNativeExtensionsPlugin(PickoraPluginRegistrarRef) {}
void registerSystemThemePlugin(PickoraPluginRegistrarRef) {}
void registerLinkOpenerPlugin(PickoraPluginRegistrarRef) {}
void registerWindowManagerPlugin(PickoraPluginRegistrarRef) {}
void registerWindowSizingPlugin(PickoraPluginRegistrarRef) {}
