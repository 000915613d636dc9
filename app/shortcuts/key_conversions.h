#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

#include <array>
#include <optional>

class QKeyEvent;

namespace pickora {

// A logical key by its identifier (see collections/logical_key_list.h).
struct LogicalKey {
    quint64 id = 0;
    friend bool operator==(const LogicalKey&, const LogicalKey&) = default;
};

// A physical key by its USB HID usage (see collections/physical_key_list.h).
struct PhysicalKey {
    quint32 usbHidUsage = 0;
    friend bool operator==(const PhysicalKey&, const PhysicalKey&) = default;
};

// The current keyboard layout as the keyboard-layout service reports it: for every key position
// it knows, the platform's key code and the logical keys the key produces.
class KeyboardLayout {
  public:
    // What a key produces plain and with these modifiers, in this order; on X11 "Alt" is the
    // third shift level (AltGr).
    enum Level { plain, shift, alt, altShift, meta, levelCount };
    struct Key {
        PhysicalKey physical;
        quint32 platformCode = 0;
        std::array<std::optional<LogicalKey>, levelCount> levels;
    };

    KeyboardLayout() = default;
    explicit KeyboardLayout(QList<Key> keys) : keys_(std::move(keys)) {}

    const QList<Key>& keys() const { return keys_; }
    bool isEmpty() const { return keys_.isEmpty(); }

    // The logical key the physical key produces without modifiers.
    std::optional<LogicalKey> logicalKeyOf(PhysicalKey key) const;
    // The physical key that produces the logical key: plain, else with Shift, Alt, Alt+Shift or
    // the system key, in this order of preference.
    std::optional<PhysicalKey> physicalKeyOf(LogicalKey key) const;
    std::optional<quint32> platformCodeOf(PhysicalKey key) const;

  private:
    QList<Key> keys_;
};

// An in-window key binding: the key and exactly these modifiers. Not a QKeySequence, whose match
// compares Qt key codes: a binding here names a logical key, which a keypad key and the character
// it types both stand for, and Shift+Tab arrives as Backtab.
struct KeyChord {
    LogicalKey trigger;
    bool control = false, shift = false, alt = false, meta = false;

    // Whether a key press is this combination: its logical key is the trigger (Shift+Tab arrives
    // as Backtab, a keypad key counts as itself and as the character it types) and the held
    // modifiers are exactly the four flags.
    bool accepts(const QKeyEvent& event) const;
    bool accepts(int qtKey, Qt::KeyboardModifiers modifiers) const;
    friend bool operator==(const KeyChord&, const KeyChord&) = default;
};

// A system-wide hot key before it is tied to the layout's key codes.
struct HotKeyDefinition {
    PhysicalKey key;
    bool alt = false, shift = false, control = false, meta = false;
    friend bool operator==(const HotKeyDefinition&, const HotKeyDefinition&) = default;
};

// The logical keys a key press of Qt stands for, most specific first (a keypad key before the
// character it types); empty for a key with no logical key.
QList<LogicalKey> logicalKeysOfQtKey(int qtKey, Qt::KeyboardModifiers modifiers);

// A text the keyboard-layout service reports for a key: one character, or the name of a key that
// types none ("Tab", "F1", "Numpad1"); none when it stands for no known key.
std::optional<LogicalKey> logicalKeyFromLayoutText(const QString& text);

} // namespace pickora
