#pragma once

#include "engine.h"

// Registers the plug-in with the engine: publishes the host window's management and events.
void registerWindowManagerPlugin(PickoraPluginRegistrarRef registrar);
