/*
 * Builds an XKB keymap around a list of keysyms and returns its text with a keycode for each
 * keysym. The source is put together as a string, compiled by xkbcommon and written out again. Two
 * numberings meet here: the text uses XKB keycodes, while the returned keycodes are evdev ones, 8
 * lower. Trouble in building throws, whereas a character without a key is reported by a keysym of
 * 0.
 */
#include "native_extensions/linux/wayland_keymap.h"

#include <xkbcommon/xkbcommon.h>

#include <algorithm>
#include <memory>
#include <stdexcept>

namespace pickora::plugins {
namespace {

// XKB keycodes are the evdev ones plus 8; the first is left to no key, as keyboards do.
constexpr uint32_t kEvdevOffset = 8;
constexpr uint32_t kFirstKeycode = kEvdevOffset + 1;

bool isControl(uint32_t keysym) {
    return keysym == XKB_KEY_Control_L || keysym == XKB_KEY_Control_R;
}

// A keysym without a listed name still gets one that the keymap parser reads: 0x0101F600 becomes
// "U1F600".
std::string keysymName(uint32_t keysym) {
    char name[64];
    if (xkb_keysym_get_name(keysym, name, sizeof name) < 0) throw std::runtime_error("a keysym has no name");
    return name;
}

} // namespace

uint32_t keysymForCharacter(char32_t c) {
    // Caught before the range test below, which would reject them. A CR LF pair gives Return
    // twice.
    if (c == U'\n' || c == U'\r') return kKeysymReturn;
    if (c == U'\t') return kKeysymTab;
    // Surrogates and values past Unicode's end are no characters. The controls must stop here
    // because xkbcommon has keysyms for some of them: 0x08 would become BackSpace and delete text.
    if (c < 0x20 || (c >= 0x7f && c < 0xa0) || c > 0x10ffff || (c >= 0xd800 && c < 0xe000)) return 0;
    return xkb_utf32_to_keysym(uint32_t(c));
}

TypingKeymap typingKeymap(const std::vector<uint32_t>& keysyms) {
    std::vector<uint32_t> distinct;
    TypingKeymap keymap;
    for (const uint32_t keysym : keysyms) {
        auto found = std::find(distinct.begin(), distinct.end(), keysym);
        // insert returns an iterator into the vector as it stands after growing, so the distance
        // taken below is right even when the storage moved.
        if (found == distinct.end()) found = distinct.insert(distinct.end(), keysym);
        // The index plus 9, less 8: the keysyms a, b, a give keycodes 1, 2, 1.
        keymap.keycodes.push_back(uint32_t(found - distinct.begin()) + kFirstKeycode - kEvdevOffset);
    }
    // 240 keys take the XKB keycodes 9 to 248, within the maximum of 255 declared below.
    if (distinct.size() > kMaxKeysPerKeymap) throw std::runtime_error("too many keys for one keymap");

    std::string keycodes = "xkb_keycodes \"pickora\" {\n  minimum = 8;\n  maximum = 255;\n";
    std::string symbols = "xkb_symbols \"pickora\" {\n";
    for (size_t i = 0; i < distinct.size(); ++i) {
        const std::string key = "<K" + std::to_string(kFirstKeycode + i) + ">";
        keycodes += "  " + key + " = " + std::to_string(kFirstKeycode + i) + ";\n";
        symbols += "  key " + key + " { [ " + keysymName(distinct[i]) + " ] };\n";
        // The keysym alone does not tie a key to the real modifier; this line does.
        if (isControl(distinct[i])) symbols += "  modifier_map Control { " + key + " };\n";
    }
    const std::string source = "xkb_keymap {\n" + keycodes + "};\n" +
                               "xkb_types \"pickora\" { include \"complete\" };\n"
                               "xkb_compatibility \"pickora\" { include \"complete\" };\n" +
                               symbols + "};\n};\n";

    // Compiled here, and sent as xkbcommon writes it back: every include resolved, so the
    // compositor reads it whatever its own keyboard files, and a fault shows here, not there.
    const std::unique_ptr<xkb_context, decltype(&xkb_context_unref)> context(
        xkb_context_new(XKB_CONTEXT_NO_FLAGS), &xkb_context_unref);
    if (!context) throw std::runtime_error("xkbcommon has no context");
    const std::unique_ptr<xkb_keymap, decltype(&xkb_keymap_unref)> compiled(
        xkb_keymap_new_from_string(context.get(), source.c_str(), XKB_KEYMAP_FORMAT_TEXT_V1,
                                   XKB_KEYMAP_COMPILE_NO_FLAGS),
        &xkb_keymap_unref);
    if (!compiled) throw std::runtime_error("the typing keymap does not compile");
    // xkbcommon allocates this string with malloc, so free releases it once keymap.text has its
    // copy.
    const std::unique_ptr<char, decltype(&free)> text(
        xkb_keymap_get_as_string(compiled.get(), XKB_KEYMAP_FORMAT_TEXT_V1), &free);
    if (!text) throw std::runtime_error("the typing keymap cannot be written");
    keymap.text = text.get();
    return keymap;
}

} // namespace pickora::plugins
