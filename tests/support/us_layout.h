#pragma once

#include <QVariantList>

namespace pickora::testing {

// A few keys of a US layout (with an AltGr level on E and the keypad's 1) in the form the
// keyboard-layout service reports them, with X keycodes as platform codes.
QVariantList usLayoutMessage();

} // namespace pickora::testing
