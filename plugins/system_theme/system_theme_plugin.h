#pragma once

#include "engine.h"

// Registers the plug-in with the engine: publishes the desktop's accent colour.
void registerSystemThemePlugin(PickoraPluginRegistrarRef registrar);
