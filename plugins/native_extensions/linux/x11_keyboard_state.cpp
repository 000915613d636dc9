#include "native_extensions/linux/x11_keyboard_state.h"

#include "common/linux/x11.h"

#include <QGuiApplication>

namespace pickora::plugins {

QSet<HeldKey> X11KeyboardState::heldKeys() {
    QSet<HeldKey> keys;
    x11::HeldModifiers held;
    if (x11::queryHeldModifiers(held)) {
        if (held.controlLeft) keys << HeldKey::controlLeft;
        if (held.controlRight) keys << HeldKey::controlRight;
        if (held.controlLeft || held.controlRight) keys << HeldKey::control;
        if (held.shift) keys << HeldKey::shift;
        if (held.alt) keys << HeldKey::alt;
        if (held.meta) keys << HeldKey::meta;
        return keys;
    }
    const Qt::KeyboardModifiers modifiers = QGuiApplication::queryKeyboardModifiers();
    if (modifiers.testFlag(Qt::ControlModifier)) keys << HeldKey::control;
    if (modifiers.testFlag(Qt::ShiftModifier)) keys << HeldKey::shift;
    if (modifiers.testFlag(Qt::AltModifier)) keys << HeldKey::alt;
    if (modifiers.testFlag(Qt::MetaModifier)) keys << HeldKey::meta;
    return keys;
}

} // namespace pickora::plugins
