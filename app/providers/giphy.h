#pragma once

namespace pickora {

class GiphyClient;

// The one Giphy client of the run (Part 4.3), with the key and base address of `Env`, over the
// shared HTTP client. Made at the first read, never replaced.
GiphyClient& giphyProvider();

} // namespace pickora
