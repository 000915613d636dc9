#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

#include <optional>

namespace pickora {

// Logical keys: what a key produces under the current keyboard layout. A key that types a
// character is identified by the character's code point (a letter key by its lower-case letter);
// every other key by an identifier with bits above the lowest 32 set. The identifiers are written
// to the settings store, so an identifier, once shipped, never changes meaning.
inline constexpr quint64 kCharacterKeyMask = 0xFFFFFFFFull;
// Keys that type no character: editing, navigation, function, media and system keys.
inline constexpr quint64 kNonCharacterPlane = 0x100000000ull;
// Keypad keys, by the character they type (Numpad 1 is the plane plus '1').
inline constexpr quint64 kNumpadPlane = 0x200000000ull;

// Identifiers used by name in code.
inline constexpr quint64 kKeyTab = kNonCharacterPlane | 0x09;
inline constexpr quint64 kKeyComma = ',';
inline constexpr quint64 kKeySpace = ' ';

// One entry of the known-key table.
struct LogicalKeyInfo {
    quint64 id;
    // The name shown to the user for a key that types no character; empty for a character key.
    QString name;
    // The name the keyboard-layout service reports the key by (a character key is reported by its
    // character instead); empty when it reports no such key.
    QString layoutName;
    // Qt's key code of the key in a key event; 0 when Qt has none.
    int qtKey;
};

// Every logical key the store can hold, in no particular order: the keys of `logicalKeys` and a
// few more (the modifier keys, characters other layouts put on the main keys are not among them:
// they are valid triggers, but only through a physical key).
const QList<LogicalKeyInfo>& knownLogicalKeys();
const LogicalKeyInfo* findLogicalKey(quint64 id);
// By the keyboard-layout service's name of a key that types no character.
const LogicalKeyInfo* findLogicalKeyByLayoutName(const QString& name);
// By Qt's key code of a key that types no character.
const LogicalKeyInfo* findLogicalKeyByQtKey(int qtKey);

bool isCharacterKey(quint64 id);

// The text that shows a key to the user: a character key by its character in upper case (Space
// by a blank), any other key by its name; none for an identifier it does not know.
std::optional<QString> logicalKeyLabel(quint64 id);

// The keys the shortcut picker offers as triggers, in the order it shows them (170 keys).
const QList<quint64>& logicalKeys();
// The keys whose choice in the picker also ticks Shift (16 keys).
const QList<quint64>& logicalKeyListWithShift();

} // namespace pickora
