#pragma once

#include "native_extensions/native_extensions.h"

#include <QObject>

namespace pickora::plugins {

// The keys held down as of the event being handled, with left and right Control told apart.
// While the program is active the set follows the key events it receives: by the time an event
// is handled the server may already know of later ones (a quick Ctrl+Enter has let go of Control
// before its Enter is read). It is taken afresh from the X server when a window of the program
// gains the focus and dropped when it loses it; without the focus (a global hot key) the server
// answers.
// Without an X server, Qt's modifier state serves, without left and right.
class X11KeyboardState final : public QObject, public KeyboardState {
  public:
    X11KeyboardState();
    QSet<HeldKey> heldKeys() override;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    bool tracking_ = false;
    QList<quint32> down_; // keysyms of the modifier keys held down
};

} // namespace pickora::plugins
