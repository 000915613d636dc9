#include "providers/tenor.h"

#include "collections/env.h"
#include "services/http.h"
#include "services/tenor.h"

namespace pickora {

Tenor& tenorProvider() {
    static Tenor tenor(Env::tenor(), Env::tenorBase(), sharedNetworkManager());
    return tenor;
}

} // namespace pickora
