/*
 * Checks the keymaps that typingKeymap builds by compiling their text with xkbcommon and asking
 * the result what each returned keycode types. The expected keysyms go in, one keycode per keysym
 * comes back in the same order, and Compiled turns the keycode into a keysym again for comparison.
 * Further tests press Control on such a keymap and fill one up to its key limit. The keycodes are
 * evdev numbers, so 8 is added wherever xkbcommon is asked about one.
 */
#include "native_extensions/linux/wayland_keymap.h"

#include <QList>
#include <QString>
#include <xkbcommon/xkbcommon.h>

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <stdexcept>

namespace pickora::plugins {
namespace {

// The keymap as a client receives it: compiled by xkbcommon from the text alone.
struct Compiled {
    std::unique_ptr<xkb_context, decltype(&xkb_context_unref)> context{xkb_context_new(XKB_CONTEXT_NO_FLAGS),
                                                                       &xkb_context_unref};
    std::unique_ptr<xkb_keymap, decltype(&xkb_keymap_unref)> keymap{nullptr, &xkb_keymap_unref};
    // Text that does not compile leaves keymap null, so the tests assert on it before they call
    // keysymOf.
    explicit Compiled(const std::string& text) {
        keymap.reset(xkb_keymap_new_from_string(context.get(), text.c_str(), XKB_KEYMAP_FORMAT_TEXT_V1,
                                                XKB_KEYMAP_COMPILE_NO_FLAGS));
    }
    // The one keysym of an evdev keycode's first level; 0 when it has none or several.
    uint32_t keysymOf(uint32_t evdev) const {
        const xkb_keysym_t* symbols = nullptr;
        const int count = xkb_keymap_key_get_syms_by_level(keymap.get(), evdev + 8, 0, 0, &symbols);
        return count == 1 ? symbols[0] : 0;
    }
};

std::vector<uint32_t> keysymsOf(const QString& text) {
    std::vector<uint32_t> keysyms;
    for (const uint c : text.toUcs4())
        if (const uint32_t keysym = keysymForCharacter(char32_t(c))) keysyms.push_back(keysym);
    return keysyms;
}

TEST(WaylandKeymapTest, EachCharacterGetsAKeyWhoseKeysymTypesIt) {
    struct Case {
        const char* name;
        QString text;
        std::vector<uint32_t> keysyms; // what each character is typed as
        size_t keys;                   // distinct keys in the keymap
    };
    const Case cases[] = {
        {"an emoji beyond the BMP is its Unicode keysym", QStringLiteral("🍕"), {0x0101f355}, 1},
        {"Latin-1 keeps its own keysyms", QStringLiteral("aZé"), {0x61, 0x5a, 0xe9}, 3},
        {"a character with a legacy keysym gets that one", QStringLiteral("€"), {XKB_KEY_EuroSign}, 1},
        {"a ZWJ sequence is its code points in order, the joiner's key used twice",
         QStringLiteral("👨‍👩‍👧"),
         {0x0101f468, 0x0100200d, 0x0101f469, 0x0100200d, 0x0101f467},
         4},
        {"a toned emoji is the emoji, then the tone",
         QStringLiteral("👍🏽"),
         {0x0101f44d, 0x0101f3fd},
         2},
        {"line breaks and tabs are keys; other control characters have none",
         QStringLiteral("a\tb\r\n\u0007c"),
         {0x61, XKB_KEY_Tab, 0x62, XKB_KEY_Return, XKB_KEY_Return, 0x63},
         5},
        {"an emoticon of many scripts", QStringLiteral("(╯°□°）╯︵ ┻━┻"),
         keysymsOf(QStringLiteral("(╯°□°）╯︵ ┻━┻")), 9},
        {"the paste shortcut's keys", QString(), {kKeysymControlL, kKeysymLowerV}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A null text marks the shortcut row, which lists keysyms directly. It has no characters,
        // so the UTF-32 comparison below is skipped for it as well.
        if (!c.text.isNull()) {
            EXPECT_EQ(keysymsOf(c.text), c.keysyms);
        }
        const TypingKeymap keymap = typingKeymap(c.keysyms);
        ASSERT_EQ(keymap.keycodes.size(), c.keysyms.size());
        // The set drops repeats, which shows that equal keysyms share a key: the line break row
        // has six keysyms, two of them Return, and five keys.
        EXPECT_EQ(std::set<uint32_t>(keymap.keycodes.begin(), keymap.keycodes.end()).size(), c.keys);
        EXPECT_EQ(keymap.text.find("include"), std::string::npos) << "the compositor resolves nothing";
        const Compiled compiled(keymap.text);
        ASSERT_TRUE(compiled.keymap);
        const std::unique_ptr<xkb_state, decltype(&xkb_state_unref)> state(
            xkb_state_new(compiled.keymap.get()), &xkb_state_unref);
        const QList<uint> characters = c.text.toUcs4();
        // Walks the characters alongside the keysyms. The two drift apart at a character without a
        // key: in the line break row the last keysym has i = 5, while typed moves from 5, the
        // control character, to 6, the c.
        size_t typed = 0;
        for (size_t i = 0; i < c.keysyms.size(); ++i) {
            EXPECT_EQ(compiled.keysymOf(keymap.keycodes[i]), c.keysyms[i]) << "key " << i;
            EXPECT_LE(keymap.keycodes[i] + 8, 255u) << "X clients see keycodes below 256 only";
            // What a client makes of the key is the character itself.
            const uint32_t utf32 = xkb_state_key_get_utf32(state.get(), keymap.keycodes[i] + 8);
            while (typed < size_t(characters.size()) && !keysymForCharacter(char32_t(characters[typed])))
                ++typed;
            // Return is left out because it yields a carriage return, which differs from the
            // text's character when that is a line feed.
            if (typed < size_t(characters.size()) && c.keysyms[i] != XKB_KEY_Return) {
                EXPECT_EQ(utf32, characters[typed]) << "key " << i;
            }
            ++typed;
        }
    }
}

TEST(WaylandKeymapTest, ControlIsARealModifier) {
    const TypingKeymap keymap = typingKeymap({kKeysymControlL, kKeysymLowerV});
    const Compiled compiled(keymap.text);
    ASSERT_TRUE(compiled.keymap);
    const std::unique_ptr<xkb_state, decltype(&xkb_state_unref)> state(xkb_state_new(compiled.keymap.get()),
                                                                       &xkb_state_unref);
    xkb_state_update_key(state.get(), keymap.keycodes[0] + 8, XKB_KEY_DOWN);
    // Compares with 1 and not just with true, because xkbcommon returns -1 for a modifier the
    // keymap does not have.
    EXPECT_EQ(xkb_state_mod_name_is_active(state.get(), XKB_MOD_NAME_CTRL, XKB_STATE_MODS_EFFECTIVE), 1);
    // The place of Control the typer sends with the modifiers request.
    EXPECT_EQ(xkb_keymap_mod_get_index(compiled.keymap.get(), XKB_MOD_NAME_CTRL), 2u);
    xkb_state_update_key(state.get(), keymap.keycodes[0] + 8, XKB_KEY_UP);
    EXPECT_EQ(xkb_state_mod_name_is_active(state.get(), XKB_MOD_NAME_CTRL, XKB_STATE_MODS_EFFECTIVE), 0);
}

TEST(WaylandKeymapTest, OneKeymapHoldsAtMostItsLimitOfDistinctKeys) {
    std::vector<uint32_t> keysyms;
    // Takes consecutive code points from 0x4e00 until the list has as many keysyms as one keymap
    // may hold.
    for (uint32_t c = 0x4e00; keysyms.size() < kMaxKeysPerKeymap; ++c)
        keysyms.push_back(keysymForCharacter(c));
    // Repeats take no key of their own.
    keysyms.push_back(keysyms.front());
    const TypingKeymap full = typingKeymap(keysyms);
    const Compiled compiled(full.text);
    ASSERT_TRUE(compiled.keymap);
    // The last keycode belongs to the repeat and must lead back to the first keysym. The next
    // check looks at the last key that still fits.
    EXPECT_EQ(compiled.keysymOf(full.keycodes.back()), keysyms.front());
    EXPECT_EQ(compiled.keysymOf(full.keycodes[kMaxKeysPerKeymap - 1]), keysyms[kMaxKeysPerKeymap - 1]);
    // This code point lies beyond the run above, so it needs one key more than the limit, and the
    // whole call has to throw.
    keysyms.push_back(keysymForCharacter(0x9fa0));
    EXPECT_THROW(typingKeymap(keysyms), std::runtime_error);
}

} // namespace
} // namespace pickora::plugins
