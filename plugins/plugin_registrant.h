#pragma once

#include "engine.h"

// Registers the platform plug-ins with the engine, in the order the app relies on. The runner
// calls it once the engine exists; tests call it to check the app finds every service.
void registerPlugins(PickoraEngineRef engine);

// Called by the runner before it brings its window forward by itself (a second start asks it
// to): the plug-ins note what the user was working in.
void pluginsBeforeShow(PickoraEngineRef engine);
