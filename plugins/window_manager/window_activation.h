#pragma once

#include <QByteArray>

class QWidget;

namespace pickora::plugins {

// The desktop's token with which the window's next showing may take the focus from another
// program's window: Wayland's xdg-activation token (a later start's XDG_ACTIVATION_TOKEN, or
// the one the global-shortcuts portal sends with a press), or X11's startup id (a later start's
// DESKTOP_STARTUP_ID, whose startup notification the toolkit then ends). Without one there is
// only the toolkit's own activation, which a Wayland compositor may refuse.

// The window the tokens are for: the program's top-level window, as the window manager tracks it.
void setActivationWindow(QWidget* window);
// Takes a token: a visible window uses it at once, a hidden one when it is next shown. A later
// token replaces an unused one; an empty one does nothing.
void setActivationToken(const QByteArray& token);
// Called when the window has been shown: uses the token waiting for it, once.
void useActivationToken();
// The token waiting for the window's next showing; empty when none is.
QByteArray pendingActivationToken();

} // namespace pickora::plugins
