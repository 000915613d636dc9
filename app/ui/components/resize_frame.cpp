/*
 * Turns mouse drags along a window's edge into resizing by the window system. ResizeFrame puts
 * eight invisible zones on the host and, through an event filter, lays them out again when the
 * host is resized or gains a child. A zone waits until the pressed mouse has moved far enough,
 * emits the frame's resizeStarted and then asks the window manager to take over. A double click on
 * the top or bottom zone asks it to maximise instead.
 */
#include "ui/components/resize_frame.h"

#include "ui/components/accessibility.h"
#include "ui/ignore_failure.h"
#include "ui/log.h"
#include "ui/platform.h"
#include "window_manager/window_manager.h"

#include <QApplication>
#include <QEvent>
#include <QMouseEvent>
#include <QWidget>

namespace pickora {
namespace {

// On failure the window keeps its size.
QCoro::Task<> startResizing(ResizeEdge edge) {
    if (WindowManager* windowManager = platform().windowManager)
        co_await ignoreFailure(windowManager->startResizing(edge), lcWindow(), "Resizing the window");
}

QCoro::Task<> maximizeVertically() {
    if (WindowManager* windowManager = platform().windowManager)
        co_await ignoreFailure(windowManager->maximize(true), lcWindow(), "Maximising the window");
}

Qt::CursorShape cursorFor(ResizeEdge edge) {
    switch (edge) {
    case ResizeEdge::top:
    case ResizeEdge::bottom:
        return Qt::SizeVerCursor;
    case ResizeEdge::left:
    case ResizeEdge::right:
        return Qt::SizeHorCursor;
    case ResizeEdge::topLeft:
    case ResizeEdge::bottomRight:
        return Qt::SizeFDiagCursor;
    case ResizeEdge::topRight:
    case ResizeEdge::bottomLeft:
        return Qt::SizeBDiagCursor;
    }
    return Qt::ArrowCursor;
}

// An invisible strip or corner along the window's edge from which the mouse resizes the window.
class ResizeZone : public QWidget {
  public:
    ResizeZone(ResizeEdge edge, ResizeFrame* frame, QWidget* parent)
        : QWidget(parent), edge_(edge), frame_(frame) {
        setObjectName(QStringLiteral("resizeZone.") + resizeEdgeName(edge));
        setCursor(cursorFor(edge));
        setAttribute(Qt::WA_NoSystemBackground);
        // A grip to a screen reader, not a nameless gap: the keyboard resizes through the system.
        setAccessibleRole(this, QAccessible::Grip);
        setAccessibleName(ResizeFrame::tr("Resize"));
    }
    ResizeEdge edge() const { return edge_; }

  protected:
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
        pressPos_ = event->globalPosition().toPoint();
        pressed_ = true;
        event->accept();
    }
    void mouseMoveEvent(QMouseEvent* event) override {
        if (!pressed_ || !(event->buttons() & Qt::LeftButton)) return QWidget::mouseMoveEvent(event);
        // Horizontal and vertical travel are added up: with a drag distance of 10, a move by (6,
        // 3) makes 9 and is ignored, while (6, 4) makes 10 and starts the resizing. A slightly
        // unsteady click thus resizes nothing.
        if ((event->globalPosition().toPoint() - pressPos_).manhattanLength() <
            QApplication::startDragDistance()) {
            return;
        }
        // From here on the window system follows the mouse.
        pressed_ = false;
        emit frame_->resizeStarted();
        // The returned task is dropped on purpose: a QCoro task starts at the call and runs on
        // without being awaited, so the mouse handler returns at once.
        startResizing(edge_);
        event->accept();
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        pressed_ = false;
        event->accept();
    }
    void mouseDoubleClickEvent(QMouseEvent* event) override {
        // Qt sends this event in place of the second press. With pressed_ false, moving the mouse
        // before the button is released starts no resizing.
        pressed_ = false;
        if (event->button() == Qt::LeftButton && (edge_ == ResizeEdge::top || edge_ == ResizeEdge::bottom)) {
            maximizeVertically();
        }
        event->accept();
    }

  private:
    ResizeEdge edge_;
    ResizeFrame* frame_;
    QPoint pressPos_;
    bool pressed_ = false;
};

} // namespace

ResizeFrame::ResizeFrame(QWidget* host, int zoneSize, int inset)
    : QObject(host), host_(host), zoneSize_(zoneSize), inset_(inset) {
    for (const ResizeEdge edge :
         {ResizeEdge::topLeft, ResizeEdge::top, ResizeEdge::topRight, ResizeEdge::left, ResizeEdge::right,
          ResizeEdge::bottomLeft, ResizeEdge::bottom, ResizeEdge::bottomRight}) {
        zones_.append(new ResizeZone(edge, this, host));
    }
    // Installed after the zones are made, so that their own ChildAdded events do not each run a
    // layout; the one call below places them all.
    host->installEventFilter(this);
    layoutZones();
}

bool ResizeFrame::eventFilter(QObject* watched, QEvent* event) {
    // A new child is stacked above its siblings, the zones included, so they have to be raised
    // again.
    if (watched == host_ && (event->type() == QEvent::Resize || event->type() == QEvent::ChildAdded))
        layoutZones();
    return QObject::eventFilter(watched, event);
}

void ResizeFrame::layoutZones() {
    // w and h measure the host without its inset, and the rectangles below are relative to that
    // area. With a host 420 wide, an inset of 10 and zones of 6, w is 400: the top strip starts at
    // 6 and is 388 wide, and the right strip starts at 394. The final translation moves these to
    // 16 and 404.
    const int w = host_->width() - 2 * inset_, h = host_->height() - 2 * inset_, z = zoneSize_;
    for (QWidget* widget : zones_) {
        // The cast holds because the constructor fills zones_ with ResizeZone objects only.
        auto* zone = static_cast<ResizeZone*>(widget);
        QRect r;
        switch (zone->edge()) {
        case ResizeEdge::topLeft:
            r = QRect(0, 0, z, z);
            break;
        case ResizeEdge::top:
            r = QRect(z, 0, w - 2 * z, z);
            break;
        case ResizeEdge::topRight:
            r = QRect(w - z, 0, z, z);
            break;
        case ResizeEdge::left:
            r = QRect(0, z, z, h - 2 * z);
            break;
        case ResizeEdge::right:
            r = QRect(w - z, z, z, h - 2 * z);
            break;
        case ResizeEdge::bottomLeft:
            r = QRect(0, h - z, z, z);
            break;
        case ResizeEdge::bottom:
            r = QRect(z, h - z, w - 2 * z, z);
            break;
        case ResizeEdge::bottomRight:
            r = QRect(w - z, h - z, z, z);
            break;
        }
        zone->setGeometry(r.translated(inset_, inset_));
        // Over everything else, so that the edge always resizes.
        zone->raise();
    }
}

} // namespace pickora
