#include "native_extensions/linux/x11_keyboard_state.h"

#include "common/linux/x11.h"

#include <QGuiApplication>
#include <QKeyEvent>

namespace pickora::plugins {
namespace {

// X keysyms of the keys that can be asked about (X11/keysym.h, whose macros stay out of here).
constexpr quint32 kShiftL = 0xffe1, kShiftR = 0xffe2, kControlL = 0xffe3, kControlR = 0xffe4, kAltL = 0xffe9,
                  kAltR = 0xffea, kSuperL = 0xffeb, kSuperR = 0xffec;
const QList<quint32> kTracked = {kShiftL, kShiftR, kControlL, kControlR, kAltL, kAltR, kSuperL, kSuperR};

QSet<HeldKey> heldKeysOf(const QList<quint32>& down) {
    QSet<HeldKey> keys;
    const bool left = down.contains(kControlL), right = down.contains(kControlR);
    if (left) keys << HeldKey::controlLeft;
    if (right) keys << HeldKey::controlRight;
    if (left || right) keys << HeldKey::control;
    if (down.contains(kShiftL) || down.contains(kShiftR)) keys << HeldKey::shift;
    if (down.contains(kAltL) || down.contains(kAltR)) keys << HeldKey::alt;
    // Not Meta_L/Meta_R: common keymaps put them on the Alt keys; Qt's Meta is the Super key.
    if (down.contains(kSuperL) || down.contains(kSuperR)) keys << HeldKey::meta;
    return keys;
}

} // namespace

X11KeyboardState::X11KeyboardState() {
    if (qGuiApp) {
        qGuiApp->installEventFilter(this);
        tracking_ = QGuiApplication::focusWindow() && x11::queryHeldKeysyms(kTracked, already_);
    }
}

QSet<HeldKey> X11KeyboardState::heldKeys() {
    // A window destroyed while it had the focus says nothing on its way out.
    if (tracking_ && QGuiApplication::focusWindow()) {
        QList<quint32> held = down_;
        QList<quint32> now;
        if (!already_.isEmpty() && x11::queryHeldKeysyms(kTracked, now)) {
            // Keys held at the focus's arrival whose release we may never see: only while still down.
            already_.removeIf([&](quint32 symbol) { return !now.contains(symbol); });
        }
        for (const quint32 symbol : std::as_const(already_))
            if (!held.contains(symbol)) held.append(symbol);
        return heldKeysOf(held);
    }
    QList<quint32> down;
    if (x11::queryHeldKeysyms(kTracked, down)) return heldKeysOf(down);
    QSet<HeldKey> keys;
    const Qt::KeyboardModifiers modifiers = QGuiApplication::queryKeyboardModifiers();
    if (modifiers.testFlag(Qt::ControlModifier)) keys << HeldKey::control;
    if (modifiers.testFlag(Qt::ShiftModifier)) keys << HeldKey::shift;
    if (modifiers.testFlag(Qt::AltModifier)) keys << HeldKey::alt;
    if (modifiers.testFlag(Qt::MetaModifier)) keys << HeldKey::meta;
    return keys;
}

bool X11KeyboardState::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::FocusIn:
    case QEvent::FocusOut:
        // A window of the program gains or loses the focus (widgets' own focus changes do not
        // count). Keys already held when it comes sent no event of their own.
        if (!watched->isWindowType()) break;
        down_.clear();
        already_.clear();
        tracking_ = event->type() == QEvent::FocusIn && x11::queryHeldKeysyms(kTracked, already_);
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
        if (tracking_) settle(static_cast<QInputEvent*>(event)->modifiers());
        break;
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        // A key event travels up through the widgets and passes here for each: keep it idempotent.
        const auto* key = static_cast<QKeyEvent*>(event);
        const quint32 symbol = key->nativeVirtualKey();
        if (!tracking_) break;
        if (!kTracked.contains(symbol)) {
            settle(key->modifiers());
            break;
        }
        if (key->isAutoRepeat()) break;
        already_.removeAll(symbol); // from now on its own events tell
        if (event->type() == QEvent::KeyPress) {
            if (!down_.contains(symbol)) down_.append(symbol);
        } else {
            down_.removeAll(symbol);
        }
        break;
    }
    default:
        break;
    }
    return false;
}

// Another key or a click carries the modifiers held as of itself: one it lacks is up, whether or
// not its release reached us (the keys of the hot key that brought the window are let go while
// another window has the focus, and the window may still see their presses).
void X11KeyboardState::settle(Qt::KeyboardModifiers modifiers) {
    const auto drop = [this](quint32 left, quint32 right) {
        for (QList<quint32>* keys : {&down_, &already_}) {
            keys->removeAll(left);
            keys->removeAll(right);
        }
    };
    if (!modifiers.testFlag(Qt::ControlModifier)) drop(kControlL, kControlR);
    if (!modifiers.testFlag(Qt::ShiftModifier)) drop(kShiftL, kShiftR);
    if (!modifiers.testFlag(Qt::AltModifier)) drop(kAltL, kAltR);
    if (!modifiers.testFlag(Qt::MetaModifier)) drop(kSuperL, kSuperR);
}

} // namespace pickora::plugins
