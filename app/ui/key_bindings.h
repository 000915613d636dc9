#pragma once

#include <QKeyCombination>
#include <QList>
#include <QObject>

#include <functional>

class QWidget;
class QKeyEvent;

namespace pickora {

// Key bindings of a widget: a key press that reaches the widget (pressed in it, or in a
// descendant that let the key pass) runs a handler. A descendant that takes the key itself comes
// first, which is why this is not a QShortcut: a shortcut would fire before the focused widget
// has seen the key (Escape in an open menu or dialog must stay theirs).
class KeyBindings : public QObject {
    Q_OBJECT
  public:
    // Returns true when it handled the key; false lets the key travel on to the ancestors.
    using Handler = std::function<bool()>;

    explicit KeyBindings(QWidget* host);

    void bind(QKeyCombination key, Handler handler);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    struct Binding {
        QKeyCombination key;
        Handler handler;
    };
    bool handle(QKeyEvent* event);

    QWidget* host_;
    QList<Binding> bindings_;
};

} // namespace pickora
