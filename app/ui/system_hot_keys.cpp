/*
 * Holds the system-wide hot keys and remembers the refused ones. An action is entered in
 * `hotKeys_` once its key is registered, or in `taken_` when registration fails; a later success
 * through a retry or a replacement moves it from the second to the first. Definitions are
 * converted with the keyboard layout current at the time of the call, so a later layout change
 * does not by itself alter a held key.
 */
#include "ui/system_hot_keys.h"

#include "shortcuts/keyboard_layout_service.h"
#include "ui/log.h"
#include "ui/shortcut_actions.h"

#include <QPointer>
#include <QWidget>

namespace pickora {

namespace {

std::shared_ptr<HotKey> registerHotKey(PickoraShortcuts action, const HotKeyDefinition& definition,
                                       QWidget* context) {
    // The callback may fire after the widget is gone; the guarded pointer then gives the action a
    // null context instead of a dangling one.
    QPointer<QWidget> target(context);
    return HotKey::create(
        definition, [action, target] { runShortcutAction(action, target.data()); }, shortcutId(action),
        shortcutLabel(action));
}

} // namespace

SystemHotKeys::~SystemHotKeys() {
    for (auto& [action, hotKey] : hotKeys_) {
        // Disposed explicitly because `find` hands out shared pointers: dropping this reference
        // alone would not release a key that someone else still refers to.
        if (hotKey) hotKey->dispose();
    }
}

void SystemHotKeys::registerAll(const ShortcutTable& table, QWidget* context) {
    // Kept for `retryTaken`, which is given no context of its own.
    context_ = context;
    for (PickoraShortcuts action : kPickoraShortcuts) {
        if (shortcutType(action) != ShortcutType::system) continue;
        const PickoraShortcutDef* def = table.find(action);
        const std::optional<HotKeyDefinition> definition =
            def ? def->toHotKeyDefinition(keyboardLayoutService().current()) : std::nullopt;
        if (!definition) {
            qCWarning(lcShortcuts).noquote()
                << QStringLiteral(
                       "\"%1\" has no key under the current keyboard layout; its hot key and those "
                       "after it are not registered")
                       .arg(shortcutLabel(action));
            // Keys registered earlier in the loop stay held. This action and the later ones are
            // not marked as taken, so `retryTaken` does not try them.
            return;
        }
        if (auto hotKey = registerHotKey(action, *definition, context)) {
            hotKeys_[action] = std::move(hotKey);
        } else {
            taken_.insert(action);
            qCWarning(lcShortcuts).noquote()
                << QStringLiteral("the hot key \"%1\" (%2) could not be registered")
                       .arg(shortcutLabel(action),
                            def->keyLabels(keyboardLayoutService().current()).join(" + "));
        }
    }
}

bool SystemHotKeys::retryTaken(const ShortcutTable& table) {
    bool held = false;
    // Erasing yields the next iterator, so only a kept entry advances by itself. If two actions
    // are taken and just the first registers now, the second stays in the set and the answer is
    // true.
    for (auto it = taken_.begin(); it != taken_.end();) {
        const PickoraShortcuts action = *it;
        const PickoraShortcutDef* def = table.find(action);
        const std::optional<HotKeyDefinition> definition =
            def ? def->toHotKeyDefinition(keyboardLayoutService().current()) : std::nullopt;
        std::shared_ptr<HotKey> hotKey =
            definition ? registerHotKey(action, *definition, context_.data()) : nullptr;
        if (!hotKey) {
            ++it;
            continue;
        }
        qCInfo(lcShortcuts).noquote()
            << QStringLiteral("the hot key of \"%1\" is held now").arg(shortcutLabel(action));
        hotKeys_[action] = std::move(hotKey);
        it = taken_.erase(it);
        held = true;
    }
    return held;
}

ShortcutUpdate SystemHotKeys::replace(PickoraShortcuts action, const PickoraShortcutDef& definition,
                                      QWidget* context) {
    const std::optional<HotKeyDefinition> hotKeyDefinition =
        definition.toHotKeyDefinition(keyboardLayoutService().current());
    if (!hotKeyDefinition) {
        qCWarning(lcShortcuts).noquote()
            << QStringLiteral("the new key of \"%1\" has no key under the current keyboard layout")
                   .arg(shortcutLabel(action));
        return ShortcutUpdate::noPhysicalKey;
    }
    // Taking the same combination again works too, as the service counts its registrations.
    std::shared_ptr<HotKey> hotKey = registerHotKey(action, *hotKeyDefinition, context);
    if (!hotKey) {
        qCWarning(lcShortcuts).noquote()
            << QStringLiteral("the hot key %1 was refused; \"%2\" keeps its old one")
                   .arg(definition.keyLabels(keyboardLayoutService().current()).join(" + "),
                        shortcutLabel(action));
        return ShortcutUpdate::hotKeyRefused;
    }
    // For an action without a hot key the index creates an empty entry, so `old` is null and
    // nothing is disposed.
    std::shared_ptr<HotKey> old = std::exchange(hotKeys_[action], std::move(hotKey));
    if (old) old->dispose();
    // Without this, `retryTaken` would register the action a second time and overwrite the key
    // held here.
    taken_.erase(action);
    return ShortcutUpdate::applied;
}

std::shared_ptr<HotKey> SystemHotKeys::find(PickoraShortcuts action) const {
    const auto it = hotKeys_.find(action);
    return it == hotKeys_.end() ? nullptr : it->second;
}

} // namespace pickora
