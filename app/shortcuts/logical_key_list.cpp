/*
 * Holds the fixed table of logical keys and answers lookups in it. The first call builds one
 * shared, constant set of tables: the printable ASCII characters, then the named keys, then the
 * modifier keys. Lookups by identifier, by layout name and by Qt key code go through hashes into
 * the same list, while the picker's own list leaves the modifier keys out. Labels for character
 * keys are computed from the code point and need no table entry.
 */
#include "shortcuts/logical_key_list.h"

#include <QHash>

namespace pickora {

namespace {

// A row of the constant tables below. An empty layoutName or a qtKey of 0 keeps the row out of the
// matching hash, so such a key can't be found that way, though its identifier still finds it.
struct NamedKey {
    quint64 id;
    const char* name;
    const char* layoutName;
    int qtKey;
};

// Sets bit 32 above the low part, so n(0x09) is 0x100000009 and can't collide with the tab
// character's code point 0x09.
constexpr quint64 n(quint64 low) {
    return kNonCharacterPlane | low;
}

// Sets bit 33 above the character, so pad('1') is 0x200000031 while the main '1' key stays 0x31.
constexpr quint64 pad(char32_t character) {
    return kNumpadPlane | character;
}

// Frozen: these identifiers are on disk. New keys get new identifiers; none is ever reused.
// The order is the picker's order; the modifier keys at the end are not offered there.
const NamedKey kNamedKeys[] = {
    {n(0x01), "Unidentified", "Unidentified", 0},
    {n(0x08), "Backspace", "Backspace", Qt::Key_Backspace},
    {n(0x09), "Tab", "Tab", Qt::Key_Tab},
    {n(0x0d), "Enter", "Enter", Qt::Key_Return},
    {n(0x1b), "Escape", "Escape", Qt::Key_Escape},
    {n(0x7f), "Delete", "Delete", Qt::Key_Delete},
    {n(0x101), "Caps Lock", "CapsLock", Qt::Key_CapsLock},
    {n(0x102), "Fn", "Fn", 0},
    {n(0x103), "Fn Lock", "FnLock", 0},
    {n(0x104), "Hyper", "Hyper", Qt::Key_Hyper_L},
    {n(0x105), "Num Lock", "NumLock", Qt::Key_NumLock},
    {n(0x106), "Scroll Lock", "ScrollLock", Qt::Key_ScrollLock},
    {n(0x107), "Super", "Super", Qt::Key_Super_L},
    {n(0x108), "Symbol", "Symbol", 0},
    {n(0x109), "Symbol Lock", "SymbolLock", 0},
    {n(0x10a), "Shift Level 5", "ShiftLevel5", 0},
    {n(0x201), "Arrow Down", "ArrowDown", Qt::Key_Down},
    {n(0x202), "Arrow Left", "ArrowLeft", Qt::Key_Left},
    {n(0x203), "Arrow Right", "ArrowRight", Qt::Key_Right},
    {n(0x204), "Arrow Up", "ArrowUp", Qt::Key_Up},
    {n(0x205), "End", "End", Qt::Key_End},
    {n(0x206), "Home", "Home", Qt::Key_Home},
    {n(0x207), "Page Down", "PageDown", Qt::Key_PageDown},
    {n(0x208), "Page Up", "PageUp", Qt::Key_PageUp},
    {n(0x209), "Insert", "Insert", Qt::Key_Insert},
    {n(0x301), "F1", "F1", Qt::Key_F1},
    {n(0x302), "F2", "F2", Qt::Key_F2},
    {n(0x303), "F3", "F3", Qt::Key_F3},
    {n(0x304), "F4", "F4", Qt::Key_F4},
    {n(0x305), "F5", "F5", Qt::Key_F5},
    {n(0x306), "F6", "F6", Qt::Key_F6},
    {n(0x307), "F7", "F7", Qt::Key_F7},
    {n(0x308), "F8", "F8", Qt::Key_F8},
    {n(0x309), "F9", "F9", Qt::Key_F9},
    {n(0x30a), "F10", "F10", Qt::Key_F10},
    {n(0x30b), "F11", "F11", Qt::Key_F11},
    {n(0x30c), "F12", "F12", Qt::Key_F12},
    {n(0x30d), "F13", "F13", Qt::Key_F13},
    {n(0x30e), "F14", "F14", Qt::Key_F14},
    {n(0x30f), "F15", "F15", Qt::Key_F15},
    {n(0x310), "F16", "F16", Qt::Key_F16},
    {n(0x311), "F17", "F17", Qt::Key_F17},
    {n(0x312), "F18", "F18", Qt::Key_F18},
    {n(0x313), "F19", "F19", Qt::Key_F19},
    {n(0x314), "F20", "F20", Qt::Key_F20},
    {n(0x315), "F21", "F21", Qt::Key_F21},
    {n(0x316), "F22", "F22", Qt::Key_F22},
    {n(0x317), "F23", "F23", Qt::Key_F23},
    {n(0x318), "F24", "F24", Qt::Key_F24},
    {n(0x401), "Soft 1", "Soft1", 0},
    {n(0x402), "Soft 2", "Soft2", 0},
    {n(0x403), "Soft 3", "Soft3", 0},
    {n(0x404), "Soft 4", "Soft4", 0},
    {n(0x405), "Soft 5", "Soft5", 0},
    {n(0x406), "Soft 6", "Soft6", 0},
    {n(0x407), "Soft 7", "Soft7", 0},
    {n(0x408), "Soft 8", "Soft8", 0},
    {n(0x501), "Close", "Close", Qt::Key_Close},
    {n(0x502), "Mail Forward", "MailForward", Qt::Key_MailForward},
    {n(0x503), "Mail Reply", "MailReply", Qt::Key_Reply},
    {n(0x504), "Mail Send", "MailSend", Qt::Key_Send},
    {n(0x505), "Media Play Pause", "MediaPlayPause", Qt::Key_MediaTogglePlayPause},
    {n(0x506), "Media Stop", "MediaStop", Qt::Key_MediaStop},
    {n(0x507), "Media Track Next", "MediaTrackNext", Qt::Key_MediaNext},
    {n(0x508), "Media Track Previous", "MediaTrackPrevious", Qt::Key_MediaPrevious},
    {n(0x509), "New", "New", Qt::Key_New},
    {n(0x50a), "Print", "Print", Qt::Key_Print},
    {n(0x50b), "Save", "Save", Qt::Key_Save},
    {n(0x50c), "Spell Check", "SpellCheck", Qt::Key_Spell},
    {n(0x50d), "Audio Volume Down", "AudioVolumeDown", Qt::Key_VolumeDown},
    {n(0x50e), "Audio Volume Up", "AudioVolumeUp", Qt::Key_VolumeUp},
    {n(0x50f), "Audio Volume Mute", "AudioVolumeMute", Qt::Key_VolumeMute},
    {n(0x510), "Key 11", "Key11", 0},
    {n(0x511), "Key 12", "Key12", 0},
    {n(0x512), "Suspend", "Suspend", Qt::Key_Suspend},
    {n(0x513), "Resume", "Resume", 0},
    {n(0x514), "Sleep", "Sleep", Qt::Key_Sleep},
    {n(0x515), "Abort", "Abort", 0},
    {n(0x601), "Intl Backslash", "", 0},
    {n(0x602), "Intl Ro", "", 0},
    {n(0x603), "Intl Yen", "", 0},
    // Keypad keys arrive from Qt as their character with the keypad flag; see converts.
    {pad(0x0d), "Numpad Enter", "NumpadEnter", 0},
    {pad('('), "Numpad Paren Left", "NumpadParenLeft", 0},
    {pad(')'), "Numpad Paren Right", "NumpadParenRight", 0},
    {pad('*'), "Numpad Multiply", "NumpadMultiply", 0},
    {pad('+'), "Numpad Add", "NumpadAdd", 0},
    {pad(','), "Numpad Comma", "NumpadComma", 0},
    {pad('-'), "Numpad Subtract", "NumpadSubtract", 0},
    {pad('.'), "Numpad Decimal", "NumpadDecimal", 0},
    {pad('/'), "Numpad Divide", "NumpadDivide", 0},
    {pad('0'), "Numpad 0", "Numpad0", 0},
    {pad('1'), "Numpad 1", "Numpad1", 0},
    {pad('2'), "Numpad 2", "Numpad2", 0},
    {pad('3'), "Numpad 3", "Numpad3", 0},
    {pad('4'), "Numpad 4", "Numpad4", 0},
    {pad('5'), "Numpad 5", "Numpad5", 0},
    {pad('6'), "Numpad 6", "Numpad6", 0},
    {pad('7'), "Numpad 7", "Numpad7", 0},
    {pad('8'), "Numpad 8", "Numpad8", 0},
    {pad('9'), "Numpad 9", "Numpad9", 0},
    {pad('='), "Numpad Equal", "NumpadEqual", 0},
};

// Not offered as triggers: a modifier alone makes no shortcut.
const NamedKey kModifierKeys[] = {
    {n(0x701), "Control Left", "ControlLeft", Qt::Key_Control},
    {n(0x702), "Control Right", "ControlRight", 0},
    {n(0x703), "Shift Left", "ShiftLeft", Qt::Key_Shift},
    {n(0x704), "Shift Right", "ShiftRight", 0},
    {n(0x705), "Alt Left", "AltLeft", Qt::Key_Alt},
    {n(0x706), "Alt Right", "AltRight", Qt::Key_AltGr},
    {n(0x707), "Meta Left", "MetaLeft", Qt::Key_Meta},
    {n(0x708), "Meta Right", "MetaRight", 0},
};

// The hashes store positions in `known`, not pointers, because appending can move the list's
// elements while the tables are being built.
struct Tables {
    QList<LogicalKeyInfo> known;
    QList<quint64> picker;
    QHash<quint64, qsizetype> byId;
    QHash<QString, qsizetype> byLayoutName;
    QHash<int, qsizetype> byQtKey;

    void add(const LogicalKeyInfo& info) {
        const qsizetype index = known.size();
        known.append(info);
        // A repeated identifier would redirect this hash to the later entry while the earlier one
        // stayed in `known`, so identifiers must be unique across all the tables.
        byId.insert(info.id, index);
        if (!info.layoutName.isEmpty()) byLayoutName.insert(info.layoutName, index);
        // Unlike the other two hashes, this one keeps the first entry for a repeated code, so
        // table order decides which key a Qt code means. Code 0 stands for no code and is never
        // indexed.
        if (info.qtKey != 0 && !byQtKey.contains(info.qtKey)) byQtKey.insert(info.qtKey, index);
    }
    void addNamed(const NamedKey& key) {
        add({key.id, QString::fromLatin1(key.name), QString::fromLatin1(key.layoutName), key.qtKey});
    }
};

const Tables& tables() {
    // Built once, on first use, and constant from then on; that is why the find functions can hand
    // out pointers into `known` that later lookups don't invalidate.
    static const Tables t = [] {
        Tables t;
        // The printable ASCII characters, letters by their lower case only.
        for (char32_t c = 0x20; c <= 0x7e; ++c) {
            // Of the 95 characters from Space to '~', 69 remain without the 26 capitals. Looking
            // up 'A' therefore finds nothing, and callers have to lower the letter first.
            if (c >= 'A' && c <= 'Z') continue;
            t.add({c, QString(), QString(), 0});
            t.picker.append(c);
        }
        for (const NamedKey& key : kNamedKeys) {
            t.addNamed(key);
            // The picker shows the 69 characters in code point order, then these 101 keys in table
            // order, 170 in all. Moving a row changes what the user sees but no identifier.
            t.picker.append(key.id);
        }
        // These go into the lookups but not into the picker, so a modifier's identifier is still
        // recognised and has a label.
        for (const NamedKey& key : kModifierKeys)
            t.addNamed(key);
        return t;
    }();
    return t;
}

} // namespace

const QList<LogicalKeyInfo>& knownLogicalKeys() {
    return tables().known;
}

// The pointer refers to the shared table and must not be deleted; it is null for an identifier
// outside the table, which includes characters beyond ASCII.
const LogicalKeyInfo* findLogicalKey(quint64 id) {
    const Tables& t = tables();
    const auto it = t.byId.constFind(id);
    return it == t.byId.cend() ? nullptr : &t.known[*it];
}

// The match is exact, including case and the missing blank: "PageUp" finds the key, "Page Up" does
// not. Character keys have no layout name and are not found here.
const LogicalKeyInfo* findLogicalKeyByLayoutName(const QString& name) {
    const Tables& t = tables();
    const auto it = t.byLayoutName.constFind(name);
    return it == t.byLayoutName.cend() ? nullptr : &t.known[*it];
}

// Character and keypad rows carry code 0, so they are not reachable here; logicalKeysOfQtKey
// handles those from the character itself.
const LogicalKeyInfo* findLogicalKeyByQtKey(int qtKey) {
    const Tables& t = tables();
    const auto it = t.byQtKey.constFind(qtKey);
    return it == t.byQtKey.cend() ? nullptr : &t.known[*it];
}

// Tests only that the upper 32 bits are clear: 'a' (0x61) passes, pad('1') (0x200000031) does not.
// It doesn't tell whether the value is a valid character or in the table.
bool isCharacterKey(quint64 id) {
    return (id & ~kCharacterKeyMask) == 0;
}

std::optional<QString> logicalKeyLabel(quint64 id) {
    if (isCharacterKey(id)) {
        // Nothing is lost in this cast, since isCharacterKey has just shown the upper half to be
        // zero.
        const char32_t c = static_cast<char32_t>(id);
        // Surrogates and values past Unicode are no characters.
        if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return std::nullopt;
        // No table lookup here, so a letter that only some layouts type is labelled too: 0xE9
        // gives "É". The whole string is converted because upper case can be longer than one
        // character.
        return QString::fromUcs4(&c, 1).toUpper();
    }
    if (const LogicalKeyInfo* info = findLogicalKey(id)) return info->name;
    return std::nullopt;
}

const QList<quint64>& logicalKeys() {
    return tables().picker;
}

const QList<quint64>& logicalKeyListWithShift() {
    // The grave accent is not here: keyboards type it without Shift (Shift gives the tilde), so a
    // combination of Shift and the grave accent could never be pressed.
    static const QList<quint64> keys{'{', '}', '~', n(0x01), '_', '+', '"', '?',
                                     '@', ':', '$', '%',     '&', '*', '(', ')'};
    return keys;
}

} // namespace pickora
