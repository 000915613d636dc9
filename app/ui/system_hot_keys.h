#pragma once

#include "shortcuts/hot_key.h"
#include "shortcuts/shortcut_def.h"

#include <QPointer>
#include <QWidget>

#include <map>
#include <memory>
#include <set>

namespace pickora {

// How a change of one shortcut ended.
enum class ShortcutUpdate {
    applied,
    // The table changed, but the store could not be written; the change lasts until the end.
    notSaved,
    // The new trigger has no key under the current layout; nothing changed.
    noPhysicalKey,
    // The system refused the new hot key (another program holds it); nothing changed and the old
    // hot key still works.
    hotKeyRefused,
};

// The system-wide hot keys of the shortcut table, held while this lives; each runs its
// shortcut's action with the context it was registered with.
class SystemHotKeys {
  public:
    SystemHotKeys() = default;
    SystemHotKeys(const SystemHotKeys&) = delete;
    SystemHotKeys& operator=(const SystemHotKeys&) = delete;
    // Lets every hot key go.
    ~SystemHotKeys();

    // Registers the hot key of each system-wide action of `table`, in the table's order. One with
    // no key under the current layout stops the registration there; a refused one is reported,
    // skipped and remembered as taken.
    void registerAll(const ShortcutTable& table, QWidget* context);
    // Tries the taken hot keys of `table` again, with the context of `registerAll`: another
    // program may have let go of them. Answers whether one is now held.
    bool retryTaken(const ShortcutTable& table);
    // Whether the system refused the action's hot key and none of the action's is held: its
    // combination does not fire.
    bool isTaken(PickoraShortcuts action) const { return taken_.contains(action); }
    // Registers `definition` for `action` in place of its present hot key. The new one is taken
    // first, and the old one let go only once the new one is held, so a refusal keeps the old
    // one working. Answers `applied`, `noPhysicalKey` or `hotKeyRefused`.
    ShortcutUpdate replace(PickoraShortcuts action, const PickoraShortcutDef& definition, QWidget* context);

    // The registered hot key of an action, or null.
    std::shared_ptr<HotKey> find(PickoraShortcuts action) const;

  private:
    std::map<PickoraShortcuts, std::shared_ptr<HotKey>> hotKeys_;
    std::set<PickoraShortcuts> taken_;
    QPointer<QWidget> context_;
};

} // namespace pickora
