#pragma once

#include "engine.h"

// Registers the plug-in with the engine: publishes the clipboard and the keyboard state.
void registerNativeExtensionsPlugin(PickoraPluginRegistrarRef registrar);
