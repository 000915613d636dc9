#pragma once

#include <QColor>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <qcoro/qcorotask.h>

namespace pickora {

inline constexpr char kWindowManagerService[] = "window_manager";

// Receives the window's events by name: "show", "hide", "focus", "blur", "resize", "resized",
// "move", "moved", "minimize", "restore", "maximize", "unmaximize", "close".
class WindowListener {
  public:
    virtual ~WindowListener() = default;
    virtual void onWindowEvent(const QString& name) = 0;
};

enum class TitleBarStyle { normal, hidden };

// Edges and corners from which the mouse can resize the window.
enum class ResizeEdge { top, bottom, left, right, topLeft, topRight, bottomLeft, bottomRight };

// The edge's name as written in code ("topLeft"), for object names and logs.
inline QString resizeEdgeName(ResizeEdge edge) {
    switch (edge) {
    case ResizeEdge::top:
        return QStringLiteral("top");
    case ResizeEdge::bottom:
        return QStringLiteral("bottom");
    case ResizeEdge::left:
        return QStringLiteral("left");
    case ResizeEdge::right:
        return QStringLiteral("right");
    case ResizeEdge::topLeft:
        return QStringLiteral("topLeft");
    case ResizeEdge::topRight:
        return QStringLiteral("topRight");
    case ResizeEdge::bottomLeft:
        return QStringLiteral("bottomLeft");
    case ResizeEdge::bottomRight:
        return QStringLiteral("bottomRight");
    }
    return {};
}

// The program's top-level window. Geometry is in logical pixels; the implementation converts with
// the pixel ratio of the window's display. Every request completes on the UI thread.
class WindowManager {
  public:
    virtual ~WindowManager() = default;

    virtual QCoro::Task<> ensureInitialized() = 0;
    // Announces that the window is being made ready for showing; completes when it may be shown.
    virtual QCoro::Task<> waitUntilReadyToShow() = 0;

    virtual QCoro::Task<bool> isFullScreen() = 0;
    virtual QCoro::Task<> setFullScreen(bool on) = 0;
    virtual QCoro::Task<bool> isMaximized() = 0;
    virtual QCoro::Task<> maximize(bool vertically) = 0;
    virtual QCoro::Task<> unmaximize() = 0;
    virtual QCoro::Task<bool> isMinimized() = 0;
    virtual QCoro::Task<> restore() = 0;

    virtual QCoro::Task<QSizeF> getSize() = 0;
    virtual QCoro::Task<> setSize(QSizeF size) = 0; // keeps the position
    virtual QCoro::Task<QRectF> getBounds() = 0;
    virtual QCoro::Task<> setBounds(QRectF bounds) = 0;
    virtual QCoro::Task<> setPosition(QPointF topLeft) = 0;
    virtual QCoro::Task<> setMinimumSize(QSizeF size) = 0;
    virtual QCoro::Task<> setMaximumSize(QSizeF size) = 0;

    virtual QCoro::Task<> setBackgroundColor(QColor color) = 0;
    virtual QCoro::Task<> setSkipTaskbar(bool skip) = 0;
    virtual QCoro::Task<> setTitle(QString title) = 0;
    virtual QCoro::Task<> setTitleBarStyle(TitleBarStyle style, bool windowButtonVisibility) = 0;
    virtual QCoro::Task<> setAsFrameless() = 0;

    virtual QCoro::Task<> show() = 0; // restores a minimised window and activates it
    virtual QCoro::Task<> hide() = 0;
    virtual QCoro::Task<> focus() = 0;
    virtual QCoro::Task<bool> isVisible() = 0;
    virtual QCoro::Task<bool> isFocused() = 0;

    // Hands the current mouse drag to the window system (ignored in full-screen mode).
    virtual QCoro::Task<> startDragging() = 0;
    virtual QCoro::Task<> startResizing(ResizeEdge edge) = 0;

    virtual void addListener(WindowListener* listener) = 0;
    virtual void removeListener(WindowListener* listener) = 0;
};

} // namespace pickora
