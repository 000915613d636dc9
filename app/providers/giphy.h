#pragma once

namespace pickora {

class GiphyClient;

// The one Giphy client of the run, with the key and base address of `Env`, over the
// shared HTTP client. Made at the first read, never replaced.
GiphyClient& giphyProvider();

} // namespace pickora
