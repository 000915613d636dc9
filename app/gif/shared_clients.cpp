#include "gif/shared_clients.h"

#include "gif/env.h"
#include "gif/giphy_client.h"
#include "gif/http.h"
#include "gif/tenor_client.h"

namespace pickora {

TenorClient& sharedTenorClient() {
    static TenorClient tenor(Env::tenor(), Env::tenorBase(), sharedNetworkManager());
    return tenor;
}

GiphyClient& sharedGiphyClient() {
    static GiphyClient giphy(Env::giphy(), Env::giphyBase(), sharedNetworkManager());
    return giphy;
}

} // namespace pickora
