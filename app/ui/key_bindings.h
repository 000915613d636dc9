#pragma once

#include <QKeyCombination>
#include <QList>
#include <QObject>

#include <functional>
#include <memory>

class QWidget;
class QKeyEvent;

namespace pickora {

struct Intent;

// Key bindings of a widget: a key press that reaches the widget (pressed in it, or in a
// descendant that let the key pass) is turned into an intent or a callback. A descendant that
// takes the key itself comes first.
class KeyBindings : public QObject {
    Q_OBJECT
  public:
    // Returns true when it handled the key; false lets the key travel on to the ancestors.
    using Handler = std::function<bool()>;

    explicit KeyBindings(QWidget* host);

    void bind(QKeyCombination key, Handler handler);
    // Binds the key to an intent, handled by the actions found from the host upwards.
    void bindIntent(QKeyCombination key, std::function<std::unique_ptr<Intent>()> makeIntent);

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
