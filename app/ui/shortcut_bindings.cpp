/*
 * Turns key presses that reach the host widget into shortcut actions. The constructor installs the
 * event filter and starts watching the notifier, which builds the first list of bindings. Later
 * changes of the table or layout build the list again, and the filter reads whichever list is
 * current when a key arrives.
 */
#include "ui/shortcut_bindings.h"

#include "shortcuts/keyboard_layout_service.h"
#include "ui/components/navigator.h"
#include "ui/log.h"
#include "ui/shortcut_actions.h"
#include "ui/shortcut_notifier.h"

#include <QKeyEvent>
#include <QLoggingCategory>
#include <QWidget>

namespace pickora {

ShortcutBindings::ShortcutBindings(QWidget* host) : QObject(host), host_(host) {
    host->installEventFilter(this);
    connect(&keyboardLayoutService(), &KeyboardLayoutService::changed, this, &ShortcutBindings::rebuild);
    watch(&shortcutNotifier());
}

void ShortcutBindings::watch(ShortcutNotifier* notifier) {
    // Drops the earlier notifier's connections to this object, so that its changes no longer cause
    // a rebuild.
    if (notifier_) disconnect(notifier_, nullptr, this, nullptr);
    notifier_ = notifier;
    connect(notifier, &ShortcutNotifier::changed, this, &ShortcutBindings::rebuild);
    rebuild();
}

void ShortcutBindings::rebuild() {
    QList<Binding> bindings;
    const KeyboardLayout& layout = keyboardLayoutService().current();
    for (const auto& [action, definition] : notifier_->table().entries()) {
        if (shortcutType(action) != ShortcutType::application) continue;
        const std::optional<KeyChord> activator = definition.toKeyChord(layout);
        if (!activator) {
            // One that cannot be converted leaves the window without any, until the table changes.
            qCWarning(lcShortcuts).noquote()
                << QStringLiteral("\"%1\" has no key under the current keyboard layout; no in-window "
                                  "shortcut is bound")
                       .arg(shortcutLabel(action));
            bindings_.clear();
            return;
        }
        bindings.append({action, *activator});
    }
    // Replaced only after each application shortcut has been converted, so the filter never sees a
    // half-built list.
    bindings_ = std::move(bindings);
}

bool ShortcutBindings::eventFilter(QObject* watched, QEvent* event) {
    if (watched == host_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        for (const Binding& binding : bindings_) {
            if (!binding.activator.accepts(*key)) continue;
            QWidget* context = navigatorKey().currentContext();
            runShortcutAction(binding.action, context ? context : host_);
            event->accept();
            // The first match ends the search, and returning true keeps the key from the host's
            // own handler.
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace pickora
