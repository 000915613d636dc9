#include "native_extensions/linux/x11_pick_typer.h"

#include "common/log.h"

#include <QGuiApplication>
#include <QWindow>
#include <qcoro/qcorotimer.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <stdexcept>
#include <vector>

// Xlib last: its macros (None, Bool, Status, KeyPress, ...) would break Qt's headers.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace pickora::plugins {
namespace {

using namespace std::chrono_literals;

// How long the window manager gets to give the focus back, asked this often.
constexpr auto kFocusWait = 1500ms;
constexpr auto kFocusPoll = 20ms;
// After each key: a client reads a changed mapping only when it handles the key, so the next
// change must not overtake it.
constexpr auto kKeyPause = 25ms;
// Before the spare keycode is unmapped again, for the last key likewise.
constexpr auto kSettle = 100ms;

// X keysyms (X11/keysym.h, whose names clash with nothing here but read better spelled out).
constexpr KeySym kReturn = 0xff0d, kTab = 0xff09, kControlL = 0xffe3, kLowerV = 0x0076;
constexpr KeySym kNoSymbol = 0;
// Keysyms of characters outside Latin-1 are the code point with this bit set.
constexpr KeySym kUnicodeKeysym = 0x01000000;

Display* display() {
    auto* app = qGuiApp;
    if (!app) return nullptr;
    auto* native = app->nativeInterface<QNativeInterface::QX11Application>();
    return native ? native->display() : nullptr;
}

// Xlib ends the process on an error (a window gone between two requests) unless told otherwise:
// while a trap lives, errors are counted instead.
class ErrorTrap {
  public:
    explicit ErrorTrap(Display* d) : d_(d) {
        XSync(d_, False);
        errors_ = 0;
        previous_ = XSetErrorHandler(&ErrorTrap::count);
    }
    ~ErrorTrap() {
        XSync(d_, False);
        XSetErrorHandler(previous_);
    }
    ErrorTrap(const ErrorTrap&) = delete;
    ErrorTrap& operator=(const ErrorTrap&) = delete;
    bool failed() {
        XSync(d_, False);
        return errors_ != 0;
    }

  private:
    static int count(Display*, XErrorEvent*) {
        ++errors_;
        return 0;
    }
    static inline int errors_ = 0;
    Display* d_;
    XErrorHandler previous_;
};

Atom atom(Display* d, const char* name) {
    return XInternAtom(d, name, False);
}

// The windows a window property lists (format 32, type WINDOW); nullopt when it is not set.
std::optional<std::vector<Window>> windowList(Display* d, Window window, const char* property) {
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::optional<std::vector<Window>> list;
    // The root window is always there: reading its property cannot fail, and spares the trap's
    // round trips on the way to showing the window. Any other window may be gone by now.
    std::optional<ErrorTrap> trap;
    if (window != DefaultRootWindow(d)) trap.emplace(d);
    const int status = XGetWindowProperty(d, window, atom(d, property), 0, 4096, False, XA_WINDOW, &type,
                                          &format, &count, &after, &data);
    if (status == Success && type == XA_WINDOW && format == 32) {
        // Format 32 comes as longs, whatever their size.
        const auto* values = reinterpret_cast<const unsigned long*>(data);
        list.emplace(values, values + count);
    }
    if (data) XFree(data);
    if (trap && trap->failed()) return std::nullopt;
    return list;
}

// The active top-level window: the window manager's word, or the input focus without one.
Window activeWindow(Display* d) {
    const Window root = DefaultRootWindow(d);
    if (const auto active = windowList(d, root, "_NET_ACTIVE_WINDOW"))
        return active->empty() ? Window(0) : active->front();
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(d, &focus, &revert);
    return focus == PointerRoot ? Window(0) : focus;
}

bool isOurs(Window window) {
    for (QWindow* own : QGuiApplication::allWindows())
        if (own->handle() && own->winId() == window) return true;
    return false;
}

// Whether the window is still there to be typed into: among the window manager's clients, or,
// without that list, an existing mapped window.
bool isAlive(Display* d, Window window) {
    if (const auto clients = windowList(d, DefaultRootWindow(d), "_NET_CLIENT_LIST"))
        return std::find(clients->begin(), clients->end(), window) != clients->end();
    ErrorTrap trap(d);
    XWindowAttributes attributes{};
    const Status got = XGetWindowAttributes(d, window, &attributes);
    return !trap.failed() && got && attributes.map_state == IsViewable;
}

// The display with XTest, or an exception saying what is missing.
Display* typingDisplay() {
    Display* d = display();
    if (!d) throw std::runtime_error("no X display to type on");
    int event = 0, error = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(d, &event, &error, &major, &minor))
        throw std::runtime_error("the X server has no XTest extension");
    return d;
}

// A keycode without any keysym, which can carry a character for a moment, and the number of
// keysyms per keycode of the mapping.
struct SpareKeycode {
    KeyCode code = 0;
    int keysymsPerKeycode = 0;
};

SpareKeycode findSpareKeycode(Display* d) {
    int minCode = 0, maxCode = 0;
    XDisplayKeycodes(d, &minCode, &maxCode);
    int perCode = 0;
    KeySym* map = XGetKeyboardMapping(d, KeyCode(minCode), maxCode - minCode + 1, &perCode);
    if (!map) throw std::runtime_error("the keyboard mapping cannot be read");
    SpareKeycode spare;
    // From the top: the highest keycodes are the ones no keyboard has.
    for (int code = maxCode; code >= minCode && !spare.code; --code) {
        const KeySym* symbols = map + (code - minCode) * perCode;
        if (std::all_of(symbols, symbols + perCode, [](KeySym s) { return s == kNoSymbol; }))
            spare = {KeyCode(code), perCode};
    }
    XFree(map);
    if (!spare.code) throw std::runtime_error("no spare keycode to type with");
    return spare;
}

void mapKeycode(Display* d, const SpareKeycode& spare, KeySym symbol) {
    std::vector<KeySym> symbols(size_t(spare.keysymsPerKeycode), symbol);
    XChangeKeyboardMapping(d, spare.code, spare.keysymsPerKeycode, symbols.data(), 1);
    XSync(d, False);
}

void pressAndRelease(Display* d, KeyCode code) {
    XTestFakeKeyEvent(d, code, True, CurrentTime);
    XTestFakeKeyEvent(d, code, False, CurrentTime);
    XSync(d, False);
}

// The keysym that types a character; kNoSymbol for control characters that have no key.
KeySym keysymOf(char32_t c) {
    if (c == U'\n' || c == U'\r') return kReturn;
    if (c == U'\t') return kTab;
    if (c < 0x20 || (c >= 0x7f && c < 0xa0)) return kNoSymbol;
    // Latin-1's keysyms are its code points.
    return c < 0x100 ? KeySym(c) : kUnicodeKeysym + c;
}

} // namespace

void X11PickTyper::rememberActiveWindow() {
    Display* d = display();
    if (!d) return;
    const Window active = activeWindow(d);
    if (!active) {
        qCDebug(lcTyping) << "no window is active; a pick will not be typed";
        remembered_ = 0;
        return;
    }
    if (isOurs(active)) {
        qCDebug(lcTyping) << "our own window is active; the window noted before stays";
        return;
    }
    remembered_ = active;
    qCDebug(lcTyping) << "remembered the window" << Qt::hex << active;
}

QCoro::Task<bool> X11PickTyper::focusRemembered() {
    const Window target = remembered_;
    if (!target) {
        qCInfo(lcTyping) << "no window was active before ours; nothing is typed";
        co_return false;
    }
    Display* d = typingDisplay();
    if (!isAlive(d, target)) {
        qCInfo(lcTyping) << "the window active before ours has gone; nothing is typed";
        remembered_ = 0;
        co_return false;
    }
    if (activeWindow(d) != target) {
        const Window root = DefaultRootWindow(d);
        if (windowList(d, root, "_NET_SUPPORTING_WM_CHECK")) {
            // Asked as a pager would: window managers let that through their focus-stealing rules.
            XEvent event{};
            event.xclient.type = ClientMessage;
            event.xclient.window = target;
            event.xclient.message_type = atom(d, "_NET_ACTIVE_WINDOW");
            event.xclient.format = 32;
            event.xclient.data.l[0] = 2;
            event.xclient.data.l[1] = CurrentTime;
            XSendEvent(d, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
            XFlush(d);
        } else {
            ErrorTrap trap(d);
            XRaiseWindow(d, target);
            XSetInputFocus(d, target, RevertToParent, CurrentTime);
            if (trap.failed()) {
                qCWarning(lcTyping) << "the window active before ours cannot take the focus";
                co_return false;
            }
        }
    }
    const auto deadline = std::chrono::steady_clock::now() + kFocusWait;
    while (activeWindow(d) != target) {
        if (std::chrono::steady_clock::now() > deadline) {
            qCWarning(lcTyping)
                << "the window active before ours did not get the focus back; nothing is typed";
            co_return false;
        }
        co_await QCoro::sleepFor(kFocusPoll);
    }
    co_return true;
}

QCoro::Task<bool> X11PickTyper::typeText(QString text) {
    if (text.isEmpty()) co_return true;
    const bool focused = co_await focusRemembered();
    if (!focused) co_return false;
    Display* d = typingDisplay();
    const SpareKeycode spare = findSpareKeycode(d);
    const Window target = remembered_;
    const QList<uint> characters = text.toUcs4();
    bool complete = true;
    for (const uint c : characters) {
        const KeySym symbol = keysymOf(char32_t(c));
        if (symbol == kNoSymbol) continue;
        // The user may move on while we type: the rest never goes to another window.
        if (activeWindow(d) != target) {
            qCWarning(lcTyping) << "the focus moved on while typing; the rest of the pick is not typed";
            complete = false;
            break;
        }
        mapKeycode(d, spare, symbol);
        pressAndRelease(d, spare.code);
        co_await QCoro::sleepFor(kKeyPause);
    }
    co_await QCoro::sleepFor(kSettle);
    mapKeycode(d, spare, kNoSymbol);
    if (complete) qCDebug(lcTyping) << "typed" << characters.size() << "characters";
    co_return complete;
}

QCoro::Task<bool> X11PickTyper::pasteShortcut() {
    const bool focused = co_await focusRemembered();
    if (!focused) co_return false;
    Display* d = typingDisplay();
    const KeyCode control = XKeysymToKeycode(d, kControlL), v = XKeysymToKeycode(d, kLowerV);
    if (!control || !v) throw std::runtime_error("the keyboard has no Control or V key to paste with");
    XTestFakeKeyEvent(d, control, True, CurrentTime);
    pressAndRelease(d, v);
    XTestFakeKeyEvent(d, control, False, CurrentTime);
    XSync(d, False);
    qCDebug(lcTyping) << "pressed the paste shortcut";
    co_return true;
}

} // namespace pickora::plugins
