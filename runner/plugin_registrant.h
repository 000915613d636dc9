#pragma once

#include "engine.h"

// Registers the platform plug-ins with the engine, in the order the app relies on.
void registerPlugins(PickoraEngineRef engine);
