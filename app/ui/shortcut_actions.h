#pragma once

#include "shortcuts/shortcut_def.h"

#include <qcoro/qcorotask.h>

class QWidget;

namespace pickora {

// What the shortcuts do. The shared state they read and write is process-wide (`tabsIndex`);
// the context is a widget from which navigation starts.
namespace ShortcutActions {

// Brings the window forward: only focuses it when it is visible without the focus, otherwise
// shows it (restoring it when minimised) and focuses it. Never moves or resizes it itself (the
// root brings a shown window back onto a screen when it has left every screen). The window
// that was active before is noted first, for typing picks into.
QCoro::Task<> openPickora(QWidget* context);
// Selects the next of the main page's three tabs.
void switchTabs(QWidget* context);
// Pushes the settings page onto the navigator found from the context.
void openSettings(QWidget* context);

} // namespace ShortcutActions

// Runs the action of a shortcut, not waiting for it to complete.
void runShortcutAction(PickoraShortcuts action, QWidget* context);

} // namespace pickora
