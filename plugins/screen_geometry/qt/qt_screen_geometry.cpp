#include "screen_geometry/qt/qt_screen_geometry.h"

#include "common/publish_service.h"
#include "screen_geometry/screen_geometry_plugin.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>

namespace pickora::plugins {

namespace {

Display toDisplay(const QScreen* screen) {
    Display display;
    if (!screen) return display; // no screen at all: an empty display, which places at 0, 0
    const QRect area = screen->availableGeometry();
    display.id = screen->name();
    display.size = QSizeF(screen->geometry().size());
    display.visiblePosition = QPointF(area.topLeft());
    display.visibleSize = QSizeF(area.size());
    display.scaleFactor = screen->devicePixelRatio();
    return display;
}

} // namespace

QCoro::Task<Display> QtScreenGeometry::primaryDisplay() {
    co_return toDisplay(QGuiApplication::primaryScreen());
}

QCoro::Task<QList<Display>> QtScreenGeometry::allDisplays() {
    QList<Display> displays;
    for (const QScreen* screen : QGuiApplication::screens())
        displays.append(toDisplay(screen));
    co_return displays;
}

QCoro::Task<QPointF> QtScreenGeometry::cursorScreenPoint() {
    co_return QPointF(QCursor::pos());
}

} // namespace pickora::plugins

void registerScreenGeometryPlugin(PickoraPluginRegistrarRef registrar) {
    using namespace pickora;
    plugins::publishService<ScreenGeometry>(registrar, kScreenGeometryService,
                                            std::make_shared<plugins::QtScreenGeometry>());
}
