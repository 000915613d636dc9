// The hot key as the X server sees it: presses Ctrl+Alt+Period with XTest and times, from the
// press, the MapNotify and the first Expose of a hidden window of a given process; then Escape
// hides it again, round after round. Prints one line per round and the medians.
//   hotkey_probe PID ROUNDS
// Exit codes: 0 done, 2 usage, 3 no display or no XTest, 4 no window of that process.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

long pidOf(Display* display, Window window) {
    static const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    long pid = -1;
    if (XGetWindowProperty(display, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after,
                           &data) == Success &&
        data && count == 1 && format == 32)
        pid = *reinterpret_cast<long*>(data);
    if (data) XFree(data);
    return pid;
}

// The process's largest window (Qt also makes small helper windows), searched through the tree.
Window findWindow(Display* display, Window under, long pid, long& bestArea) {
    Window best = None;
    if (pidOf(display, under) == pid) {
        XWindowAttributes attributes;
        if (XGetWindowAttributes(display, under, &attributes) && attributes.c_class == InputOutput) {
            const long area = long(attributes.width) * attributes.height;
            if (area > bestArea) {
                bestArea = area;
                best = under;
            }
        }
    }
    Window root = None, parent = None, *children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(display, under, &root, &parent, &children, &count)) {
        for (unsigned int i = 0; i < count; ++i)
            if (const Window found = findWindow(display, children[i], pid, bestArea); found != None)
                best = found;
        if (children) XFree(children);
    }
    return best;
}

void tap(Display* display, std::initializer_list<KeySym> keys) {
    for (KeySym key : keys)
        XTestFakeKeyEvent(display, XKeysymToKeycode(display, key), True, CurrentTime);
    for (auto it = std::rbegin(keys); it != std::rend(keys); ++it)
        XTestFakeKeyEvent(display, XKeysymToKeycode(display, *it), False, CurrentTime);
    XFlush(display);
}

// Waits for an event of `type` on the window, for at most `timeoutMs`; false when none came.
bool waitFor(Display* display, Window window, int type, double timeoutMs) {
    const auto start = Clock::now();
    while (msSince(start) < timeoutMs) {
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == type && event.xany.window == window) return true;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    return false;
}

bool mapped(Display* display, Window window) {
    XWindowAttributes attributes;
    return XGetWindowAttributes(display, window, &attributes) && attributes.map_state != IsUnmapped;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: hotkey_probe PID ROUNDS\n");
        return 2;
    }
    const long pid = std::atol(argv[1]);
    const int rounds = std::atoi(argv[2]);
    Display* display = XOpenDisplay(nullptr);
    int event = 0, error = 0, major = 0, minor = 0;
    if (!display || !XTestQueryExtension(display, &event, &error, &major, &minor)) {
        std::fprintf(stderr, "hotkey_probe: no display with XTest\n");
        return 3;
    }
    long area = 0;
    const Window window = findWindow(display, DefaultRootWindow(display), pid, area);
    if (window == None) {
        std::fprintf(stderr, "hotkey_probe: no window of process %ld\n", pid);
        return 4;
    }
    XSelectInput(display, window, StructureNotifyMask | ExposureMask);
    XSync(display, False);
    std::vector<double> maps, exposes;
    for (int round = 0; round < rounds; ++round) {
        if (mapped(display, window)) {
            tap(display, {XK_Escape});
            waitFor(display, window, UnmapNotify, 2000);
        }
        // The window hidden and everything settled, as between two uses.
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        while (XPending(display)) {
            XEvent drop;
            XNextEvent(display, &drop);
        }
        const auto start = Clock::now();
        tap(display, {XK_Control_L, XK_Alt_L, XK_period});
        if (!waitFor(display, window, MapNotify, 3000)) {
            std::fprintf(stderr, "hotkey_probe: round %d: the window was not mapped\n", round + 1);
            continue;
        }
        const double map = msSince(start);
        if (!waitFor(display, window, Expose, 3000)) {
            std::fprintf(stderr, "hotkey_probe: round %d: no expose\n", round + 1);
            continue;
        }
        const double expose = msSince(start);
        maps.push_back(map);
        exposes.push_back(expose);
        std::printf("round %d: mapped %.1f ms, first expose %.1f ms\n", round + 1, map, expose);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    std::printf("median: mapped %.1f ms, first expose %.1f ms (%zu rounds)\n", median(maps), median(exposes),
                maps.size());
    XCloseDisplay(display);
    return maps.empty() ? 1 : 0;
}
