/*
 * Keeps the single Platform in a function-local static, built with null pointers on the first
 * call.
 */
#include "ui/platform.h"

namespace pickora {

Platform& platform() {
    static Platform instance;
    return instance;
}

} // namespace pickora
