/*
 * Hands callers one shared set of store pointers, created on first use.
 */
#include "ui/app_stores.h"

namespace pickora {

AppStores& appStores() {
    static AppStores stores;
    return stores;
}

} // namespace pickora
