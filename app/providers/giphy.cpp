#include "providers/giphy.h"

#include "collections/env.h"
#include "services/giphy.h"
#include "services/http.h"

namespace pickora {

GiphyClient& giphyProvider() {
    static GiphyClient giphy(Env::giphy(), Env::giphyBase(), sharedNetworkManager());
    return giphy;
}

} // namespace pickora
