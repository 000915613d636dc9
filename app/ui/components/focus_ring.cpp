#include "ui/components/focus_ring.h"

#include "ui/theme.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QPainter>
#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <algorithm>
#include <cmath>

Q_DECLARE_METATYPE(pickora::FocusRingShape)

namespace pickora {

namespace {

constexpr char kShapeProperty[] = "pickoraFocusRing";
constexpr char kOverlayName[] = "focusRing";

// How far the ring reaches out of the shape, with a pixel for antialiasing.
int ringReach() {
    return int(std::ceil(kFocusRingGap + kFocusRingWidth)) + 1;
}

// The ring of the focused control, drawn on a transparent child of its window that lies above
// everything else there and lets the mouse through.
class FocusRingOverlay : public QWidget {
  public:
    explicit FocusRingOverlay(QWidget* window) : QWidget(window) {
        setObjectName(QLatin1String(kOverlayName));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
        hide();
    }

    // Places the ring around the control's shape, or hides it when the control is not shown.
    void place(QWidget* control, const FocusRingShape& shape) {
        if (!control->isVisible()) {
            hide();
            return;
        }
        QWidget* window = parentWidget();
        const QPointF origin = control->mapTo(window, QPoint(0, 0));
        const QRectF outline = QRectF(control->rect()).marginsRemoved(shape.inset).translated(origin);
        const int reach = ringReach();
        const QRect bounds = outline.toAlignedRect().adjusted(-reach, -reach, reach, reach);
        // A control inside a scroll area shows only as much ring as the view shows of it.
        QRect clip = bounds;
        for (QWidget* w = control->parentWidget(); w && w != window; w = w->parentWidget()) {
            const auto* area = qobject_cast<const QAbstractScrollArea*>(w->parentWidget());
            if (area && area->viewport() == w) clip &= QRect(w->mapTo(window, QPoint(0, 0)), w->size());
        }
        setGeometry(bounds);
        shape_ = outline.translated(-bounds.topLeft());
        radius_ = shape.radius;
        clip_ = clip.translated(-bounds.topLeft());
        color_ = Theme::forWidget(control).primary;
        raise();
        show();
        update();
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        if (clip_.isEmpty()) return;
        QPainter painter(this);
        painter.setClipRect(clip_);
        paintFocusRing(painter, shape_, radius_, color_);
    }

  private:
    QRectF shape_;
    qreal radius_ = -1;
    QRect clip_;
    QColor color_;
};

// Follows the keyboard focus across the program: a control that shows the ring gets it in its
// window, and the ring moves with it (a scroll, a transition, a resize) until the focus leaves.
class FocusRingFollower : public QObject {
  public:
    explicit FocusRingFollower(QObject* parent) : QObject(parent) {
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { follow(now); });
    }

    static FocusRingFollower& instance() {
        static QPointer<FocusRingFollower> follower;
        if (!follower) follower = new FocusRingFollower(qApp);
        return *follower;
    }

    void follow(QWidget* now) {
        unwatch();
        if (overlay_) overlay_->hide();
        control_ = ringed(now);
        if (!control_ || control_->isWindow()) return;
        QWidget* window = control_->window();
        overlay_ = nullptr;
        for (QWidget* child :
             window->findChildren<QWidget*>(QLatin1String(kOverlayName), Qt::FindDirectChildrenOnly))
            if (auto* overlay = dynamic_cast<FocusRingOverlay*>(child)) overlay_ = overlay;
        if (!overlay_) overlay_ = new FocusRingOverlay(window);
        for (QWidget* w = control_; w && w != window; w = w->parentWidget()) {
            w->installEventFilter(this);
            watched_.append(w);
        }
        place();
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::EnabledChange:
            place();
            break;
        case QEvent::ParentChange:
            // Another window, or another way to it: start over.
            follow(QApplication::focusWidget());
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }

  private:
    // The control whose ring shows for the focus widget: itself, or the editable drop-down whose
    // field has the focus.
    static QWidget* ringed(QWidget* focus) {
        if (!focus) return nullptr;
        if (focus->property(kShapeProperty).isValid()) return focus;
        QWidget* parent = focus->parentWidget();
        if (qobject_cast<QComboBox*>(parent) && parent->property(kShapeProperty).isValid()) return parent;
        return nullptr;
    }

    void place() {
        if (!overlay_) return;
        const bool focused =
            control_ && (control_->hasFocus() || control_->isAncestorOf(QApplication::focusWidget()));
        if (!focused) {
            overlay_->hide();
            return;
        }
        overlay_->place(control_, control_->property(kShapeProperty).value<FocusRingShape>());
    }

    void unwatch() {
        for (const QPointer<QWidget>& w : std::as_const(watched_))
            if (w) w->removeEventFilter(this);
        watched_.clear();
    }

    QPointer<QWidget> control_;
    QPointer<FocusRingOverlay> overlay_;
    QList<QPointer<QWidget>> watched_;
};

} // namespace

void paintFocusRing(QPainter& painter, const QRectF& shape, qreal radius, const QColor& color) {
    const qreal grow = kFocusRingGap + kFocusRingWidth / 2;
    const QRectF ring = shape.adjusted(-grow, -grow, grow, grow);
    const qreal r = radius < 0 ? std::min(ring.width(), ring.height()) / 2 : radius + grow;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(color, kFocusRingWidth));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(ring, r, r);
    painter.restore();
}

void showFocusRing(QWidget* control, FocusRingShape shape) {
    control->setProperty(kShapeProperty, QVariant::fromValue(shape));
    FocusRingFollower& follower = FocusRingFollower::instance();
    if (control->hasFocus()) follower.follow(control);
}

} // namespace pickora
