#pragma once

#include <QList>
#include <QObject>

class QWidget;

namespace pickora {

// Invisible strips and corners along the edges of a frameless window's content, from which the
// mouse resizes the window (a double click on the top or bottom edge maximises it vertically).
// They lie over everything else in `host`, so the edge always resizes.
class ResizeFrame : public QObject {
    Q_OBJECT
  public:
    // The zones lie along the edge of `host`'s rectangle shrunk by `inset` on every side: the
    // visible panel, not a transparent margin around it.
    ResizeFrame(QWidget* host, int zoneSize, int inset = 0);

  signals:
    // The mouse began resizing the window from an edge; the window system follows it from here.
    void resizeStarted();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void layoutZones();

    QWidget* host_;
    int zoneSize_;
    int inset_;
    QList<QWidget*> zones_;
};

} // namespace pickora
