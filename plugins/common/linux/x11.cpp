#include "common/linux/x11.h"

#include <QGuiApplication>

// Xlib last: its macros (None, Bool, Status, ...) would break Qt's headers.
#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace pickora::plugins::x11 {

namespace {

Display* display() {
    auto* app = qGuiApp;
    if (!app) return nullptr;
    auto* native = app->nativeInterface<QNativeInterface::QX11Application>();
    return native ? native->display() : nullptr;
}

bool isDown(Display* d, const char keys[32], KeySym symbol) {
    const KeyCode code = XKeysymToKeycode(d, symbol);
    return code != 0 && (keys[code / 8] & (1 << (code % 8))) != 0;
}

} // namespace

bool available() {
    return display() != nullptr;
}

void setNetWmState(WId window, const char* stateAtom, bool on) {
    Display* d = display();
    if (!d || !window) return;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = static_cast<Window>(window);
    event.xclient.message_type = XInternAtom(d, "_NET_WM_STATE", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = on ? 1 : 0; // _NET_WM_STATE_ADD or _REMOVE
    event.xclient.data.l[1] = static_cast<long>(XInternAtom(d, stateAtom, False));
    event.xclient.data.l[2] = 0;
    event.xclient.data.l[3] = 1; // a normal application
    XSendEvent(d, DefaultRootWindow(d), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XFlush(d);
}

bool queryHeldModifiers(HeldModifiers& held) {
    Display* d = display();
    if (!d) return false;
    char keys[32] = {};
    XQueryKeymap(d, keys);
    held.controlLeft = isDown(d, keys, XK_Control_L);
    held.controlRight = isDown(d, keys, XK_Control_R);
    held.shift = isDown(d, keys, XK_Shift_L) || isDown(d, keys, XK_Shift_R);
    held.alt = isDown(d, keys, XK_Alt_L) || isDown(d, keys, XK_Alt_R);
    // Not Meta_L/Meta_R: common keymaps put them on the Alt keys; Qt's Meta is the Super key.
    held.meta = isDown(d, keys, XK_Super_L) || isDown(d, keys, XK_Super_R);
    return true;
}

bool queryHeldKeysyms(const QList<quint32>& keysyms, QList<quint32>& held) {
    Display* d = display();
    if (!d) return false;
    char keys[32] = {};
    XQueryKeymap(d, keys);
    held.clear();
    for (const quint32 symbol : keysyms)
        if (isDown(d, keys, symbol)) held.append(symbol);
    return true;
}

int windowDepth(WId window) {
    Display* d = display();
    if (!d || !window) return 0;
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(d, static_cast<Window>(window), &attributes)) return 0;
    return attributes.depth;
}

} // namespace pickora::plugins::x11
