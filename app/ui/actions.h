#pragma once

#include <QObject>
#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>
#include <typeindex>
#include <unordered_map>

class QWidget;

namespace pickora {

// A request that something be done, independent of what asked for it (a key, a button).
struct Intent {
    virtual ~Intent() = default;
};

// Handles one kind of intent.
class Action {
  public:
    virtual ~Action() = default;
    virtual bool isEnabled(const Intent&) const { return true; }
    // Completes when the action's work has been answered.
    virtual QCoro::Task<> invoke(const Intent& intent) = 0;
};

// The actions a widget offers to everything beneath it, one per intent type. An intent raised in
// a widget is handled by the nearest ancestor (the widget included) whose actions cover it.
class Actions : public QObject {
    Q_OBJECT
  public:
    // Attached to `host`: it lives as long as the host does.
    explicit Actions(QWidget* host);

    template <typename IntentType> void add(std::unique_ptr<Action> action) {
        actions_[std::type_index(typeid(IntentType))] = std::move(action);
    }

    // The actions attached to this very widget, if any.
    static Actions* on(const QWidget* host);

    // The enabled action that would handle `intent` raised in `context`, or null.
    static Action* find(const QWidget* context, const Intent& intent);

    // Invokes the action for `intent` raised in `context`; nothing (and no task) when no enabled
    // action covers it.
    static std::optional<QCoro::Task<>> invoke(const QWidget* context, const Intent& intent);

  private:
    Action* lookup(const Intent& intent) const;

    std::unordered_map<std::type_index, std::unique_ptr<Action>> actions_;
};

} // namespace pickora
