// The tests' keyboard on a Wayland seat: one virtual keyboard with the "us" layout that stays on
// the seat for as long as this runs (a keyboard added per key loses the first keys). Reads
// commands line by line from standard input:
//   key Down | key ctrl+Return | key ctrl+shift+x   presses a combination and lets it go
//   type pizza                                      types the rest of the line
//   down Control_L | up Control_L                   holds a key down or lets it go
//   quit
// After each command it appends "ok" (or "error: ...") to the acknowledgement file given as its
// argument, once the compositor has taken every key.
#include "virtual-keyboard-unstable-v1-client-protocol.h"

#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <sys/mman.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace std::chrono_literals;

// Between two key events: each reaches the client as an event of its own.
constexpr auto kKeyPause = 15ms;

// onGlobal fills this in during the constructor's roundtrip; a pointer still null afterwards means
// the compositor did not announce that interface.
struct Globals {
    wl_seat* seat = nullptr;
    zwp_virtual_keyboard_manager_v1* manager = nullptr;
};

void onGlobal(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t) {
    auto* globals = static_cast<Globals*>(data);
    // Keeps the first seat announced: a later one fails this test, matches no other branch and is
    // ignored.
    if (!std::strcmp(interface, wl_seat_interface.name) && !globals->seat)
        globals->seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
    else if (!std::strcmp(interface, zwp_virtual_keyboard_manager_v1_interface.name))
        globals->manager = static_cast<zwp_virtual_keyboard_manager_v1*>(
            wl_registry_bind(registry, name, &zwp_virtual_keyboard_manager_v1_interface, 1));
}

void onGlobalRemove(void*, wl_registry*, uint32_t) {}

const wl_registry_listener kRegistryListener = {onGlobal, onGlobalRemove};

// Milliseconds from a clock that never goes back, cut to the 32 bits the protocol carries, so the
// number wraps about every 49.7 days (2^32 ms).
uint32_t now() {
    return uint32_t(std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now().time_since_epoch())
                        .count());
}

// Finds the key for a keysym in the us keymap, sends it, and keeps a local xkb state in step so
// that the matching modifiers go with it. That state lasts from one command to the next: after
// hold("Control_L", true), combination("x") arrives as Control+x until the key is let go. The
// registry listener holds a pointer to globals_, so the object has to stay where it was built.
class Keyboard {
  public:
    Keyboard() {
        display_ = wl_display_connect(nullptr);
        if (!display_) throw std::runtime_error("no Wayland display");
        wl_registry* registry = wl_display_get_registry(display_);
        wl_registry_add_listener(registry, &kRegistryListener, &globals_);
        wl_display_roundtrip(display_);
        if (!globals_.seat || !globals_.manager)
            throw std::runtime_error("the compositor offers no seat or no virtual keyboard");
        keyboard_ = zwp_virtual_keyboard_manager_v1_create_virtual_keyboard(globals_.manager, globals_.seat);

        context_ = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
        const xkb_rule_names names{"evdev", "pc105", "us", "", ""};
        keymap_ = xkb_keymap_new_from_names(context_, &names, XKB_KEYMAP_COMPILE_NO_FLAGS);
        if (!keymap_) throw std::runtime_error("the us keymap does not compile");
        state_ = xkb_state_new(keymap_);
        upload();
    }

    // Looks up every name before the first press, so an unknown one throws with no key left down.
    // "ctrl+Return" gives Control_L down, Return down, Return up, Control_L up: the modifiers
    // written first are held longest.
    void combination(const std::string& text) {
        std::vector<std::pair<xkb_keycode_t, xkb_level_index_t>> keys;
        std::stringstream parts(text);
        std::string part;
        while (std::getline(parts, part, '+'))
            keys.push_back(keyOf(nameToKeysym(part)));
        for (const auto& key : keys)
            press(key.first, true);
        for (auto key = keys.rbegin(); key != keys.rend(); ++key)
            press(key->first, false);
    }

    void hold(const std::string& name, bool down) { press(keyOf(nameToKeysym(name)).first, down); }

    // Holds Shift around each character found on the second level: "Pi" is Shift down, p down, p
    // up, Shift up, i down, i up. A character the layout lacks throws between key strokes, so the
    // ones before it are already typed but Shift is not left down.
    void type(const std::string& utf8) {
        const xkb_keycode_t shift = keyOf(XKB_KEY_Shift_L).first;
        for (const char32_t c : decode(utf8)) {
            const auto [code, level] = keyOf(xkb_utf32_to_keysym(c));
            if (level > 0) press(shift, true);
            press(code, true);
            press(code, false);
            if (level > 0) press(shift, false);
        }
    }

    // Waits until the compositor has handled everything sent.
    void sync() {
        if (wl_display_roundtrip(display_) < 0) throw std::runtime_error("the compositor went away");
    }

  private:
    // Sends the very keymap that keyOf searches, so both sides read a key code the same way.
    void upload() {
        char* text = xkb_keymap_get_as_string(keymap_, XKB_KEYMAP_FORMAT_TEXT_V1);
        // Counts the terminating zero too, as the xkb_v1 format is a zero-terminated string.
        const size_t size = std::strlen(text) + 1;
        const int fd = memfd_create("keymap", MFD_CLOEXEC);
        if (fd < 0 || write(fd, text, size) != ssize_t(size)) throw std::runtime_error("no keymap file");
        std::free(text);
        zwp_virtual_keyboard_v1_keymap(keyboard_, WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1, fd, uint32_t(size));
        // libwayland duplicated the descriptor when it queued the request, so this one can be
        // closed at once.
        close(fd);
        // Has the compositor take the keymap before any key is sent, and turns a lost connection
        // into an exception.
        sync();
    }

    static xkb_keysym_t nameToKeysym(const std::string& name) {
        static const std::pair<const char*, const char*> aliases[] = {
            {"ctrl", "Control_L"}, {"control", "Control_L"}, {"shift", "Shift_L"}, {"alt", "Alt_L"},
            {"super", "Super_L"},  {"Enter", "Return"},      {"Esc", "Escape"}};
        std::string wanted = name;
        for (const auto& [alias, real] : aliases)
            if (wanted == alias) wanted = real;
        // The exact spelling is tried first because case matters: "x" and "X" are different
        // keysyms. The second, looser try lets "return" find Return.
        xkb_keysym_t symbol = xkb_keysym_from_name(wanted.c_str(), XKB_KEYSYM_NO_FLAGS);
        if (symbol == XKB_KEY_NoSymbol)
            symbol = xkb_keysym_from_name(wanted.c_str(), XKB_KEYSYM_CASE_INSENSITIVE);
        if (symbol == XKB_KEY_NoSymbol) throw std::runtime_error("unknown key " + name);
        return symbol;
    }

    // The key and shift level of the us layout that give the keysym.
    std::pair<xkb_keycode_t, xkb_level_index_t> keyOf(xkb_keysym_t symbol) const {
        for (xkb_keycode_t code = xkb_keymap_min_keycode(keymap_); code <= xkb_keymap_max_keycode(keymap_);
             ++code) {
            // Level 0 is the plain key and level 1 the shifted one: 'p' is found on the first and
            // 'P' on the second level of the same key. The lowest key code that fits wins, and a
            // level with no symbol or several is passed over.
            for (xkb_level_index_t level = 0; level < 2; ++level) {
                const xkb_keysym_t* symbols = nullptr;
                const int count = xkb_keymap_key_get_syms_by_level(keymap_, code, 0, level, &symbols);
                if (count == 1 && symbols[0] == symbol) return {code, level};
            }
        }
        throw std::runtime_error("the us layout has no key for keysym " + std::to_string(symbol));
    }

    // Sends the key and the modifiers it changes, as a keyboard's driver would.
    void press(xkb_keycode_t code, bool down) {
        // xkb key codes are evdev codes plus 8, and the protocol carries the evdev one: the A key
        // is 38 here and goes out as 30.
        zwp_virtual_keyboard_v1_key(keyboard_, now(), code - 8,
                                    down ? WL_KEYBOARD_KEY_STATE_PRESSED : WL_KEYBOARD_KEY_STATE_RELEASED);
        // The update returns which parts of the state changed, so a modifiers request follows
        // Shift or Control but not an ordinary letter. The local state has to be updated first, as
        // the values sent are read from it.
        if (xkb_state_update_key(state_, code, down ? XKB_KEY_DOWN : XKB_KEY_UP) & XKB_STATE_MODS_EFFECTIVE)
            zwp_virtual_keyboard_v1_modifiers(keyboard_,
                                              xkb_state_serialize_mods(state_, XKB_STATE_MODS_DEPRESSED),
                                              xkb_state_serialize_mods(state_, XKB_STATE_MODS_LATCHED),
                                              xkb_state_serialize_mods(state_, XKB_STATE_MODS_LOCKED),
                                              xkb_state_serialize_layout(state_, XKB_STATE_LAYOUT_EFFECTIVE));
        // Without the flush the event would wait in this process during the pause and go out
        // together with later ones.
        wl_display_flush(display_);
        std::this_thread::sleep_for(kKeyPause);
    }

    // The lead byte gives the length and the top bits, and each further byte adds six bits. For é,
    // bytes 0xC3 0xA9: length 2, 0xC3 & 0x1F = 3, then (3 << 6) | 0x29 = 0xE9.
    static std::u32string decode(const std::string& utf8) {
        std::u32string out;
        for (size_t i = 0; i < utf8.size();) {
            const auto byte = static_cast<unsigned char>(utf8[i]);
            const int length = byte < 0x80 ? 1 : byte < 0xe0 ? 2 : byte < 0xf0 ? 3 : 4;
            char32_t c = length == 1 ? byte : byte & (0x7f >> length);
            // The second condition stops a sequence cut off at the end of the text from reading
            // past it.
            for (int k = 1; k < length && i + size_t(k) < utf8.size(); ++k)
                c = (c << 6) | (static_cast<unsigned char>(utf8[i + size_t(k)]) & 0x3f);
            out.push_back(c);
            i += size_t(length);
        }
        return out;
    }

    wl_display* display_ = nullptr;
    Globals globals_;
    zwp_virtual_keyboard_v1* keyboard_ = nullptr;
    xkb_context* context_ = nullptr;
    xkb_keymap* keymap_ = nullptr;
    xkb_state* state_ = nullptr;
};

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: virtual_keyboard ACK-FILE < commands\n", stderr);
        return 2;
    }
    std::ofstream acks(argv[1], std::ios::app);
    // std::endl flushes each line, so whoever watches the file sees it without delay.
    auto acknowledge = [&](const std::string& line) { acks << line << std::endl; };
    // Optional, so that a failing constructor can be caught here while a working keyboard outlives
    // the try block.
    std::optional<Keyboard> keyboard;
    try {
        keyboard.emplace();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "virtual_keyboard: %s\n", error.what());
        acknowledge(std::string("error: ") + error.what());
        return 1;
    }
    acknowledge("ready");
    std::string line;
    while (std::getline(std::cin, line)) {
        // Splits at the first space only, so "type a b" keeps "a b" as its argument. Without a
        // space the whole line is the command.
        const size_t space = line.find(' ');
        const std::string command = line.substr(0, space);
        const std::string argument = space == std::string::npos ? std::string() : line.substr(space + 1);
        try {
            if (command == "quit") break;
            if (command == "key")
                keyboard->combination(argument);
            else if (command == "type")
                keyboard->type(argument);
            else if (command == "down" || command == "up")
                keyboard->hold(argument, command == "down");
            else if (!command.empty())
                throw std::runtime_error("unknown command " + command);
            keyboard->sync();
            acknowledge("ok");
        } catch (const std::exception& error) {
            // An error does not end the loop: the next command is still read, and the failed one
            // gets its own line of answer.
            std::fprintf(stderr, "virtual_keyboard: %s\n", error.what());
            acknowledge(std::string("error: ") + error.what());
        }
    }
    return 0;
}
