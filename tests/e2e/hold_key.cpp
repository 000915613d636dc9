// Another program that holds a key combination as its own hot key, for as long as it runs:
//   hold_key    (Ctrl+Alt+Period)
// Prints "held" once the grab is in place; the X server lets go when the process ends.
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <cstdio>
#include <initializer_list>
#include <unistd.h>

int main() {
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fputs("hold_key: no display\n", stderr);
        return 1;
    }
    const KeyCode period = XKeysymToKeycode(display, XK_period);
    const Window root = DefaultRootWindow(display);
    // Also with Num Lock (Mod2) and Caps Lock on, as a hot key service takes it.
    for (const unsigned extra : {0u, unsigned(Mod2Mask), unsigned(LockMask), unsigned(Mod2Mask | LockMask)})
        XGrabKey(display, period, ControlMask | Mod1Mask | extra, root, False, GrabModeAsync, GrabModeAsync);
    XSync(display, False);
    std::puts("held");
    std::fflush(stdout);
    for (;;)
        pause();
}
