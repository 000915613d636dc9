/*
 * Watches left-button presses through an event filter and, once a held press has travelled far
 * enough sideways, asks the window manager to move the window. The press records its widget and
 * global position, moves are measured against that record, and the release clears it.
 */
#include "ui/components/window_drag_area.h"

#include "ui/ignore_failure.h"
#include "ui/log.h"
#include "ui/platform.h"
#include "window_manager/window_manager.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

#include <cstdlib>

namespace pickora {

namespace {

// Without a window manager this does nothing. A failed request ends as a log line, so the caller
// can drop the task.
QCoro::Task<> startDragging() {
    WindowManager* windowManager = platform().windowManager;
    if (!windowManager) co_return;
    // The window stays where it is.
    co_await ignoreFailure(windowManager->startDragging(), lcWindow(), "Moving the window");
}

} // namespace

WindowDragArea::WindowDragArea(QWidget* area) : QObject(area) {
    watch(area);
}

void WindowDragArea::watch(QWidget* widget) {
    widget->installEventFilter(this);
}

bool WindowDragArea::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton) {
            pressedOn_ = qobject_cast<QWidget*>(watched);
            pressPos_ = mouse->globalPosition().toPoint();
            dragging_ = false;
        }
        break;
    }
    case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (dragging_ || !pressedOn_ || watched != pressedOn_ || !(mouse->buttons() & Qt::LeftButton)) break;
        // Only a horizontal movement beyond the usual threshold makes a drag.
        if (std::abs(mouse->globalPosition().toPoint().x() - pressPos_.x()) <
            QApplication::startDragDistance()) {
            // With a threshold of 10, a press at x = 100 becomes a drag at 110 or 90, not at 109.
            break;
        }
        dragging_ = true;
        // A button that is no longer down emits no click when the mouse is let go.
        if (auto* button = qobject_cast<QAbstractButton*>(pressedOn_.data())) button->setDown(false);
        startDragging();
        return true;
    }
    case QEvent::MouseButtonRelease:
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            // Read before the state is cleared. Only the release that ends a drag is swallowed; a
            // plain one must reach the widget to make its click.
            const bool wasDragging = dragging_ && watched == pressedOn_;
            pressedOn_ = nullptr;
            dragging_ = false;
            if (wasDragging) return true;
        }
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace pickora
