#include "ui/shared_state.h"

namespace pickora {

void IntState::set(int value) {
    if (value == value_) return;
    value_ = value;
    emit changed(value_);
}

IntState& tabsIndex() {
    static IntState state(0);
    return state;
}

namespace {
QColor& accentColorSlot() {
    static QColor color = QColor::fromRgba(kFallbackAccentColor);
    return color;
}
} // namespace

void setAccentColor(QColor color) {
    // An invalid colour would seed a black scheme; keep the previous one instead.
    if (color.isValid()) accentColorSlot() = color;
}

QColor accentColor() {
    return accentColorSlot();
}

} // namespace pickora
