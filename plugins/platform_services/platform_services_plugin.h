#pragma once

#include "engine.h"

// Registers the plug-in with the engine: publishes the platform services of
// platform_services/platform_services.h (package information, the application-support directory,
// start at login and the stores).
void registerPlatformServicesPlugin(PickoraPluginRegistrarRef registrar);
