#pragma once

namespace pickora::win {

// The modifier keys held down at this moment, left and right Control told apart.
struct HeldKeys {
    bool control = false, controlLeft = false, controlRight = false, shift = false, alt = false, meta = false;
};

// Read from the asynchronous key state, which follows the keyboard whichever window has the focus.
HeldKeys heldKeys();

} // namespace pickora::win
