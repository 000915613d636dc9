/*
 * Types text or presses Ctrl+V by sending virtual key events over a Wayland connection opened for
 * that one job. Both coroutines go the same way: give up if the constructor's probe found no
 * virtual keyboard, wait for our windows to lose the focus, connect, check the offer again, send a
 * keymap and then the keys. The keymap must come first, since the keycodes have a meaning only
 * under it. A missing offer or a kept focus gives false, while a connection or keymap failure
 * leaves the coroutine as an exception.
 */
#include "native_extensions/linux/wayland_pick_typer.h"

#include "common/log.h"
#include "native_extensions/linux/wayland_keymap.h"
#include "virtual-keyboard-unstable-v1-client-protocol.h"

#include <QGuiApplication>
#include <QWindow>
#include <qcoro/qcorosignal.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <stdexcept>
#include <string>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>
#include <wayland-client.h>

namespace pickora::plugins {
namespace {

using namespace std::chrono_literals;

// How long our hidden window gets to let the keyboard go before nothing is typed.
constexpr auto kFocusWait = 1s;
// The Control modifier's bit: xkbcommon gives the real modifiers fixed places, Control the third.
constexpr uint32_t kControlMask = 1u << 2;

// Event times are 32-bit milliseconds with no fixed starting point, so the cast may wrap, about
// every 49.7 days. The steady clock keeps them from jumping when the system time is set.
uint32_t milliseconds() {
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    return uint32_t(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

// One connection to the compositor with the seat and the virtual keyboard manager, if offered.
class Connection {
  public:
    // With a null name libwayland picks the display from the environment. This connection is
    // separate from Qt's, so the blocking round trips here dispatch none of Qt's events.
    Connection() : display_(wl_display_connect(nullptr)) {
        if (!display_) throw std::runtime_error("no Wayland display to type on");
        wl_registry* registry = wl_display_get_registry(display_);
        wl_registry_add_listener(registry, &kRegistryListener, this);
        // The compositor announces its globals during this round trip, and global() binds them as
        // they come. Bound objects outlive the registry, which can go right after.
        roundtrip();
        wl_registry_destroy(registry);
    }
    // The objects go before the display that carries them, the keyboard first. The round trip lets
    // the compositor handle the keyboard's removal before the connection closes; it calls
    // libwayland directly because roundtrip() can throw, which a destructor must not.
    ~Connection() {
        if (keyboard_) {
            zwp_virtual_keyboard_v1_destroy(keyboard_);
            wl_display_roundtrip(display_);
        }
        if (manager_) zwp_virtual_keyboard_manager_v1_destroy(manager_);
        if (seat_) wl_seat_destroy(seat_);
        wl_display_disconnect(display_);
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    bool offersVirtualKeyboard() const { return seat_ && manager_; }

    // Joins the seat with a keyboard of the given keymap, or gives the one there the new keymap.
    void useKeymap(const std::string& text) {
        // Needs both the seat and the manager, so callers check offersVirtualKeyboard() first.
        // Later calls keep the same keyboard and change only its keymap.
        if (!keyboard_) keyboard_ = zwp_virtual_keyboard_manager_v1_create_virtual_keyboard(manager_, seat_);
        const int fd = memfd_create("pickora-keymap", MFD_CLOEXEC);
        if (fd < 0) throw std::runtime_error("no memory file for the keymap");
        const size_t size = text.size() + 1; // the text with its terminating zero
        const bool written = write(fd, text.c_str(), size) == ssize_t(size);
        if (written)
            zwp_virtual_keyboard_v1_keymap(keyboard_, WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1, fd, uint32_t(size));
        // libwayland duplicates the descriptor when it queues the request, so ours can be closed
        // at once, whether or not the keymap was sent.
        close(fd);
        if (!written) throw std::runtime_error("the keymap cannot be written");
        // The compositor must hold the keymap before the first key, or that key is lost.
        roundtrip();
    }

    // Only queues the event, in order with the others; a later roundtrip() makes sure it has been
    // sent and handled.
    void key(uint32_t keycode, bool down) {
        zwp_virtual_keyboard_v1_key(keyboard_, milliseconds(), keycode,
                                    down ? WL_KEYBOARD_KEY_STATE_PRESSED : WL_KEYBOARD_KEY_STATE_RELEASED);
    }
    // Replaces the whole modifier state: the latched and locked modifiers and the layout group are
    // set to 0.
    void modifiers(uint32_t depressed) { zwp_virtual_keyboard_v1_modifiers(keyboard_, depressed, 0, 0, 0); }

    // Waits until the compositor has handled everything sent; throws when it refused something.
    void roundtrip() {
        if (wl_display_roundtrip(display_) < 0) {
            const int error = wl_display_get_error(display_);
            throw std::runtime_error("the compositor ended the connection: " +
                                     std::string(std::strerror(error)));
        }
    }

  private:
    // Keeps the first global of each kind, so with several seats the first one announced is typed
    // on. Version 1 is bound, which any offered version covers.
    static void global(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t) {
        auto* self = static_cast<Connection*>(data);
        if (!std::strcmp(interface, wl_seat_interface.name) && !self->seat_)
            self->seat_ = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
        else if (!std::strcmp(interface, zwp_virtual_keyboard_manager_v1_interface.name) && !self->manager_)
            self->manager_ = static_cast<zwp_virtual_keyboard_manager_v1*>(
                wl_registry_bind(registry, name, &zwp_virtual_keyboard_manager_v1_interface, 1));
    }
    // Does nothing, but must exist: libwayland aborts when an event arrives for a null listener
    // entry.
    static void globalRemove(void*, wl_registry*, uint32_t) {}
    static constexpr wl_registry_listener kRegistryListener = {&Connection::global,
                                                               &Connection::globalRemove};

    wl_display* display_;
    wl_seat* seat_ = nullptr;
    zwp_virtual_keyboard_manager_v1* manager_ = nullptr;
    zwp_virtual_keyboard_v1* keyboard_ = nullptr;
};

// Each keysym pressed and let go, a keymap for every kMaxKeysPerKeymap distinct ones.
void typeKeysyms(Connection& connection, const std::vector<uint32_t>& keysyms) {
    std::vector<uint32_t> run;
    size_t distinct = 0;
    // Sends the collected run under its own keymap. The closing round trip sees the keys handled
    // before a following run gives the same keycodes other meanings.
    auto flush = [&] {
        if (run.empty()) return;
        const TypingKeymap keymap = typingKeymap(run);
        connection.useKeymap(keymap.text);
        for (const uint32_t keycode : keymap.keycodes) {
            connection.key(keycode, true);
            connection.key(keycode, false);
        }
        connection.roundtrip();
        run.clear();
        distinct = 0;
    };
    for (const uint32_t keysym : keysyms) {
        const bool fresh = std::find(run.begin(), run.end(), keysym) == run.end();
        // A repeat needs no further key, so a run may be longer than 240 keysyms; only the 241st
        // distinct one ends it. That keysym then opens the new run and is still fresh there, so
        // the count restarts at 1.
        if (fresh && distinct == kMaxKeysPerKeymap) flush();
        if (fresh) ++distinct;
        run.push_back(keysym);
    }
    flush();
}

} // namespace

WaylandPickTyper::WaylandPickTyper() {
    try {
        // The temporary connection closes again at the end of this statement. If it throws,
        // offered_ stays false and the typer is merely unavailable, so constructing it does not
        // fail for want of a display.
        offered_ = Connection().offersVirtualKeyboard();
    } catch (const std::exception& error) {
        qCWarning(lcTyping) << "picks cannot be typed:" << error.what();
    }
    if (!offered_) qCInfo(lcTyping) << "the compositor offers no virtual keyboard; picks are not typed";
}

QCoro::Task<bool> WaylandPickTyper::keyboardLeftUs() {
    // Without a GUI application no window of ours can hold the keyboard.
    if (!qGuiApp) co_return true;
    const auto deadline = std::chrono::steady_clock::now() + kFocusWait;
    // The signal also fires when the focus moves between two of our own windows, so the focus is
    // looked at again after each wake. The deadline is fixed beforehand, so such moves do not
    // lengthen the wait.
    while (QGuiApplication::focusWindow()) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left <= 0ms) co_return false;
        co_await qCoro(qGuiApp, &QGuiApplication::focusWindowChanged, left);
    }
    co_return true;
}

QCoro::Task<bool> WaylandPickTyper::typeText(QString text) {
    if (!offered_) {
        qCInfo(lcTyping) << "the compositor offers no virtual keyboard; nothing is typed";
        co_return false;
    }
    std::vector<uint32_t> keysyms;
    // toUcs4 joins surrogate pairs, so U+1F600 becomes one key instead of two halves. Characters
    // with keysym 0 are dropped and the rest is still typed.
    for (const uint c : text.toUcs4())
        if (const uint32_t keysym = keysymForCharacter(char32_t(c))) keysyms.push_back(keysym);
    // Text with nothing to type counts as done, without waiting for the focus.
    if (keysyms.empty()) co_return true;
    const bool left = co_await keyboardLeftUs();
    if (!left) {
        qCWarning(lcTyping) << "our window kept the keyboard; nothing is typed";
        co_return false;
    }
    // Opened only after the wait, so no connection is held while the coroutine is suspended. Its
    // destructor takes the keyboard off the seat on each way out, exceptions included.
    Connection connection;
    if (!connection.offersVirtualKeyboard()) {
        qCInfo(lcTyping) << "the compositor no longer offers a virtual keyboard; nothing is typed";
        co_return false;
    }
    typeKeysyms(connection, keysyms);
    qCDebug(lcTyping) << "typed" << keysyms.size() << "characters";
    co_return true;
}

QCoro::Task<bool> WaylandPickTyper::pasteShortcut() {
    if (!offered_) {
        qCInfo(lcTyping) << "the compositor offers no virtual keyboard; nothing is pasted";
        co_return false;
    }
    const bool left = co_await keyboardLeftUs();
    if (!left) {
        qCWarning(lcTyping) << "our window kept the keyboard; nothing is pasted";
        co_return false;
    }
    Connection connection;
    if (!connection.offersVirtualKeyboard()) {
        qCInfo(lcTyping) << "the compositor no longer offers a virtual keyboard; nothing is pasted";
        co_return false;
    }
    // A keymap with just these two keys, at keycodes 1 and 2, so v is found whatever the user's
    // layout.
    const TypingKeymap keymap = typingKeymap({kKeysymControlL, kKeysymLowerV});
    const uint32_t control = keymap.keycodes[0], v = keymap.keycodes[1];
    connection.useKeymap(keymap.text);
    // Control and its modifier bit are set before v goes down, or the client could take it for a
    // plain v. Both are undone before the round trip, so that Control is not left held.
    connection.key(control, true);
    connection.modifiers(kControlMask);
    connection.key(v, true);
    connection.key(v, false);
    connection.key(control, false);
    connection.modifiers(0);
    connection.roundtrip();
    qCDebug(lcTyping) << "pressed the paste shortcut";
    co_return true;
}

} // namespace pickora::plugins
