#pragma once

#include "engine.h"

// Registers the plug-in with the engine: publishes the host window's size limits.
void registerWindowSizingPlugin(PickoraPluginRegistrarRef registrar);
