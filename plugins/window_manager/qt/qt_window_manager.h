#pragma once

#include "window_manager/window_manager.h"

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QWidget>

#include <optional>
#include <vector>

namespace pickora::plugins {

// The window manager over the top-level window that holds the engine's view. The view is put into
// the host window after the plug-ins are registered, so the window is looked up at every request
// and the event filter follows the view when it moves into another window.
class QtWindowManager final : public QObject, public WindowManager {
  public:
    explicit QtWindowManager(QWidget* view);
    ~QtWindowManager() override;

    // The managed top-level window (null once the view is gone).
    QWidget* window();

    QCoro::Task<> ensureInitialized() override;
    QCoro::Task<> waitUntilReadyToShow() override;

    QCoro::Task<bool> isFullScreen() override;
    QCoro::Task<> setFullScreen(bool on) override;
    QCoro::Task<bool> isMaximized() override;
    QCoro::Task<> maximize(bool vertically) override;
    QCoro::Task<> unmaximize() override;
    QCoro::Task<bool> isMinimized() override;
    QCoro::Task<> restore() override;

    QCoro::Task<QSizeF> getSize() override;
    QCoro::Task<> setSize(QSizeF size) override;
    QCoro::Task<QRectF> getBounds() override;
    QCoro::Task<> setBounds(QRectF bounds) override;
    QCoro::Task<> setPosition(QPointF topLeft) override;
    QCoro::Task<> setMinimumSize(QSizeF size) override;
    QCoro::Task<> setMaximumSize(QSizeF size) override;

    QCoro::Task<> setBackgroundColor(QColor color) override;
    QCoro::Task<> setSkipTaskbar(bool skip) override;
    QCoro::Task<> setTitle(QString title) override;
    QCoro::Task<> setTitleBarStyle(TitleBarStyle style, bool windowButtonVisibility) override;
    QCoro::Task<> setAsFrameless() override;

    QCoro::Task<> show() override;
    QCoro::Task<> hide() override;
    QCoro::Task<> focus() override;
    QCoro::Task<bool> isVisible() override;
    QCoro::Task<bool> isFocused() override;

    QCoro::Task<> startDragging() override;
    QCoro::Task<> startResizing(ResizeEdge edge) override;

    void addListener(WindowListener* listener) override;
    void removeListener(WindowListener* listener) override;

    // Whether the window is asked to stay out of the task bar.
    bool skipsTaskbar() const { return skipTaskbar_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void track();
    void emitEvent(const char* name);
    void setFrameless(QWidget* window, bool on);
    // Runs a change that hides and re-shows the window without reporting those as window events.
    template <typename Change> void restyle(QWidget* window, Change change);
    void applySkipTaskbar(QWidget* window);
    void clearVerticalMaximize() { verticallyMaximized_ = false; }

    QPointer<QWidget> view_;
    QPointer<QWidget> tracked_;
    std::vector<WindowListener*> listeners_;
    bool skipTaskbar_ = false;
    int muted_ = 0;
    int ownGeometryChange_ = 0;
    std::optional<QColor> background_;
    // Vertical maximising is ours, not the window system's: remember what to go back to.
    bool verticallyMaximized_ = false;
    QRect beforeVerticalMaximize_;
    QRect verticalMaximizeGeometry_;
};

} // namespace pickora::plugins
