/*
 * Brings the program from a filled Platform to a running root object. The steps run one after
 * another: window manager, accent colour, size limits, start at login, window preparation, stores,
 * root. The last part of the window work, which restores the saved size and shows the window, is
 * started without waiting and may overlap the opening of the stores. An exception from an awaited
 * step before the stores ends start-up, while a failure of the stores only leaves the program
 * without them.
 */
#include "ui/startup.h"

#include "platform_services/platform_services.h"
#include "screen_geometry/screen_geometry.h"
#include "system_theme/system_theme.h"
#include "ui/log.h"
#include "ui/platform.h"
#include "ui/shared_state.h"
#include "ui/window_placement.h"
#include "ui/window_size.h"
#include "window_manager/window_manager.h"
#include "window_sizing/window_sizing.h"

#include <QCoreApplication>

namespace pickora {
namespace {

// Applies the saved size, makes the window frameless, and shows and focuses it unless started
// headless. Runs beside the rest of start-up.
QCoro::Task<> whenReady(bool headless, std::function<void(const QString&)> onFailure) {
    // Nobody awaits this task, so an exception must be caught here and handed to the callback.
    try {
        WindowManager& window = *platform().windowManager;
        KeyValueStore* preferences = co_await platform().stores->preferences();
        const auto saved = co_await preferences->get(kWindowSizeKey);
        // With no saved value, or one that is not a string, the window keeps its present size
        // without a warning.
        if (saved && saved->isString()) {
            const std::optional<QSizeF> size = decodeWindowSize(*saved);
            if (size)
                co_await window.setSize(*size);
            else
                qCWarning(lcStartup) << "Ignoring an unreadable saved window size";
        }
        co_await window.setAsFrameless();
        if (!headless) {
            co_await window.show();
            co_await window.focus();
        }
    } catch (const std::exception& e) {
        onFailure(QString::fromUtf8(e.what()));
    }
}

QCoro::Task<> prepareWindow(bool headless, std::function<void(const QString&)> onFailure) {
    WindowManager& window = *platform().windowManager;
    co_await window.waitUntilReadyToShow();
    // Each answer is taken into a variable first: GCC 12 miscompiles co_await inside conditions
    // and nested in arguments.
    const bool fullScreen = co_await window.isFullScreen();
    // Full screen, maximised and minimised are undone first, so that the size read below for
    // centring is the normal window's.
    if (fullScreen) co_await window.setFullScreen(false);
    const bool maximized = co_await window.isMaximized();
    if (maximized) co_await window.unmaximize();
    const bool minimized = co_await window.isMinimized();
    if (minimized) co_await window.restore();
    if (!compositorArrangesWindows()) {
        const QSizeF size = co_await window.getSize();
        const QPointF topLeft = co_await centredPlacement(size);
        co_await window.setPosition(topLeft);
    }
    co_await window.setMinimumSize(kMinimumWindowSize);
    co_await window.setMaximumSize(kMaximumWindowSize);
    co_await window.setBackgroundColor(QColor(0, 0, 0, 0));
    co_await window.setSkipTaskbar(false);
    co_await window.setTitle(kWindowTitle);
    co_await window.setTitleBarStyle(TitleBarStyle::hidden, true);
    // Moving the callback hands it to the task's own frame, which can outlive this function.
    whenReady(headless, std::move(onFailure)); // started, not awaited
}

} // namespace

bool isHeadless(const QStringList& arguments) {
    return arguments.contains(kHeadlessArgument, Qt::CaseSensitive);
}

QCoro::Task<QPointF> centredPlacement(QSizeF windowSize) {
    ScreenGeometry& screens = *platform().screens;
    const Display primary = co_await screens.primaryDisplay();
    const QList<Display> displays = co_await screens.allDisplays();
    const QPointF pointer = co_await screens.cursorScreenPoint();

    // The primary display stands when the pointer lies in none of the listed ones. The pointer
    // refers into `primary` or `displays`, which both live until the function returns.
    const Display* chosen = &primary;
    for (const Display& d : displays) {
        // With two displays 1920 wide whose origins are x = 0 and x = 1920, a pointer at x = 1920
        // belongs to the second only.
        const QPointF origin = d.visiblePosition.value_or(QPointF(0, 0));
        // Left and top edges inside, right and bottom edges outside.
        if (pointer.x() >= origin.x() && pointer.x() < origin.x() + d.size.width() &&
            pointer.y() >= origin.y() && pointer.y() < origin.y() + d.size.height()) {
            chosen = &d;
            break;
        }
    }
    const QSizeF visible = chosen->visibleSize.value_or(chosen->size);
    const QPointF start = chosen->visiblePosition.value_or(QPointF(0, 0));
    // Half the display less half the window, from the visible area's corner. A 720 by 480 window
    // in a 1920 by 1040 area starting at (0, 0) goes to (600, 280).
    co_return QPointF(start.x() + (visible.width() / 2 - windowSize.width() / 2),
                      start.y() + (visible.height() / 2 - windowSize.height() / 2));
}

QCoro::Task<> startUp(QStringList arguments, std::function<void()> startRoot,
                      std::function<void(const QString&)> onFailure) {
    Platform& p = platform();
    const bool headless = isHeadless(arguments);

    co_await p.windowManager->ensureInitialized();

    setAccentColor(QColor::fromRgba(kFallbackAccentColor)); // until the desktop says otherwise
    const std::optional<QColor> accent = co_await p.systemTheme->accentColor();
    // An invalid colour is ignored by the setter, so the fallback set above stays in that case
    // too.
    if (accent) setAccentColor(*accent);

    p.windowSizing->setMinimumSize(kMinimumWindowSize.width(), kMinimumWindowSize.height());
    p.windowSizing->setMaximumSize(kMaximumWindowSize.width(), kMaximumWindowSize.height());

    const PackageInfo info = co_await p.packageInfo->packageInfo();
    // A start at login passes the headless argument, so `whenReady` then leaves out showing and
    // focusing the window.
    p.startAtLogin->setup(info.appName, QCoreApplication::applicationFilePath(), {kHeadlessArgument});
    co_await p.startAtLogin->enable();

    co_await prepareWindow(headless, std::move(onFailure));

    // Settings that cannot be kept (a read-only folder, say) are no reason not to run: the
    // program starts with the defaults in memory, each holder keeps its changes for the session
    // only, and the reason is said once, here.
    AppStores& stores = appStores();
    try {
        const QString home = co_await p.appSupport->directory();
        p.stores->init(home);
        stores.queries = co_await p.stores->open(QString(kCachePrefix) + ".cache.queries", true);
        stores.infiniteQueries =
            co_await p.stores->open(QString(kCachePrefix) + ".cache.infinite_queries", true);
        stores.config = co_await p.stores->open(kSettingsStore, false);
    } catch (const std::exception& e) {
        // Clears the whole set, including stores opened before the failure: if the settings store
        // fails, the two query stores are dropped as well.
        stores = {};
        qCWarning(lcStartup).noquote()
            << QStringLiteral("%1 The settings start from the defaults; changes will not be kept.")
                   .arg(QString::fromUtf8(e.what()));
    }

    // Must follow the stores: `shortcutNotifier()` takes the settings store when it is first made,
    // and one made earlier would go without it.
    startRoot();
}

} // namespace pickora
