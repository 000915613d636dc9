#include "window_manager/window_activation.h"

#include <QGuiApplication>
#include <QLoggingCategory>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <qpa/qplatformnativeinterface.h>

#include <wayland-client.h>
#include <xdg-activation-v1-client-protocol.h>

#include <cstring>
#include <memory>

namespace pickora::plugins {

namespace {

Q_LOGGING_CATEGORY(lcActivation, "pickora.activation", QtInfoMsg)

// How long a window that is being shown may take to reach the screen before its token is given up.
constexpr int kMapWaitMs = 2000;
constexpr int kMapPollMs = 20;

bool onWayland() {
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

QPointer<QWidget>& activationWindow() {
    static QPointer<QWidget> window;
    return window;
}

QByteArray& pendingToken() {
    static QByteArray token;
    return token;
}

struct Globals {
    xdg_activation_v1* activation = nullptr;
};

void onGlobal(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t) {
    auto* globals = static_cast<Globals*>(data);
    if (!globals->activation && std::strcmp(interface, xdg_activation_v1_interface.name) == 0) {
        globals->activation = static_cast<xdg_activation_v1*>(
            wl_registry_bind(registry, name, &xdg_activation_v1_interface, 1));
    }
}

void onGlobalRemoved(void*, wl_registry*, uint32_t) {}

const wl_registry_listener kRegistryListener{onGlobal, onGlobalRemoved};

// Asks the compositor to activate the window's surface with the token, over the toolkit's own
// connection (the surface is one of its objects) but on a queue of our own, so the toolkit's
// event handling never sees our objects.
bool activateSurface(QWindow* window, const QByteArray& token) {
    QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
    if (!native) return false;
    auto* display = static_cast<wl_display*>(native->nativeResourceForIntegration("wl_display"));
    auto* surface = static_cast<wl_surface*>(native->nativeResourceForWindow("surface", window));
    if (!display || !surface) return false;

    wl_event_queue* queue = wl_display_create_queue(display);
    auto* wrapped = static_cast<wl_display*>(wl_proxy_create_wrapper(display));
    wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(wrapped), queue);
    wl_registry* registry = wl_display_get_registry(wrapped);
    Globals globals;
    wl_registry_add_listener(registry, &kRegistryListener, &globals);
    const bool reached = wl_display_roundtrip_queue(display, queue) >= 0;
    const bool offered = globals.activation != nullptr;
    if (offered) {
        xdg_activation_v1_activate(globals.activation, token.constData(), surface);
        xdg_activation_v1_destroy(globals.activation);
    }
    wl_registry_destroy(registry);
    wl_proxy_wrapper_destroy(wrapped);
    wl_display_flush(display);
    wl_event_queue_destroy(queue);
    if (!reached)
        qCWarning(lcActivation) << "the compositor could not be reached to activate the window";
    else if (!offered)
        qCInfo(lcActivation) << "the compositor offers no activation of windows";
    return reached && offered;
}

// A compositor activates only a surface that is on screen; a window just shown gets there
// after its first frame.
void activateWhenOnScreen(QWidget* window, const QByteArray& token) {
    QPointer<QWidget> target(window);
    auto* poll = new QTimer(window);
    poll->setInterval(kMapPollMs);
    auto waited = std::make_shared<int>(0);
    QObject::connect(poll, &QTimer::timeout, window, [target, poll, token, waited] {
        QWindow* handle = target ? target->windowHandle() : nullptr;
        *waited += kMapPollMs;
        if (handle && handle->isExposed()) {
            poll->stop();
            poll->deleteLater();
            activateSurface(handle, token);
        } else if (*waited >= kMapWaitMs || !target || !target->isVisible()) {
            poll->stop();
            poll->deleteLater();
            qCInfo(lcActivation) << "the window did not reach the screen; its activation token is unused";
        }
    });
    poll->start();
}

} // namespace

void setActivationWindow(QWidget* window) {
    activationWindow() = window;
}

void setActivationToken(const QByteArray& token) {
    if (token.isEmpty()) return;
    pendingToken() = token;
    if (!onWayland()) {
        // The toolkit ends its own start's startup notification when it maps a window; this makes
        // it end the later start's too.
        QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
        const auto function = native ? native->nativeResourceFunctionForIntegration("setstartupid") : nullptr;
        using SetStartupId = void (*)(const char*);
        // The toolkit hands its functions out untyped; through void (*)() is how that is undone.
        if (function)
            reinterpret_cast<SetStartupId>(reinterpret_cast<void (*)()>(function))(token.constData());
        return;
    }
    if (QWidget* window = activationWindow(); window && window->isVisible()) useActivationToken();
}

void useActivationToken() {
    QWidget* window = activationWindow();
    if (!window || pendingToken().isEmpty()) return;
    const QByteArray token = std::exchange(pendingToken(), {});
    // Elsewhere the toolkit has used it already, as it mapped the window.
    if (onWayland()) activateWhenOnScreen(window, token);
}

QByteArray pendingActivationToken() {
    return pendingToken();
}

} // namespace pickora::plugins
