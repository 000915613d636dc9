#pragma once

#include "shortcuts/shortcut_def.h"
#include "ui/system_hot_keys.h"

#include <QObject>
#include <QPointer>
#include <qcoro/qcorotask.h>

#include <memory>

class QWidget;

namespace pickora {

class KeyValueStore;

inline constexpr char kShortcutsKey[] = "shortcuts";

// The shortcut table, loaded from the settings store on creation and written back after every
// change, and the system-wide hot keys registered for it. Screens watch `changed`.
class ShortcutNotifier : public QObject {
    Q_OBJECT
  public:
    // Starts loading the table from `store` (the settings store); without a store the table is
    // the default one and changes are not kept.
    explicit ShortcutNotifier(KeyValueStore* store, QObject* parent = nullptr);
    ~ShortcutNotifier() override;

    const ShortcutTable& table() const { return table_; }
    bool isLoaded() const { return loaded_; }
    // Replaces the table, notifies the watchers, then writes it to the store. Answers whether the
    // write succeeded; a failed write is reported in the log and the table stays as set.
    QCoro::Task<bool> setTable(ShortcutTable table);

    // Registers the table's system-wide hot keys, whose actions run with `context`. Only the
    // first call does anything.
    QCoro::Task<> initialize(QWidget* context);
    // Replaces one action's definition. A system-wide shortcut is registered anew first; the old
    // hot key is released only once the new one is held.
    QCoro::Task<ShortcutUpdate> updateShortcut(PickoraShortcuts action, PickoraShortcutDef definition,
                                               QWidget* context);

    // The registered hot key of each system-wide action that has one.
    std::shared_ptr<HotKey> hotKey(PickoraShortcuts action) const;
    // Whether the system refused the action's hot key (another program holds the combination),
    // so that it does not fire.
    bool isHotKeyTaken(PickoraShortcuts action) const { return hotKeys_.isTaken(action); }
    // Tries the taken hot keys again; `hotKeysChanged` tells when one is held now.
    void retryTakenHotKeys();

  signals:
    void changed();
    void hotKeysChanged();
    void loaded();

  private:
    QCoro::Task<> load();

    KeyValueStore* store_;
    ShortcutTable table_;
    bool loaded_ = false;
    bool initialized_ = false;
    SystemHotKeys hotKeys_;
};

// The one notifier of the process, made on first use with the settings store start-up opened.
ShortcutNotifier& shortcutNotifier();
// Puts another notifier in place of the process's (tests start each case afresh), or, with null,
// lets the next use make a new one. The caller keeps ownership of what it puts in place.
void setShortcutNotifier(ShortcutNotifier* notifier);

} // namespace pickora
