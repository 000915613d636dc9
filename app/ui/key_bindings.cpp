/*
 * Runs handlers for key presses that reach the host widget. The event filter hands each press to
 * handle(), which tries the bindings in the order they were added; a press that no handler takes
 * goes on to the widget.
 */
#include "ui/key_bindings.h"

#include <QKeyEvent>
#include <QWidget>

namespace pickora {

KeyBindings::KeyBindings(QWidget* host) : QObject(host), host_(host) {
    host->installEventFilter(this);
}

void KeyBindings::bind(QKeyCombination key, Handler handler) {
    bindings_.append({key, std::move(handler)});
}

bool KeyBindings::eventFilter(QObject* watched, QEvent* event) {
    if (watched == host_ && event->type() == QEvent::KeyPress) {
        if (handle(static_cast<QKeyEvent*>(event))) {
            event->accept();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

bool KeyBindings::handle(QKeyEvent* event) {
    // Keypad and similar flags do not make another key.
    const Qt::KeyboardModifiers relevant =
        Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
    const QKeyCombination pressed(event->modifiers() & relevant, Qt::Key(event->key()));
    for (const Binding& binding : bindings_) {
        // Bindings may share a key: a handler that returns false gives the next one its turn.
        if (binding.key == pressed && binding.handler()) return true;
    }
    return false;
}

} // namespace pickora
