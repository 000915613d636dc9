/*
 * Builds the start-up shortcut table once, on first use, and answers single lookups from that same
 * table, so callers share one set of definitions.
 */
#include "shortcuts/default_shortcuts.h"

#include "shortcuts/logical_key_list.h"
#include "shortcuts/physical_key_list.h"

namespace pickora {

const ShortcutTable& defaultPickoraShortcuts() {
    static const ShortcutTable table({
        {PickoraShortcuts::openPickora, {PhysicalKey{kPhysicalPeriod}, true, false, true, false}},
        {PickoraShortcuts::switchTabs, {LogicalKey{kKeyTab}, false, false, true, false}},
        {PickoraShortcuts::openSettings, {LogicalKey{kKeyComma}, false, false, true, false}},
    });
    return table;
}

const PickoraShortcutDef& defaultShortcut(PickoraShortcuts action) {
    // The result is dereferenced directly, so an action passed here needs a row above.
    return *defaultPickoraShortcuts().find(action);
}

} // namespace pickora
