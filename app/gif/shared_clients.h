#pragma once

namespace pickora {

class GiphyClient;
class TenorClient;

// The one client of each service for the run, with the key and base address of `Env`, over the
// shared HTTP client. Made at the first read, never replaced.
TenorClient& sharedTenorClient();
GiphyClient& sharedGiphyClient();

} // namespace pickora
