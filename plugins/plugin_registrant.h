#pragma once

#include "engine.h"

// Registers the platform plug-ins with the engine, in the order the app relies on. The runner
// calls it once the engine exists; tests call it to check the app finds every service.
void registerPlugins(PickoraEngineRef engine);

// Called by the runner before it brings its window forward by itself (a second start asks it
// to): the plug-ins note what the user was working in.
void pluginsBeforeShow(PickoraEngineRef engine);

// Hands the plug-ins the desktop's token of the start that asks for the window (Wayland's
// XDG_ACTIVATION_TOKEN, X11's DESKTOP_STARTUP_ID; null or empty for none), with which its next
// showing may take the focus. Called by the runner before it shows the window.
void pluginsSetActivationToken(const char* token);
