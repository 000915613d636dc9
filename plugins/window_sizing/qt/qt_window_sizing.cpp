#include "window_sizing/qt/qt_window_sizing.h"

#include "common/publish_service.h"
#include "common/qt/window_limits.h"
#include "window_sizing/window_sizing_plugin.h"

namespace pickora::plugins {

void QtWindowSizing::setMinimumSize(double width, double height) {
    applyMinimumSize(window(), QSizeF(width, height));
}

void QtWindowSizing::setMaximumSize(double width, double height) {
    applyMaximumSize(window(), QSizeF(width, height));
}

} // namespace pickora::plugins

void registerWindowSizingPlugin(PickoraPluginRegistrarRef registrar) {
    using namespace pickora;
    plugins::publishService<WindowSizing>(
        registrar, kWindowSizingService,
        std::make_shared<plugins::QtWindowSizing>(engine::registrarView(registrar)));
}
