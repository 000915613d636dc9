#include "window_manager/qt/qt_window_manager.h"

#include "common/log.h"
#include "common/qt/window_limits.h"
#include "window_manager/task_bar_hint.h"
#include "window_manager/window_activation.h"

#include <QEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <QWindowStateChangeEvent>

#include <algorithm>
#include <cmath>
#include <exception>

namespace pickora::plugins {

namespace {

// QWidget::destroy() is protected; a native window can only take an alpha channel when it is
// created, so a window that already has one must be recreated.
struct WidgetAccess : QWidget {
    using QWidget::destroy;
};

void recreateNativeWindow(QWidget* window) {
    void (QWidget::*destroyNative)(bool, bool) = &WidgetAccess::destroy;
    (window->*destroyNative)(true, true);
}

bool finite(QPointF p) {
    return std::isfinite(p.x()) && std::isfinite(p.y());
}

Qt::Edges toEdges(ResizeEdge edge) {
    switch (edge) {
    case ResizeEdge::top:
        return Qt::TopEdge;
    case ResizeEdge::bottom:
        return Qt::BottomEdge;
    case ResizeEdge::left:
        return Qt::LeftEdge;
    case ResizeEdge::right:
        return Qt::RightEdge;
    case ResizeEdge::topLeft:
        return Qt::TopEdge | Qt::LeftEdge;
    case ResizeEdge::topRight:
        return Qt::TopEdge | Qt::RightEdge;
    case ResizeEdge::bottomLeft:
        return Qt::BottomEdge | Qt::LeftEdge;
    case ResizeEdge::bottomRight:
        return Qt::BottomEdge | Qt::RightEdge;
    }
    return {};
}

} // namespace

QtWindowManager::QtWindowManager(QWidget* view) : view_(view) {
    if (view_) view_->installEventFilter(this); // to follow the view into the host window
    track();
}

QtWindowManager::~QtWindowManager() {
    if (tracked_) tracked_->removeEventFilter(this);
    if (view_) view_->removeEventFilter(this);
}

QWidget* QtWindowManager::window() {
    track();
    return tracked_;
}

void QtWindowManager::track() {
    QWidget* current = view_ ? view_->window() : nullptr;
    if (current == tracked_) return;
    if (tracked_ && tracked_ != view_) tracked_->removeEventFilter(this);
    tracked_ = current;
    if (current && current != view_) current->installEventFilter(this);
    setActivationWindow(current);
}

bool QtWindowManager::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::ParentChange) {
        track();
        return false;
    }
    if (watched != tracked_) return false;
    QWidget* w = tracked_;
    switch (event->type()) {
    case QEvent::Show:
        // Spontaneous show and hide events come with minimising and restoring, reported as such.
        if (!event->spontaneous() && muted_ == 0) emitEvent("show");
        if (skipTaskbar_) QTimer::singleShot(0, this, [this] { applySkipTaskbar(tracked_); });
        useActivationToken();
        break;
    case QEvent::Hide:
        if (!event->spontaneous() && muted_ == 0) emitEvent("hide");
        break;
    case QEvent::WindowActivate:
        emitEvent("focus");
        break;
    case QEvent::WindowDeactivate:
        emitEvent("blur");
        break;
    case QEvent::Resize:
        if (verticallyMaximized_ && ownGeometryChange_ == 0 && w->geometry() != verticalMaximizeGeometry_)
            clearVerticalMaximize();
        emitEvent("resize");
        emitEvent("resized");
        break;
    case QEvent::Move:
        emitEvent("move");
        emitEvent("moved");
        break;
    case QEvent::WindowStateChange: {
        const Qt::WindowStates before = static_cast<QWindowStateChangeEvent*>(event)->oldState();
        const Qt::WindowStates now = w->windowState();
        const auto gained = [&](Qt::WindowState s) { return !before.testFlag(s) && now.testFlag(s); };
        const auto lost = [&](Qt::WindowState s) { return before.testFlag(s) && !now.testFlag(s); };
        if (gained(Qt::WindowMinimized)) emitEvent("minimize");
        if (lost(Qt::WindowMinimized)) emitEvent("restore");
        if (gained(Qt::WindowMaximized)) emitEvent("maximize");
        if (lost(Qt::WindowMaximized)) emitEvent("unmaximize");
        if (gained(Qt::WindowFullScreen)) emitEvent("enter-full-screen");
        if (lost(Qt::WindowFullScreen)) emitEvent("leave-full-screen");
        break;
    }
    case QEvent::Close:
        emitEvent("close");
        break;
    case QEvent::Paint:
        // Our background goes under whatever the window paints itself; a palette would leak into
        // every widget of the window.
        if (background_) {
            QPainter painter(w);
            painter.setCompositionMode(QPainter::CompositionMode_Source);
            painter.fillRect(static_cast<QPaintEvent*>(event)->rect(), *background_);
        }
        break;
    default:
        break;
    }
    return false;
}

void QtWindowManager::emitEvent(const char* name) {
    const QString event = QString::fromLatin1(name);
    // A listener may add or remove listeners; one removed meanwhile hears nothing more, one added
    // hears the next event.
    const std::vector<WindowListener*> snapshot = listeners_;
    for (WindowListener* listener : snapshot) {
        if (std::find(listeners_.begin(), listeners_.end(), listener) == listeners_.end()) continue;
        try {
            listener->onWindowEvent(event);
        } catch (const std::exception& error) {
            qCWarning(lcWindowManager) << "A window listener failed on" << name << ":" << error.what();
        } catch (...) {
            qCWarning(lcWindowManager) << "A window listener failed on" << name;
        }
    }
}

void QtWindowManager::addListener(WindowListener* listener) {
    if (!listener || std::find(listeners_.begin(), listeners_.end(), listener) != listeners_.end()) return;
    listeners_.push_back(listener);
}

void QtWindowManager::removeListener(WindowListener* listener) {
    listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), listener), listeners_.end());
}

template <typename Change> void QtWindowManager::restyle(QWidget* w, Change change) {
    const bool wasVisible = w->isVisible();
    const bool wasActive = w->isActiveWindow();
    const QRect geometry = w->geometry();
    ++muted_;
    change();
    if (wasVisible) {
        w->setGeometry(geometry);
        w->show();
        if (wasActive) w->activateWindow();
    }
    --muted_;
}

void QtWindowManager::setFrameless(QWidget* w, bool on) {
    if (w->windowFlags().testFlag(Qt::FramelessWindowHint) == on) return;
    restyle(w, [w, on] { w->setWindowFlag(Qt::FramelessWindowHint, on); });
}

void QtWindowManager::applySkipTaskbar(QWidget* w) {
    if (w && w->isVisible() && w->windowHandle()) setSkipTaskbarHint(w, skipTaskbar_);
}

QCoro::Task<> QtWindowManager::ensureInitialized() {
    track();
    co_return;
}

QCoro::Task<> QtWindowManager::waitUntilReadyToShow() {
    track(); // nothing to wait for: the window can be shown as soon as it exists
    co_return;
}

QCoro::Task<bool> QtWindowManager::isFullScreen() {
    QWidget* w = window();
    co_return w && w->isFullScreen();
}

QCoro::Task<> QtWindowManager::setFullScreen(bool on) {
    if (QWidget* w = window()) w->setWindowState(w->windowState().setFlag(Qt::WindowFullScreen, on));
    co_return;
}

QCoro::Task<bool> QtWindowManager::isMaximized() {
    QWidget* w = window();
    co_return w && (w->isMaximized() || verticallyMaximized_);
}

QCoro::Task<> QtWindowManager::maximize(bool vertically) {
    QWidget* w = window();
    if (!w) co_return;
    if (!vertically) {
        w->setWindowState(w->windowState() | Qt::WindowMaximized);
        co_return;
    }
    QScreen* screen = w->screen();
    if (!screen) co_return;
    // The full height of the work area, frame included; x and width stay.
    const QRect area = screen->availableGeometry();
    const QRect geometry = w->geometry();
    const QRect frame = w->frameGeometry();
    const int frameTop = geometry.top() - frame.top();
    const int frameBottom = frame.bottom() - geometry.bottom();
    if (!verticallyMaximized_) beforeVerticalMaximize_ = geometry;
    ++ownGeometryChange_;
    w->setGeometry(geometry.x(), area.top() + frameTop, geometry.width(),
                   area.height() - frameTop - frameBottom);
    --ownGeometryChange_;
    verticalMaximizeGeometry_ = w->geometry();
    if (!verticallyMaximized_) {
        verticallyMaximized_ = true;
        emitEvent("maximize");
    }
}

QCoro::Task<> QtWindowManager::unmaximize() {
    QWidget* w = window();
    if (!w) co_return;
    if (verticallyMaximized_) {
        ++ownGeometryChange_;
        w->setGeometry(beforeVerticalMaximize_);
        --ownGeometryChange_;
        verticallyMaximized_ = false;
        emitEvent("unmaximize");
    }
    if (w->isMaximized()) w->setWindowState(w->windowState() & ~Qt::WindowMaximized);
}

QCoro::Task<bool> QtWindowManager::isMinimized() {
    QWidget* w = window();
    co_return w && w->isMinimized();
}

QCoro::Task<> QtWindowManager::restore() {
    QWidget* w = window();
    if (w && w->isMinimized()) w->setWindowState(w->windowState() & ~Qt::WindowMinimized);
    co_return;
}

QCoro::Task<QSizeF> QtWindowManager::getSize() {
    QWidget* w = window();
    co_return w ? QSizeF(w->size()) : QSizeF();
}

QCoro::Task<> QtWindowManager::setSize(QSizeF size) {
    int width = 0, height = 0;
    QWidget* w = window();
    if (w && toWidgetSize(size, width, height)) w->resize(width, height); // the position stays
    co_return;
}

// Bounds are the window's own area, without a system frame (the program's window has none).
QCoro::Task<QRectF> QtWindowManager::getBounds() {
    QWidget* w = window();
    co_return w ? QRectF(w->geometry()) : QRectF();
}

QCoro::Task<> QtWindowManager::setBounds(QRectF bounds) {
    int width = 0, height = 0;
    QWidget* w = window();
    if (w && finite(bounds.topLeft()) && toWidgetSize(bounds.size(), width, height))
        w->setGeometry(QRect(bounds.topLeft().toPoint(), QSize(width, height)));
    co_return;
}

QCoro::Task<> QtWindowManager::setPosition(QPointF topLeft) {
    QWidget* w = window();
    if (w && finite(topLeft)) w->setGeometry(QRect(topLeft.toPoint(), w->size()));
    co_return;
}

QCoro::Task<> QtWindowManager::setMinimumSize(QSizeF size) {
    applyMinimumSize(window(), size);
    co_return;
}

QCoro::Task<> QtWindowManager::setMaximumSize(QSizeF size) {
    applyMaximumSize(window(), size);
    co_return;
}

QCoro::Task<> QtWindowManager::setBackgroundColor(QColor color) {
    QWidget* w = window();
    if (!w || !color.isValid()) co_return;
    const bool translucent = color.alpha() < 255;
    if (translucent != w->testAttribute(Qt::WA_TranslucentBackground)) {
        const auto apply = [w, translucent] {
            w->setAttribute(Qt::WA_TranslucentBackground, translucent);
            w->setAttribute(Qt::WA_NoSystemBackground, translucent);
        };
        if (w->testAttribute(Qt::WA_WState_Created)) {
            restyle(w, [w, apply] {
                w->hide();
                apply();
                recreateNativeWindow(w);
            });
        } else {
            apply();
        }
    }
    w->setAutoFillBackground(false);
    background_ = color;
    w->update();
}

QCoro::Task<> QtWindowManager::setSkipTaskbar(bool skip) {
    const bool changed = skip != skipTaskbar_;
    skipTaskbar_ = skip;
    if (changed) applySkipTaskbar(window());
    co_return;
}

QCoro::Task<> QtWindowManager::setTitle(QString title) {
    // Qt reads "[*]" as the modified-state marker; doubled it stands for itself.
    if (QWidget* w = window())
        w->setWindowTitle(title.replace(QStringLiteral("[*]"), QStringLiteral("[*][*]")));
    co_return;
}

QCoro::Task<> QtWindowManager::setTitleBarStyle(TitleBarStyle style, bool /*windowButtonVisibility*/) {
    // The window draws its own title bar and buttons; a hidden system title bar means no frame.
    if (QWidget* w = window()) setFrameless(w, style == TitleBarStyle::hidden);
    co_return;
}

QCoro::Task<> QtWindowManager::setAsFrameless() {
    if (QWidget* w = window()) setFrameless(w, true);
    co_return;
}

QCoro::Task<> QtWindowManager::show() {
    QWidget* w = window();
    if (!w) co_return;
    if (w->isMinimized()) w->setWindowState(w->windowState() & ~Qt::WindowMinimized);
    w->show();
    w->raise();
    w->activateWindow();
}

QCoro::Task<> QtWindowManager::hide() {
    if (QWidget* w = window()) w->hide();
    co_return;
}

QCoro::Task<> QtWindowManager::focus() {
    QWidget* w = window();
    if (!w) co_return;
    if (w->isMinimized()) w->setWindowState(w->windowState() & ~Qt::WindowMinimized);
    w->raise();
    w->activateWindow();
}

QCoro::Task<bool> QtWindowManager::isVisible() {
    QWidget* w = window();
    co_return w && w->isVisible();
}

QCoro::Task<bool> QtWindowManager::isFocused() {
    QWidget* w = window();
    co_return w && w->isActiveWindow();
}

QCoro::Task<> QtWindowManager::startDragging() {
    QWidget* w = window();
    if (w && !w->isFullScreen() && w->windowHandle()) w->windowHandle()->startSystemMove();
    co_return;
}

QCoro::Task<> QtWindowManager::startResizing(ResizeEdge edge) {
    QWidget* w = window();
    if (w && !w->isFullScreen() && w->windowHandle()) w->windowHandle()->startSystemResize(toEdges(edge));
    co_return;
}

} // namespace pickora::plugins
