#pragma once

#include "engine.h"

// Registers the plug-in with the engine: publishes the clipboard, the keyboard state and the pick
// typer.
void registerNativeExtensionsPlugin(PickoraPluginRegistrarRef registrar);
// Lets the pick typer note the active window before the runner brings its own window forward.
void nativeExtensionsBeforeShow(PickoraPluginRegistrarRef registrar);
