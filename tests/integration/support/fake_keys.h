#pragma once

namespace pickora::testing {

// Presses or releases a key, named by its X keysym ("Control_R"), through the X server's test
// extension, exactly that key and no other; false when that is impossible. Key state stays with
// the server until released.
bool fakeKey(const char* keysymName, bool down);

} // namespace pickora::testing
