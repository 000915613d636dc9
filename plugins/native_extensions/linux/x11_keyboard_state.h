#pragma once

#include "native_extensions/native_extensions.h"

#include <QObject>

namespace pickora::plugins {

// The keys held down as of the event being handled, with left and right Control told apart.
// While the program is active the set follows the key events it receives: by the time an event
// is handled the server may already know of later ones (a quick Ctrl+Enter has let go of Control
// before its Enter is read). Keys already held when a window of the program gains the focus come
// from the X server, and stay only as long as the server still says so: their release may have
// gone to the window that had the focus before (the keys of the global hot key that brought the
// window), and any other key or click lets go of the modifiers it says are up. Everything is
// dropped when the focus leaves; without the focus the server answers.
// Without an X server, Qt's modifier state serves, without left and right.
class X11KeyboardState final : public QObject, public KeyboardState {
  public:
    X11KeyboardState();
    QSet<HeldKey> heldKeys() override;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void settle(Qt::KeyboardModifiers modifiers);

    bool tracking_ = false;
    QList<quint32> down_;    // keysyms of the modifier keys pressed while we had the focus
    QList<quint32> already_; // those held when the focus came, as the server said then
};

} // namespace pickora::plugins
