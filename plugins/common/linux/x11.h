#pragma once

#include <QList>
#include <QtGui/qwindowdefs.h>

// Small wrappers over Xlib, kept out of the other sources: Xlib's macros clash with Qt's names.
namespace pickora::plugins::x11 {

// Whether the program talks to an X server (Qt's xcb platform).
bool available();

// Adds or removes one _NET_WM_STATE atom of a mapped top-level window, through the window
// manager as the EWMH asks of clients. Does nothing without an X server.
void setNetWmState(WId window, const char* stateAtom, bool on);

// The keysyms whose keys are held down now, asked of the X server; false without one.
struct HeldModifiers {
    bool controlLeft = false, controlRight = false, shift = false, alt = false, meta = false;
};
bool queryHeldModifiers(HeldModifiers& held);
// Which of `keysyms` have a key held down now, asked of the X server; false without one.
bool queryHeldKeysyms(const QList<quint32>& keysyms, QList<quint32>& held);

// The depth of a window's visual (32 for a window with an alpha channel); 0 when unknown.
int windowDepth(WId window);

} // namespace pickora::plugins::x11
