#pragma once

#include "shortcuts/shortcut_def.h"

namespace pickora {

// The table at first start: Ctrl+Alt+Period (the key position) opens the picker, Ctrl+Tab
// switches tabs and Ctrl+Comma opens the settings.
const ShortcutTable& defaultPickoraShortcuts();
const PickoraShortcutDef& defaultShortcut(PickoraShortcuts action);

} // namespace pickora
