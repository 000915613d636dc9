#pragma once

#include <QObject>
#include <QPoint>
#include <QPointer>

class QWidget;

namespace pickora {

// Turns a horizontal mouse drag that starts on the watched widgets into a move of the window by
// the window system.
class WindowDragArea : public QObject {
    Q_OBJECT
  public:
    explicit WindowDragArea(QWidget* area);
    // Also watch a child of the area (a button on it, say): a drag that starts there moves the
    // window too, and the press no longer counts as a click.
    void watch(QWidget* widget);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QPointer<QWidget> pressedOn_;
    QPoint pressPos_; // global
    bool dragging_ = false;
};

} // namespace pickora
