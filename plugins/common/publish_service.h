#pragma once

#include "engine_api.h"

#include <memory>
#include <string>

namespace pickora::plugins {

// Publishes `service` as its interface type. The directory hands out the stored pointer as that
// interface, so it must point at the interface's subobject, not at the implementation object
// (they differ when the implementation also derives from QObject).
template <typename Interface>
void publishService(PickoraPluginRegistrarRef registrar, const char* name,
                    std::shared_ptr<Interface> service) {
    engine::registrarPublish(registrar, name, std::static_pointer_cast<void>(std::move(service)));
}

} // namespace pickora::plugins
