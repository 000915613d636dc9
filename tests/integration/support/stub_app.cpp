// A stand-in for the app library: its entry only keeps the context, for the test to look at the
// services the plug-ins published.
#include "engine_api.h"

extern "C" {

__attribute__((visibility("default"))) pickora::engine::AppContext* pickora_stub_context = nullptr;

__attribute__((visibility("default"))) void pickora_app_main(pickora::engine::AppContext* context) {
    pickora_stub_context = context;
}
}
