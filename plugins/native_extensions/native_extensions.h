#pragma once

#include <QByteArray>
#include <QSet>
#include <QString>
#include <qcoro/qcorotask.h>

namespace pickora {

inline constexpr char kClipboardService[] = "clipboard";
inline constexpr char kKeyboardStateService[] = "keyboard_state";

class Clipboard {
  public:
    virtual ~Clipboard() = default;
    // Puts plain text on the system clipboard; it stays readable by other programs after the
    // window hides.
    virtual QCoro::Task<bool> writeText(QString text) = 0;
};

// Keys that can be asked about; left and right Control are told apart.
enum class HeldKey { control, controlLeft, controlRight, shift, alt, meta };

class KeyboardState {
  public:
    virtual ~KeyboardState() = default;
    // The keys held down at this moment.
    virtual QSet<HeldKey> heldKeys() = 0;
};

} // namespace pickora
