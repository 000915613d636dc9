#pragma once

#include <QString>

class QWidget;

namespace pickora {

// After a pick: the window hides, unless a Control key is held, so that several picks can be
// made in a row. Answers whether it asked to hide.
bool hideUnlessControlHeld(const QWidget* context);

// After a pick that hid the window, with "Type the pick into the previous window" on: once the
// window is hidden, the pick goes on into the window the user was in before, text typed and a
// GIF pasted from the clipboard. Started, not awaited; the clipboard keeps the pick whatever
// happens, and a failure is only logged.
void typeIntoPreviousWindow(const QString& text);
void pasteIntoPreviousWindow();

} // namespace pickora
