#include "ui/shortcut_notifier.h"

#include "platform_services/platform_services.h"
#include "shortcuts/default_shortcuts.h"
#include "ui/app_stores.h"
#include "ui/log.h"

#include <QLoggingCategory>
#include <QWidget>
#include <qcoro/qcorosignal.h>

#include <exception>

namespace pickora {

namespace {

ShortcutNotifier*& notifierSlot() {
    static ShortcutNotifier* notifier = nullptr;
    return notifier;
}

// The notifier made by shortcutNotifier(), as opposed to one put in place from outside.
ShortcutNotifier*& ownedSlot() {
    static ShortcutNotifier* notifier = nullptr;
    return notifier;
}

} // namespace

ShortcutNotifier::ShortcutNotifier(KeyValueStore* store, QObject* parent)
    : QObject(parent), store_(store), table_(defaultPickoraShortcuts()) {
    load(); // started, not awaited: `loaded` tells when it is done
}

ShortcutNotifier::~ShortcutNotifier() {
    if (notifierSlot() == this) notifierSlot() = nullptr;
    if (ownedSlot() == this) ownedSlot() = nullptr;
    // The process's notifier lives to the end; one that goes earlier takes its hot keys along, as
    // hotKeys_ lets them go.
}

QCoro::Task<> ShortcutNotifier::load() {
    const QPointer<ShortcutNotifier> self(this);
    ShortcutTable table = defaultPickoraShortcuts();
    bool writeBack = true;
    if (!store_) {
        qCWarning(lcShortcuts)
            << "no settings store: the default shortcuts are used and changes are not kept";
        writeBack = false;
    } else {
        try {
            const std::optional<QCborValue> stored = co_await store_->get(QString::fromLatin1(kShortcutsKey));
            if (stored) {
                QStringList problems;
                table = ShortcutTable::fromStored(*stored, &problems);
                for (const QString& problem : problems)
                    qCWarning(lcShortcuts).noquote() << problem;
            }
        } catch (const std::exception& e) {
            // What is there may still be good: keep the defaults for now and leave the store alone.
            qCWarning(lcShortcuts) << "could not read the stored shortcuts:" << e.what();
            writeBack = false;
        }
    }
    if (!self) co_return;
    loaded_ = true;
    if (writeBack) {
        setTable(std::move(table)); // started, not awaited
    } else {
        table_ = std::move(table);
        emit changed();
    }
    emit loaded();
}

QCoro::Task<bool> ShortcutNotifier::setTable(ShortcutTable table) {
    table_ = std::move(table);
    emit changed();
    if (!store_) co_return false;
    const QCborMap stored = table_.toStored();
    try {
        co_await store_->put(QString::fromLatin1(kShortcutsKey), stored);
    } catch (const std::exception& e) {
        qCWarning(lcShortcuts) << "could not save the shortcuts; they last until the program ends:"
                               << e.what();
        co_return false;
    }
    co_return true;
}

QCoro::Task<> ShortcutNotifier::initialize(QWidget* context) {
    if (initialized_) co_return;
    initialized_ = true;
    const QPointer<ShortcutNotifier> self(this);
    const QPointer<QWidget> target(context);
    if (!loaded_) co_await qCoro(this, &ShortcutNotifier::loaded);
    if (!self) co_return;
    hotKeys_.registerAll(table_, target.data());
    emit hotKeysChanged();
}

QCoro::Task<ShortcutUpdate>
ShortcutNotifier::updateShortcut(PickoraShortcuts action, PickoraShortcutDef definition, QWidget* context) {
    if (shortcutType(action) == ShortcutType::system) {
        // The new combination first: if the system refuses it, the old one keeps working.
        const ShortcutUpdate held = hotKeys_.replace(action, definition, context);
        if (held != ShortcutUpdate::applied) co_return held;
    }
    ShortcutTable copy = table_;
    copy.set(action, definition);
    const bool saved = co_await setTable(std::move(copy));
    co_return saved ? ShortcutUpdate::applied : ShortcutUpdate::notSaved;
}

void ShortcutNotifier::retryTakenHotKeys() {
    if (hotKeys_.retryTaken(table_)) emit hotKeysChanged();
}

std::shared_ptr<HotKey> ShortcutNotifier::hotKey(PickoraShortcuts action) const {
    return hotKeys_.find(action);
}

ShortcutNotifier& shortcutNotifier() {
    ShortcutNotifier*& slot = notifierSlot();
    if (!slot) {
        // Lives until the process ends: at exit nothing is released.
        slot = new ShortcutNotifier(appStores().config);
        ownedSlot() = slot;
    }
    return *slot;
}

void setShortcutNotifier(ShortcutNotifier* notifier) {
    if (ShortcutNotifier* owned = ownedSlot(); owned && owned != notifier) delete owned;
    notifierSlot() = notifier;
}

} // namespace pickora
