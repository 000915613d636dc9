#pragma once

#include "engine.h"

// Registers the plug-in with the engine: publishes opening links in the default browser.
void registerLinkOpenerPlugin(PickoraPluginRegistrarRef registrar);
