#pragma once

#include "engine_api.h"

#include <memory>
#include <string>
#include <type_traits>

namespace pickora::plugins {

// Publishes `service` as its interface type, which the app looks it up by.
template <typename Interface>
void publishService(PickoraPluginRegistrarRef registrar, const char* name,
                    std::shared_ptr<std::type_identity_t<Interface>> service) {
    engine::registrarServices(registrar).publish<Interface>(name, std::move(service));
}

} // namespace pickora::plugins
