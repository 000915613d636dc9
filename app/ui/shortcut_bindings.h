#pragma once

#include "shortcuts/shortcut_def.h"

#include <QList>
#include <QObject>
#include <QPointer>

class QWidget;

namespace pickora {

class ShortcutNotifier;

// The in-window shortcuts: one binding for each shortcut of the kind `application` in the table,
// made again whenever the table or the keyboard layout changes. A key reaches them only after
// every widget inside the host has let it pass.
class ShortcutBindings : public QObject {
    Q_OBJECT
  public:
    // Binds the keys that reach `host`. The actions run with the page navigator's current page as
    // their context, or with `host` while there is none.
    explicit ShortcutBindings(QWidget* host);

    struct Binding {
        PickoraShortcuts action;
        KeyChord activator;
    };
    const QList<Binding>& bindings() const { return bindings_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void watch(ShortcutNotifier* notifier);
    void rebuild();

    QWidget* host_;
    QPointer<ShortcutNotifier> notifier_;
    QList<Binding> bindings_;
};

} // namespace pickora
