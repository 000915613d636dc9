#pragma once

#include "platform_services/platform_services.h"
#include "ui/app_stores.h"
#include "ui/product.h"

#include <QPointF>
#include <QSizeF>
#include <QStringList>
#include <qcoro/qcorotask.h>

#include <functional>

class QWidget;

namespace pickora {

inline constexpr char kHeadlessArgument[] = "--headless";
inline constexpr const char* kWindowTitle = kProductName;
// The query stores hold nothing yet (GIF results live in memory only), so stores left under an
// earlier prefix carry nothing worth moving.
inline constexpr char kCachePrefix[] = "pickora";
inline constexpr char kSettingsStore[] = "pickora.config";
inline constexpr QSizeF kMinimumWindowSize{400, 300};
inline constexpr QSizeF kMaximumWindowSize{720, 480};

// True when one argument is exactly "--headless".
bool isHeadless(const QStringList& arguments);

// Where the window's top-left corner goes to be centred on the display under the pointer.
QCoro::Task<QPointF> centredPlacement(QSizeF windowSize);

// The whole start-up: window settings, accent colour, start at login, stores, then
// `startRoot` (which puts the root object in place). Throws when a step fails; the ready
// callback runs on its own and reports its own failure through `onFailure`.
QCoro::Task<> startUp(QStringList arguments, std::function<void()> startRoot,
                      std::function<void(const QString&)> onFailure);

} // namespace pickora
