#include "window_manager/window_manager_plugin.h"

#include "common/publish_service.h"
#include "window_manager/qt/qt_window_manager.h"

void registerWindowManagerPlugin(PickoraPluginRegistrarRef registrar) {
    using namespace pickora;
    plugins::publishService<WindowManager>(
        registrar, kWindowManagerService,
        std::make_shared<plugins::QtWindowManager>(engine::registrarView(registrar)));
}
