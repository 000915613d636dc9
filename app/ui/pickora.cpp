#include "ui/pickora.h"

#include "gif/query_client.h"
#include "platform_services/platform_services.h"
#include "ui/close_window_action.h"
#include "ui/components/navigator.h"
#include "ui/components/resize_frame.h"
#include "ui/ignore_failure.h"
#include "ui/key_bindings.h"
#include "ui/log.h"
#include "ui/pages/root_page.h"
#include "ui/pages/settings_page.h"
#include "ui/platform.h"
#include "ui/shared_state.h"
#include "ui/shortcut_bindings.h"
#include "ui/shortcut_notifier.h"
#include "ui/window_event_subscription.h"
#include "ui/window_placement.h"
#include "ui/window_size.h"
#include "window_manager/window_manager.h"

#include <QApplication>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>
#include <QWindow>

#include <cmath>
#include <exception>

namespace pickora {

namespace {

// A drag of the window's edge is taken as over once the size has not changed for this long.
constexpr int kUserResizeQuietMs = 1500;

// On failure the size is remembered at the next change; there is nothing to tell the user.
QCoro::Task<> writeWindowSize(KeyValueStore* preferences, QSizeF size) {
    co_await ignoreFailure(preferences->put(QString::fromLatin1(kWindowSizeKey), encodeWindowSize(size)),
                           lcWindow(), "Recording the window size");
}

} // namespace

Pickora::Pickora(QWidget* parent) : QWidget(parent), theme_(Theme::dark(accentColor())) {
    setObjectName(QStringLiteral("pickora"));
    setAttribute(Qt::WA_TranslucentBackground);
    theme_.install(this);
    setFont(textFont(14));
    // The GIF queries' cache, for every screen beneath: a screen finds it among its ancestors'
    // children.
    queries_ = new QueryClient({}, this);

    navigator_ = new Navigator(new RootPage, &navigatorKey(), this);
    navigator_->setPageMaker(QStringLiteral("settings"), [] { return new SettingsPage; });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(kPanelMargin, kPanelMargin, kPanelMargin, kPanelMargin);
    layout->addWidget(navigator_);

    buildBindings();
    auto* resizeFrame = new ResizeFrame(this, kResizeZone, kPanelMargin);
    connect(resizeFrame, &ResizeFrame::resizeStarted, this,
            [this] { userResizing_.setRemainingTime(kUserResizeQuietMs); });
    new WindowEventSubscription(this, {.onWindowEvent = [this](const QString& name) {
                                    if (name == QLatin1String("hide")) {
                                        // Every showing starts on the main page: keys typed for a
                                        // search must never land on a settings page left open.
                                        navigator_->popToFirst();
                                    } else if (name == QLatin1String("show")) {
                                        // The desktop may have changed, or the window been dragged
                                        // partly off, since it was last seen.
                                        keepWindowOnScreen(); // started, not awaited
                                    }
                                }});
    watchWindowMetrics();

    // The in-window shortcuts follow the shortcut table; the system-wide ones are registered once.
    new ShortcutBindings(this);
    shortcutNotifier().initialize(this); // started, not awaited
    // A hot key another program held at the start may be free by now.
    new WindowEventSubscription(this, {.onWindowEvent = [](const QString& name) {
                                    if (name == QLatin1String("show")) shortcutNotifier().retryTakenHotKeys();
                                }});
}

Pickora::~Pickora() = default;

void Pickora::buildBindings() {
    // The navigator's bindings: Escape raises the request to close, the navigator's action answers.
    new CloseWindowAction(navigator_);
    auto* navigatorKeys = new KeyBindings(navigator_);
    QWidget* navigator = navigator_;
    navigatorKeys->bind(QKeyCombination(Qt::Key_Escape),
                        [navigator] { return CloseWindowAction::raise(navigator).has_value(); });

    // The root's own binding, always in force, catches Escape wherever else it ends up.
    auto* rootKeys = new KeyBindings(this);
    rootKeys->bind(QKeyCombination(Qt::Key_Escape), [] {
        CloseWindowAction::hideWindow();
        return true;
    });
}

void Pickora::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor fill = QColor::fromRgb(kPanelColor);
    fill.setAlphaF(0.5f);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(rect()).adjusted(kPanelMargin, kPanelMargin, -kPanelMargin, -kPanelMargin),
                      kPanelRadius, kPanelRadius);
}

bool Pickora::event(QEvent* event) {
    switch (event->type()) {
    case QEvent::ParentChange:
        watchWindowMetrics();
        break;
    case QEvent::Show:
        watchWindowMetrics();
        // With nothing focused, keys would miss the window's bindings: give them to the page.
        // The window's own focus widget counts even before the window is active.
        if (!isAncestorOf(window()->focusWidget()) && navigator_->currentPage()) {
            navigator_->currentPage()->setFocus(Qt::ActiveWindowFocusReason);
        }
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

void Pickora::watchWindowMetrics() {
    QWidget* top = window();
    if (top != watchedWindow_) {
        if (watchedWindow_) watchedWindow_->removeEventFilter(this);
        watchedWindow_ = top;
        top->installEventFilter(this);
    }
    QWindow* handle = top->windowHandle();
    if (handle != watchedHandle_) {
        if (watchedHandle_) disconnect(watchedHandle_, nullptr, this, nullptr);
        watchedHandle_ = handle;
        if (handle) {
            connect(handle, &QWindow::screenChanged, this, [this](QScreen* screen) {
                if (screen) {
                    connect(
                        screen, &QScreen::logicalDotsPerInchChanged, this, [this] { recordWindowSize(); },
                        Qt::UniqueConnection);
                }
                recordWindowSize();
            });
            if (QScreen* screen = handle->screen()) {
                connect(screen, &QScreen::logicalDotsPerInchChanged, this, [this] { recordWindowSize(); });
            }
        }
    }
}

bool Pickora::eventFilter(QObject* watched, QEvent* event) {
    if (watched == watchedWindow_) {
        switch (event->type()) {
        case QEvent::Resize:
            if (!userResizing_.hasExpired()) userResizing_.setRemainingTime(kUserResizeQuietMs);
            recordWindowSize();
            break;
        case QEvent::WinIdChange:
        case QEvent::Show:
            watchWindowMetrics();
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

QCoro::Task<bool> Pickora::sizeIsTheUsers() {
    // Read before the first suspension: the deadline is the state of this change.
    const bool draggedByTheUser = !userResizing_.hasExpired();
    const QPointer<Pickora> self(this);
    WindowManager* windowManager = platform().windowManager;
    // A maximised or full-screen size would make the next start's window fill the screen.
    if (co_await windowManager->isMaximized() || co_await windowManager->isFullScreen()) co_return false;
    co_return self && (draggedByTheUser || !compositorArrangesWindows());
}

QCoro::Task<> Pickora::recordWindowSize() {
    const QPointer<Pickora> self(this);
    StoreEngine* stores = platform().stores;
    WindowManager* windowManager = platform().windowManager;
    if (!stores || !windowManager) co_return;
    KeyValueStore* preferences = nullptr;
    QSizeF size;
    try {
        if (!co_await sizeIsTheUsers()) co_return;
        preferences = co_await stores->preferences();
        size = co_await windowManager->getSize();
    } catch (const std::exception&) {
        co_return; // nothing to compare with or write to; the next change tries again
    }
    if (!self || !preferences) co_return;
    const std::optional<QSizeF>& recorded = state_.windowSize;
    if (recorded && recorded->width() == size.width() && recorded->height() == size.height()) co_return;
    if (std::isfinite(size.width()) && std::isfinite(size.height())) writeWindowSize(preferences, size);
    state_.windowSize = size;
}

} // namespace pickora
