#include "support/fake_keys.h"

#include <QLibrary>

// Xlib last: its macros clash with Qt's names.
#include <X11/Xlib.h>

namespace pickora::testing {

namespace {

// xdotool presses Control_L along with Control_R, so the test extension is called directly. Its
// library is loaded at run time: the tests need no development package for it.
using FakeKeyEvent = int (*)(::Display*, unsigned int keycode, int isPress, unsigned long delay);

FakeKeyEvent fakeKeyEvent() {
    static QLibrary library(QStringLiteral("Xtst"), 6);
    static const auto function = reinterpret_cast<FakeKeyEvent>(library.resolve("XTestFakeKeyEvent"));
    return function;
}

::Display* connection() {
    static ::Display* display = XOpenDisplay(nullptr);
    return display;
}

} // namespace

bool fakeKey(const char* keysymName, bool down) {
    ::Display* display = connection();
    const FakeKeyEvent send = fakeKeyEvent();
    if (!display || !send) return false;
    const KeySym symbol = XStringToKeysym(keysymName);
    const KeyCode code = symbol == NoSymbol ? 0 : XKeysymToKeycode(display, symbol);
    if (code == 0 || !send(display, code, down ? True : False, CurrentTime)) return false;
    XSync(display, False);
    return true;
}

} // namespace pickora::testing
