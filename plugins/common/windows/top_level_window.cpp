#include "common/windows/top_level_window.h"

#include "engine_api.h"

#include <QWidget>

namespace pickora::plugins {

HWND topLevelWindow(PickoraPluginRegistrarRef registrar) {
    QWidget* view = engine::registrarView(registrar);
    if (!view) return nullptr;
    return ::GetAncestor(reinterpret_cast<HWND>(view->winId()), GA_ROOT);
}

} // namespace pickora::plugins
