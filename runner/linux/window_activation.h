#pragma once

#include <QByteArray>

class QWidget;

// Hands the desktop's startup token of a start to the window it brings forward: Wayland's
// XDG_ACTIVATION_TOKEN, with which the compositor lets a window take the focus from another
// program's (xdg-activation), or X11's DESKTOP_STARTUP_ID, which ends the launcher's startup
// notification. Without a token the toolkit's own activation is all there is.
namespace window_activation {

// This start's own token, taken out of the environment so that nothing the program starts
// inherits it; empty when there is none.
QByteArray takeStartToken();

// Call before `window` is shown with the token of the start that asked for it (on X11 the
// toolkit sends the token's end when it maps the window).
void prepare(QWidget* window, const QByteArray& token);
// Call once `window` was shown: on Wayland asks the compositor to activate it with the token,
// as soon as the window is on screen. Does nothing for an empty token.
void activate(QWidget* window, const QByteArray& token);

} // namespace window_activation
