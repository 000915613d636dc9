/*
 * Converts shortcut definitions between their stored form, in-window chords and system-wide hot
 * keys, and keeps the table of one definition per action. A trigger is either a logical key or a
 * physical one, and the keyboard layout translates between them whenever a chord, a hot key, a
 * label or a comparison needs the other kind. Reading a stored table replaces what it can't use
 * with defaults and reports each such case, so the result covers the listed actions whatever was
 * stored.
 */
#include "shortcuts/shortcut_def.h"

#include "shortcuts/default_shortcuts.h"
#include "shortcuts/logical_key_list.h"
#include "shortcuts/physical_key_list.h"

#include <QSet>

namespace pickora {

namespace {

// Names of the fields in the stored map. toJson and fromJson share them, and renaming one makes
// definitions already stored unreadable.
const QString kTrigger = QStringLiteral("trigger");
const QString kKeyId = QStringLiteral("keyId");
const QString kUsbHidUsage = QStringLiteral("usbHidUsage");
const QString kAlt = QStringLiteral("alt");
const QString kShift = QStringLiteral("shift");
const QString kControl = QStringLiteral("control");
const QString kMeta = QStringLiteral("meta");

} // namespace

QString shortcutLabel(PickoraShortcuts action) {
    switch (action) {
    case PickoraShortcuts::openPickora:
        return QStringLiteral("Open Pickora");
    case PickoraShortcuts::switchTabs:
        return QStringLiteral("Switch Tabs");
    case PickoraShortcuts::openSettings:
        return QStringLiteral("Open Settings");
    }
    // Reached only by a value that matches no enumerator. Without a default case, the compiler can
    // warn when a new action is not handled above.
    return {};
}

QString shortcutId(PickoraShortcuts action) {
    switch (action) {
    case PickoraShortcuts::openPickora:
        return QStringLiteral("openPickora");
    case PickoraShortcuts::switchTabs:
        return QStringLiteral("switchTabs");
    case PickoraShortcuts::openSettings:
        return QStringLiteral("openSettings");
    }
    return {};
}

// Also decides how strictly userOf compares: a system action on either side brings key positions
// into the comparison.
ShortcutType shortcutType(PickoraShortcuts action) {
    return action == PickoraShortcuts::openPickora ? ShortcutType::system : ShortcutType::application;
}

// This number is the action's key in the stored table, so renumbering the enumerators would attach
// stored shortcuts to other actions. shortcutAt reverses it only while kPickoraShortcuts lists the
// actions in enumerator order.
int shortcutIndex(PickoraShortcuts action) {
    return static_cast<int>(action);
}

std::optional<PickoraShortcuts> shortcutAt(qint64 index) {
    if (index < 0 || index >= static_cast<qint64>(kPickoraShortcuts.size())) return std::nullopt;
    return kPickoraShortcuts[static_cast<size_t>(index)];
}

// Writes exactly one of the two key fields, which tells fromJson the kind of trigger, and always
// writes all four flags, since fromJson refuses a map that lacks one.
QCborMap PickoraShortcutDef::toJson() const {
    QCborMap triggerMap;
    if (const auto* logical = std::get_if<LogicalKey>(&trigger))
        triggerMap.insert(kKeyId, static_cast<qint64>(logical->id));
    else
        triggerMap.insert(kUsbHidUsage, static_cast<qint64>(std::get<PhysicalKey>(trigger).usbHidUsage));
    QCborMap map;
    map.insert(kTrigger, triggerMap);
    map.insert(kAlt, alt);
    map.insert(kShift, shift);
    map.insert(kControl, control);
    map.insert(kMeta, meta);
    return map;
}

// Stops at the first problem and describes it in `error`, which may be null and is left untouched
// on success.
std::optional<PickoraShortcutDef> PickoraShortcutDef::fromJson(const QCborValue& value, QString* error) {
    auto fail = [error](const QString& why) -> std::optional<PickoraShortcutDef> {
        if (error) *error = why;
        return std::nullopt;
    };
    if (!value.isMap()) return fail(QStringLiteral("the definition is not a map"));
    const QCborMap map = value.toMap();
    const QCborValue triggerValue = map.value(kTrigger);
    if (!triggerValue.isMap()) return fail(QStringLiteral("the trigger is not a map"));
    const QCborMap triggerMap = triggerValue.toMap();

    PickoraShortcutDef def;
    const QCborValue keyId = triggerMap.value(kKeyId);
    // A key identifier takes precedence: the usage is read only when keyId is missing or null, and
    // is ignored otherwise.
    if (keyId.isUndefined() || keyId.isNull()) {
        const QCborValue usage = triggerMap.value(kUsbHidUsage);
        if (!usage.isInteger()) return fail(QStringLiteral("the trigger has no key"));
        const qint64 raw = usage.toInteger();
        // The range is checked before narrowing. Otherwise 0x100070037 would lose its top bit and
        // pass as 0x00070037, the Period key.
        if (raw < 0 || raw > 0xFFFFFFFFll || !isKnownPhysicalKey(static_cast<quint32>(raw)))
            return fail(QStringLiteral("unknown physical key %1").arg(raw));
        def.trigger = PhysicalKey{static_cast<quint32>(raw)};
    } else {
        if (!keyId.isInteger()) return fail(QStringLiteral("the key identifier is not an integer"));
        // CBOR keeps 64-bit identifiers as signed integers; the bits are the identifier.
        const quint64 id = static_cast<quint64>(keyId.toInteger());
        // Only identifiers in the table are accepted: 97 ('a') is, 65 ('A') is not, because
        // letters are listed by lower case only.
        if (!findLogicalKey(id)) return fail(QStringLiteral("unknown logical key %1").arg(id));
        def.trigger = LogicalKey{id};
    }

    // Each name is paired with the address of its field in `def`, so one loop checks and fills all
    // four. A missing flag reads as undefined, which is not a boolean, and fails.
    for (const auto& [name, flag] : {std::pair{kAlt, &def.alt}, std::pair{kShift, &def.shift},
                                     std::pair{kControl, &def.control}, std::pair{kMeta, &def.meta}}) {
        const QCborValue v = map.value(name);
        if (!v.isBool()) return fail(QStringLiteral("the flag \"%1\" is missing or not a boolean").arg(name));
        *flag = v.toBool();
    }
    return def;
}

// A logical trigger needs no layout. A physical one becomes what its position types without
// modifiers, and nothing if the layout doesn't know the position.
std::optional<LogicalKey> PickoraShortcutDef::triggerAsLogicalKey(const KeyboardLayout& layout) const {
    if (const auto* logical = std::get_if<LogicalKey>(&trigger)) return *logical;
    return layout.logicalKeyOf(std::get<PhysicalKey>(trigger));
}

// The level on which the key was found is dropped: '?' on a US layout yields the slash position,
// but Shift is part of the shortcut only if its own flag is set.
std::optional<PhysicalKey> PickoraShortcutDef::triggerAsPhysicalKey(const KeyboardLayout& layout) const {
    if (const auto* physical = std::get_if<PhysicalKey>(&trigger)) return *physical;
    return layout.physicalKeyOf(std::get<LogicalKey>(trigger));
}

std::optional<KeyChord> PickoraShortcutDef::toKeyChord(const KeyboardLayout& layout) const {
    const std::optional<LogicalKey> key = triggerAsLogicalKey(layout);
    if (!key) return std::nullopt;
    // The order follows KeyChord's fields: control, shift, alt, meta. HotKeyDefinition below
    // starts with alt, and since all are booleans a swap would compile silently.
    return KeyChord{*key, control, shift, alt, meta};
}

std::optional<HotKeyDefinition> PickoraShortcutDef::toHotKeyDefinition(const KeyboardLayout& layout) const {
    const std::optional<PhysicalKey> key = triggerAsPhysicalKey(layout);
    if (!key) return std::nullopt;
    return HotKeyDefinition{*key, alt, shift, control, meta};
}

// The modifiers come first in a fixed order, then the key: control and shift with 'a' give "Ctrl",
// "Shift", "A". A key that the layout can't resolve or that has no label shows as "Unknown".
QStringList PickoraShortcutDef::keyLabels(const KeyboardLayout& layout) const {
    QStringList labels;
    auto add = [&labels](const QString& text) {
        if (!labels.contains(text)) labels.append(text);
    };
    if (control) add(QStringLiteral("Ctrl"));
    if (shift) add(QStringLiteral("Shift"));
    if (alt) add(QStringLiteral("Alt"));
    if (meta) add(QStringLiteral("Meta"));
    const std::optional<LogicalKey> key = triggerAsLogicalKey(layout);
    const std::optional<QString> label = key ? logicalKeyLabel(key->id) : std::nullopt;
    add(label.value_or(QStringLiteral("Unknown")));
    return labels;
}

bool PickoraShortcutDef::sameCombination(const PickoraShortcutDef& other, const KeyboardLayout& layout,
                                         bool asHotKey) const {
    if (*this == other) return true;
    // A logical key and a key position meet through the layout.
    const std::optional<KeyChord> chord = toKeyChord(layout), otherChord = other.toKeyChord(layout);
    // Both must exist before they are compared, because two empty optionals are equal and two
    // unresolved keys would otherwise count as the same combination.
    if (chord && otherChord && *chord == *otherChord) return true;
    if (!asHotKey) return false;
    // The hot key's grab takes the key position whatever it types: Ctrl+Shift+? is Ctrl+Shift+/.
    const std::optional<HotKeyDefinition> hotKey = toHotKeyDefinition(layout),
                                          otherHotKey = other.toHotKeyDefinition(layout);
    return hotKey && otherHotKey && *hotKey == *otherHotKey;
}

// Returns the first other action in table order that has the combination. `except` is the action
// being edited: its own entry is skipped, and its type helps choose the comparison.
std::optional<PickoraShortcuts> ShortcutTable::userOf(const PickoraShortcutDef& definition,
                                                      PickoraShortcuts except,
                                                      const KeyboardLayout& layout) const {
    for (const auto& [action, entry] : entries_) {
        const bool asHotKey =
            shortcutType(action) == ShortcutType::system || shortcutType(except) == ShortcutType::system;
        if (action != except && entry.sameCombination(definition, layout, asHotKey)) return action;
    }
    return std::nullopt;
}

// The pointer leads into the table's own list, so don't keep it across a call of set(), which may
// overwrite the entry or move the list.
const PickoraShortcutDef* ShortcutTable::find(PickoraShortcuts action) const {
    for (const Entry& entry : entries_) {
        if (entry.first == action) return &entry.second;
    }
    return nullptr;
}

// Replaces in place or appends, so there is at most one entry per action; find() relies on this
// when it stops at the first match.
void ShortcutTable::set(PickoraShortcuts action, const PickoraShortcutDef& definition) {
    for (Entry& entry : entries_) {
        if (entry.first == action) {
            entry.second = definition;
            return;
        }
    }
    entries_.append({action, definition});
}

QCborMap ShortcutTable::toStored() const {
    QCborMap map;
    for (const Entry& entry : entries_)
        map.insert(shortcutIndex(entry.first), entry.second.toJson());
    return map;
}

// Never fails: each problem costs at most the entry concerned, and a value that is no map gives
// the whole default table. `problems` may be null.
ShortcutTable ShortcutTable::fromStored(const QCborValue& value, QStringList* problems) {
    auto report = [problems](const QString& problem) {
        if (problems) problems->append(problem);
    };
    if (!value.isMap()) {
        report(QStringLiteral("the stored table is not a map; using the default table"));
        return defaultPickoraShortcuts();
    }
    ShortcutTable table;
    const QCborMap map = value.toMap();
    for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
        const std::optional<PickoraShortcuts> action =
            it.key().isInteger() ? shortcutAt(it.key().toInteger()) : std::nullopt;
        if (!action) {
            report(QStringLiteral("ignoring the stored entry %1, which names no action")
                       .arg(it.key().toDiagnosticNotation()));
            continue;
        }
        // The first entry for an action wins, even when it was unreadable and its default was set,
        // because that default already counts as present.
        if (table.contains(*action)) {
            report(QStringLiteral("ignoring a second stored entry for \"%1\"").arg(shortcutLabel(*action)));
            continue;
        }
        QString why;
        if (const auto def = PickoraShortcutDef::fromJson(it.value(), &why)) {
            table.set(*action, *def);
        } else {
            report(QStringLiteral("the stored shortcut of \"%1\" cannot be read (%2); using its default")
                       .arg(shortcutLabel(*action), why));
            // Setting the default here also keeps the loop below from reporting the same action
            // again as missing.
            table.set(*action, defaultShortcut(*action));
        }
    }
    // Every action keeps a shortcut, so the hot key can always be brought back from the page.
    for (PickoraShortcuts action : kPickoraShortcuts) {
        // Runs after all stored entries are in, so a default only fills a gap. An empty stored map
        // ends up with the default for each listed action and one report for each.
        if (!table.contains(action)) {
            report(QStringLiteral("the stored table lacks \"%1\"; using its default")
                       .arg(shortcutLabel(action)));
            table.set(action, defaultShortcut(action));
        }
    }
    return table;
}

} // namespace pickora
