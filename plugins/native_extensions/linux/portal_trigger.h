#pragma once

#include <QString>
#include <QtGlobal>

namespace pickora::plugins {

// A combination in the form the GlobalShortcuts portal takes as "preferred_trigger" (the XDG
// shortcuts form): the held modifiers as "CTRL", "ALT", "SHIFT" and "LOGO", in this order, then the
// key's XKB keysym name, joined with "+": "CTRL+ALT+period". Empty when the keysym has no name.
QString portalTrigger(quint32 keysym, bool control, bool alt, bool shift, bool meta);

} // namespace pickora::plugins
