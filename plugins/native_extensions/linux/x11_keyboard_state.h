#pragma once

#include "native_extensions/native_extensions.h"

namespace pickora::plugins {

// The keys held down now, asked of the X server, so that left and right Control are told apart
// and a key held while the window lacks the focus still counts. Without an X server, Qt's
// modifier state serves, without left and right.
class X11KeyboardState final : public KeyboardState {
  public:
    QSet<HeldKey> heldKeys() override;
};

} // namespace pickora::plugins
