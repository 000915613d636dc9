#pragma once

#include "shortcuts/key_conversions.h"

#include <QCborMap>
#include <QCborValue>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>
#include <utility>
#include <variant>

namespace pickora {

enum class ShortcutType {
    system,      // a system-wide hot key, whichever program has the focus
    application, // only while the picker window has the focus
};

// The shortcut actions. The index of a value is what the store keeps: the order is part of the
// stored form.
enum class PickoraShortcuts { openPickora, switchTabs, openSettings };

inline constexpr std::array<PickoraShortcuts, 3> kPickoraShortcuts{
    PickoraShortcuts::openPickora, PickoraShortcuts::switchTabs, PickoraShortcuts::openSettings};

QString shortcutLabel(PickoraShortcuts action);
// The action's stable name ("openPickora"), by which a desktop's portal keeps its global shortcut.
QString shortcutId(PickoraShortcuts action);
ShortcutType shortcutType(PickoraShortcuts action);
int shortcutIndex(PickoraShortcuts action);
std::optional<PickoraShortcuts> shortcutAt(qint64 index);

// The key that fires a shortcut: a logical key (what the layout produces) or a physical key (a
// key position).
using ShortcutTrigger = std::variant<LogicalKey, PhysicalKey>;

// One key combination; a change replaces the whole value.
struct PickoraShortcutDef {
    ShortcutTrigger trigger;
    bool alt = false, shift = false, control = false, meta = false;

    friend bool operator==(const PickoraShortcutDef&, const PickoraShortcutDef&) = default;

    // The map form kept in the store: "trigger" ({"keyId": id} or {"usbHidUsage": usage}), then
    // "alt", "shift", "control" and "meta".
    QCborMap toJson() const;
    // Reads the map form; none (with the reason in `error`) when the value is not one, the key is
    // not a known key, or a flag is missing or not a boolean.
    static std::optional<PickoraShortcutDef> fromJson(const QCborValue& value, QString* error = nullptr);

    // Conversions through a keyboard layout; none when the layout has no counterpart.
    std::optional<LogicalKey> triggerAsLogicalKey(const KeyboardLayout& layout) const;
    std::optional<PhysicalKey> triggerAsPhysicalKey(const KeyboardLayout& layout) const;
    std::optional<KeyChord> toKeyChord(const KeyboardLayout& layout) const;
    std::optional<HotKeyDefinition> toHotKeyDefinition(const KeyboardLayout& layout) const;
    // The texts that show the combination: "Ctrl", "Shift", "Alt", "Meta" as set, then the key's
    // label, or "Unknown" when the layout has no logical key for it.
    QStringList keyLabels(const KeyboardLayout& layout) const;
    // Whether both fire on the same key press under `layout`: the same logical key with the same
    // modifiers, or, where one of them is a system-wide hot key (`asHotKey`), which takes a key
    // position, the same position with the same modifiers.
    bool sameCombination(const PickoraShortcutDef& other, const KeyboardLayout& layout, bool asHotKey) const;
};

// The shortcut table: one definition per action, in the order the actions were first put in.
class ShortcutTable {
  public:
    using Entry = std::pair<PickoraShortcuts, PickoraShortcutDef>;

    ShortcutTable() = default;
    explicit ShortcutTable(QList<Entry> entries) : entries_(std::move(entries)) {}

    const QList<Entry>& entries() const { return entries_; }
    const PickoraShortcutDef* find(PickoraShortcuts action) const;
    // Replaces the action's definition in its place, or adds it at the end.
    void set(PickoraShortcuts action, const PickoraShortcutDef& definition);
    bool contains(PickoraShortcuts action) const { return find(action) != nullptr; }
    // The first action other than `except` whose combination is `definition`'s, if any: two
    // actions on one combination leave one of them never firing.
    std::optional<PickoraShortcuts> userOf(const PickoraShortcutDef& definition, PickoraShortcuts except,
                                           const KeyboardLayout& layout) const;

    // The stored form: a map from each action's index to its definition's map form.
    QCborMap toStored() const;
    // Reads the stored form. An entry that cannot be read gives its action the default, an action
    // the stored map lacks gets its default at the end, and a value that is not a map gives the
    // whole default table; each such repair is described in `problems`.
    static ShortcutTable fromStored(const QCborValue& value, QStringList* problems = nullptr);

    friend bool operator==(const ShortcutTable&, const ShortcutTable&) = default;

  private:
    QList<Entry> entries_;
};

} // namespace pickora
