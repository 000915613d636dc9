#pragma once

#include <cstddef>
#include <functional>

namespace pickora {

// Runs `work(worker, begin, end)` over consecutive pieces of [0, count), each `piece` long (the
// last may be shorter), spread over the calling thread (worker 0) and one helper thread (worker 1)
// as each becomes free, and returns once every piece is done. A worker gets its pieces in
// increasing order. The helper is kept for the whole run and only ever joins: when it is busy,
// asleep for too long or there is one core, the calling thread does every piece itself, so a pass
// is never slower for waiting on it.
//
// A keystroke's ranking pass is synchronous (the list must be right when the text changes), and
// most machines have a second core idle while the user types.
void shareAcrossCores(size_t count, size_t piece, const std::function<void(int, size_t, size_t)>& work);

} // namespace pickora
