#pragma once

#include "engine.h"

// Registers the plug-in with the engine: publishes the displays and the mouse pointer.
void registerScreenGeometryPlugin(PickoraPluginRegistrarRef registrar);
