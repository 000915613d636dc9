#include "shortcuts/key_conversions.h"

#include "shortcuts/logical_key_list.h"

#include <QChar>
#include <QKeyEvent>

namespace pickora {

std::optional<LogicalKey> KeyboardLayout::logicalKeyOf(PhysicalKey key) const {
    for (const Key& k : keys_) {
        if (k.physical == key) return k.levels[plain];
    }
    return std::nullopt;
}

std::optional<PhysicalKey> KeyboardLayout::physicalKeyOf(LogicalKey key) const {
    // A key that produces it plain wins over one that needs Shift, and so on.
    for (int level = plain; level < levelCount; ++level) {
        for (const Key& k : keys_) {
            if (k.levels[level] == key) return k.physical;
        }
    }
    return std::nullopt;
}

std::optional<quint32> KeyboardLayout::platformCodeOf(PhysicalKey key) const {
    for (const Key& k : keys_) {
        if (k.physical == key) return k.platformCode;
    }
    return std::nullopt;
}

QList<LogicalKey> logicalKeysOfQtKey(int qtKey, Qt::KeyboardModifiers modifiers) {
    QList<LogicalKey> keys;
    if (qtKey == Qt::Key_Backtab) qtKey = Qt::Key_Tab;
    if (qtKey == Qt::Key_Enter) {
        // Qt names only the keypad's Enter so.
        keys.append(LogicalKey{kNumpadPlane | 0x0d});
        keys.append(LogicalKey{kNonCharacterPlane | 0x0d});
        return keys;
    }
    if (qtKey > 0 && qtKey < 0x01000000) {
        // Qt gives letters in upper case; a letter key is its lower-case letter.
        const char32_t character = QChar::toLower(static_cast<char32_t>(qtKey));
        if (modifiers.testFlag(Qt::KeypadModifier)) {
            const quint64 keypad = kNumpadPlane | character;
            if (findLogicalKey(keypad)) keys.append(LogicalKey{keypad});
        }
        keys.append(LogicalKey{character});
        return keys;
    }
    if (const LogicalKeyInfo* info = findLogicalKeyByQtKey(qtKey)) keys.append(LogicalKey{info->id});
    return keys;
}

bool KeyChord::accepts(int qtKey, Qt::KeyboardModifiers modifiers) const {
    // Shift+Tab arrives as Backtab, whose Shift Qt may leave out.
    if (qtKey == Qt::Key_Backtab) modifiers |= Qt::ShiftModifier;
    if (modifiers.testFlag(Qt::ControlModifier) != control ||
        modifiers.testFlag(Qt::ShiftModifier) != shift || modifiers.testFlag(Qt::AltModifier) != alt ||
        modifiers.testFlag(Qt::MetaModifier) != meta) {
        return false;
    }
    return logicalKeysOfQtKey(qtKey, modifiers).contains(trigger);
}

bool KeyChord::accepts(const QKeyEvent& event) const {
    return accepts(event.key(), event.modifiers());
}

std::optional<LogicalKey> logicalKeyFromLayoutText(const QString& text) {
    const QList<uint> codePoints = text.toUcs4();
    if (codePoints.size() == 1) {
        const char32_t c = codePoints.first();
        // Control characters are keys without a character; the service names those instead.
        if (c >= 0x20 && c != 0x7f) return LogicalKey{c};
        return std::nullopt;
    }
    if (const LogicalKeyInfo* info = findLogicalKeyByLayoutName(text)) return LogicalKey{info->id};
    return std::nullopt;
}

} // namespace pickora
