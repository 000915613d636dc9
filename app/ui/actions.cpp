/*
 * Routes an intent from a widget up its parent chain to the action registered for the intent's
 * type. Each host's table is a direct child QObject with a fixed name, so the widget tree itself
 * serves as the registry.
 */
#include "ui/actions.h"

#include <QWidget>

namespace pickora {

namespace {
constexpr char kActionsName[] = "pickora.actions";
}

Actions::Actions(QWidget* host) : QObject(host) {
    setObjectName(QLatin1String(kActionsName));
}

Actions* Actions::on(const QWidget* host) {
    return host ? host->findChild<Actions*>(QLatin1String(kActionsName), Qt::FindDirectChildrenOnly)
                : nullptr;
}

Action* Actions::lookup(const Intent& intent) const {
    // This is the intent's dynamic type, so a class derived from a registered intent does not
    // match.
    const auto it = actions_.find(std::type_index(typeid(intent)));
    return it == actions_.end() ? nullptr : it->second.get();
}

Action* Actions::find(const QWidget* context, const Intent& intent) {
    for (const QWidget* w = context; w; w = w->parentWidget()) {
        if (const Actions* actions = on(w)) {
            // The nearest table covering the type decides: a disabled action there ends the
            // search.
            if (Action* action = actions->lookup(intent)) return action->isEnabled(intent) ? action : nullptr;
        }
    }
    return nullptr;
}

std::optional<QCoro::Task<>> Actions::invoke(const QWidget* context, const Intent& intent) {
    Action* action = find(context, intent);
    if (!action) return std::nullopt;
    return action->invoke(intent);
}

} // namespace pickora
