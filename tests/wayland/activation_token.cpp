// Asks the compositor for an activation token, as a launcher or the desktop's shortcut would for
// the program it starts, and prints it. Ends with 1 when the compositor gives none.
#include <wayland-client.h>
#include <xdg-activation-v1-client-protocol.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// The listeners fill this in through their data pointer and main reads it. The flag is separate
// from the token because an empty token is also an answer and must end the wait.
struct State {
    xdg_activation_v1* activation = nullptr;
    std::string token;
    bool done = false;
};

void onGlobal(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t) {
    auto* state = static_cast<State*>(data);
    if (std::strcmp(interface, xdg_activation_v1_interface.name) == 0)
        state->activation = static_cast<xdg_activation_v1*>(
            wl_registry_bind(registry, name, &xdg_activation_v1_interface, 1));
}

// Does nothing but has to exist: libwayland aborts when an event arrives for a listener slot that
// is null.
void onGlobalRemoved(void*, wl_registry*, uint32_t) {}

void onDone(void* data, xdg_activation_token_v1*, const char* token) {
    auto* state = static_cast<State*>(data);
    // Copies the text, since the event's string does not outlive the handler.
    state->token = token;
    state->done = true;
}

const wl_registry_listener kRegistryListener{onGlobal, onGlobalRemoved};
const xdg_activation_token_v1_listener kTokenListener{onDone};

} // namespace

int main() {
    wl_display* display = wl_display_connect(nullptr);
    if (!display) {
        std::fputs("activation_token: no Wayland display\n", stderr);
        return 1;
    }
    State state;
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &kRegistryListener, &state);
    // The registry announces its globals during this roundtrip, so state.activation is settled
    // only after it.
    wl_display_roundtrip(display);
    if (!state.activation) {
        std::fputs("activation_token: the compositor offers no xdg_activation_v1\n", stderr);
        return 1;
    }
    xdg_activation_token_v1* token = xdg_activation_v1_get_activation_token(state.activation);
    xdg_activation_token_v1_add_listener(token, &kTokenListener, &state);
    xdg_activation_token_v1_set_app_id(token, "pickora");
    // The commit is what the compositor answers, so the app id has to be set before it.
    xdg_activation_token_v1_commit(token);
    // Dispatch also sends the queued requests. A failed connection returns -1, which leaves the
    // token empty and leads to exit code 1.
    while (!state.done && wl_display_dispatch(display) >= 0) {
    }
    xdg_activation_token_v1_destroy(token);
    xdg_activation_v1_destroy(state.activation);
    wl_registry_destroy(registry);
    wl_display_disconnect(display);
    if (state.token.empty()) return 1;
    std::printf("%s\n", state.token.c_str());
    return 0;
}
