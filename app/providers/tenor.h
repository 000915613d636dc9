#pragma once

namespace pickora {

class Tenor;

// The one Tenor client of the run, with the key and base address of `Env`, over the
// shared HTTP client. Made at the first read, never replaced.
Tenor& tenorProvider();

} // namespace pickora
