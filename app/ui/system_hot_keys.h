#pragma once

#include "shortcuts/hot_key.h"
#include "shortcuts/shortcut_def.h"

#include <map>
#include <memory>

class QWidget;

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
    // no key under the current layout stops the registration there; a refused one is reported
    // and skipped.
    void registerAll(const ShortcutTable& table, QWidget* context);
    // Registers `definition` for `action` in place of its present hot key. The new one is taken
    // first, and the old one let go only once the new one is held, so a refusal keeps the old
    // one working. Answers `applied`, `noPhysicalKey` or `hotKeyRefused`.
    ShortcutUpdate replace(PickoraShortcuts action, const PickoraShortcutDef& definition, QWidget* context);

    // The registered hot key of an action, or null.
    std::shared_ptr<HotKey> find(PickoraShortcuts action) const;

  private:
    std::map<PickoraShortcuts, std::shared_ptr<HotKey>> hotKeys_;
};

} // namespace pickora
