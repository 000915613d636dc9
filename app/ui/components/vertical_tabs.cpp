/*
 * Lays out a column of tab buttons, with a settings button at its foot, beside a panel that holds
 * the chosen tab's content. The chosen index lives in the shared tabsIndex() state: a click sets
 * it, and its change signal leads to VerticalTabs::select, so a change from elsewhere takes the
 * same path. select marks the buttons, calls the tab's content maker and hands the result to
 * TabContentPanel::showContent. The panel slides the old and new content, and finishTransition
 * completes a running slide before the next change or resize.
 */
#include "ui/components/vertical_tabs.h"

#include "ui/components/accessibility.h"
#include "ui/components/focus_ring.h"
#include "ui/components/hit_test.h"
#include "ui/components/navigator.h"
#include "ui/components/window_drag_area.h"
#include "ui/shared_state.h"
#include "ui/theme.h"
#include "ui/window_event_subscription.h"

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace pickora {

namespace {

// The raised disc of the settings button within its square, with room for its shadow below.
constexpr QMarginsF kDiscInset(1, 1, 1, 2);

// A rectangle with its own radius at each corner.
QPainterPath roundedRect(const QRectF& r, qreal topLeft, qreal topRight, qreal bottomRight,
                         qreal bottomLeft) {
    // The path runs clockwise from the top edge. Qt counts angles counterclockwise from three
    // o'clock, hence the sweeps of -90. With a right edge at 100 and a radius of 8, the top line
    // stops at 92 and the arc's square spans 84 to 100. With a radius of 0 the line reaches the
    // corner itself and the empty arc adds nothing, which leaves the corner square.
    QPainterPath path;
    path.moveTo(r.left() + topLeft, r.top());
    path.lineTo(r.right() - topRight, r.top());
    path.arcTo(QRectF(r.right() - 2 * topRight, r.top(), 2 * topRight, 2 * topRight), 90, -90);
    path.lineTo(r.right(), r.bottom() - bottomRight);
    path.arcTo(
        QRectF(r.right() - 2 * bottomRight, r.bottom() - 2 * bottomRight, 2 * bottomRight, 2 * bottomRight),
        0, -90);
    path.lineTo(r.left() + bottomLeft, r.bottom());
    path.arcTo(QRectF(r.left(), r.bottom() - 2 * bottomLeft, 2 * bottomLeft, 2 * bottomLeft), 270, -90);
    path.lineTo(r.left(), r.top() + topLeft);
    path.arcTo(QRectF(r.left(), r.top(), 2 * topLeft, 2 * topLeft), 180, -90);
    path.closeSubpath();
    return path;
}

// The card colour at half opacity: the content area and the selected strip button share it.
QColor contentBackground(const Theme& theme) {
    QColor color = theme.card;
    color.setAlphaF(0.5f);
    return color;
}

// Later, not now: the change of tab may come from code of the content that leaves.
void discard(QWidget* content) {
    if (!content) return;
    WindowEventSubscription::endAllIn(content);
    content->hide();
    content->deleteLater();
}

} // namespace

StripButton::StripButton(TabButtonFace face, QWidget* parent)
    : QAbstractButton(parent), face_(std::move(face)) {
    setToolTip(face_.tooltip);
    setAccessibleName(face_.tooltip);
    setAccessibleRole(this, QAccessible::PageTab);
    // setSelected reports changes only, so the starting state is reported here.
    setAccessibleSelected(this, false);
    setCheckable(false);
    setFocusPolicy(Qt::TabFocus);
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
    setFixedSize(kSide, kSide);
    showFocusRing(this, {{}, TabContentPanel::kRadius});
}

void StripButton::setSelected(bool selected) {
    if (selected == selected_) return;
    selected_ = selected;
    setAccessibleSelected(this, selected);
    update();
}

void StripButton::paintEvent(QPaintEvent*) {
    const Theme theme = Theme::forWidget(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box(rect());
    constexpr qreal kRadius = TabContentPanel::kRadius;
    // Selection is tested first, so a selected button shows no hover or press overlay.
    if (selected_) {
        // Round on the left, square on the right: it joins the content area beside it.
        p.fillPath(roundedRect(box, kRadius, 0, 0, kRadius), contentBackground(theme));
    } else if (underMouse() || isDown()) {
        QColor overlay = theme.onSurface;
        overlay.setAlphaF(isDown() ? 0.12f : 0.08f);
        p.fillPath(roundedRect(box, kRadius, kRadius, kRadius, kRadius), overlay);
    }
    const QColor ink = selected_ ? theme.primary : theme.onSurfaceVariant;
    if (face_.icon) {
        // The 24-unit box is centred by moving it to the centre less half its side: around (20,
        // 20) it spans 8 to 32 both ways.
        paintIcon(p, *face_.icon, QRectF(0, 0, 24, 24).translated(box.center() - QPointF(12, 12)), ink);
    } else {
        p.setPen(ink);
        p.setFont(textFont(15, selected_ ? QFont::Bold : QFont::Normal));
        p.drawText(box, Qt::AlignCenter, face_.text);
    }
}

SettingsButton::SettingsButton(QWidget* parent) : QAbstractButton(parent) {
    setObjectName(QStringLiteral("settingsButton"));
    setToolTip(tr("Settings"));
    setAccessibleName(tr("Settings"));
    setFocusPolicy(Qt::TabFocus);
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
    setFixedSize(kSide, kSide);
    showFocusRing(this, {kDiscInset, -1});
}

bool SettingsButton::hitButton(const QPoint& pos) const {
    // The disc tested spans the whole square, slightly more than the painted one, which kDiscInset
    // shrinks.
    return onInscribedDisc(rect(), pos);
}

void SettingsButton::paintEvent(QPaintEvent*) {
    const Theme theme = Theme::forWidget(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    // Raised: a soft shadow under the disc, smaller while pressed.
    const QRectF disc = QRectF(rect()).marginsRemoved(kDiscInset).translated(0, isDown() ? 0.5 : 0);
    // While pressed, the disc sits half a pixel lower and casts no shadow, so that it seems pushed
    // in.
    if (!isDown()) {
        p.setBrush(QColor(0, 0, 0, 90));
        p.drawEllipse(disc.translated(0, 1.2));
    }
    // The press is tested before the hover, since a pressed button is usually under the mouse too.
    // 115 means 15 percent brighter than the card colour.
    QColor fill = theme.card.lighter(isDown() ? 115 : underMouse() ? 140 : 130);
    p.setBrush(fill);
    p.drawEllipse(disc);
    paintIcon(p, Icon::gear, disc.adjusted(4, 4, -4, -4), theme.primary);
}

TabContentPanel::TabContentPanel(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("tabContent"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

TabContentPanel::~TabContentPanel() {
    // Stopped while the panel is still whole: the base class destructor deletes the children,
    // which include the group and the widgets it moves.
    if (transition_) transition_->stop();
}

void TabContentPanel::showContent(QWidget* content, bool squareTopLeft, bool animate) {
    // A slide still running is completed first. When tabs change quickly from A to B to C, A is
    // discarded and B put in its final place before B starts to leave, so no more than one old
    // content is on its way out.
    finishTransition();
    if (squareTopLeft != squareTopLeft_) {
        squareTopLeft_ = squareTopLeft;
        update();
    }
    QWidget* old = current_;
    current_ = content;
    if (content) {
        content->setParent(this);
        content->setGeometry(rect());
        content->show();
    }
    if (!old) return;
    // Without new content, or while the panel is not visible, there is nothing to slide, and the
    // old content goes at once.
    if (!animate || !content || !isVisible()) {
        discard(old);
        return;
    }

    // The old content can no longer be used while it leaves, nor hear the window.
    WindowEventSubscription::endAllIn(old);
    old->setAttribute(Qt::WA_TransparentForMouseEvents);
    if (old->isAncestorOf(QApplication::focusWidget())) old->clearFocus();
    // The panel still has to dispose of the old content: finishTransition does so from this list
    // when the slide ends or is cut short.
    leaving_.append(old);

    auto* group = new QParallelAnimationGroup(this);
    // Both contents travel the panel's full height. In a panel 300 high the new one comes down
    // from y -300 to 0 while the old one goes up from 0 to -300.
    const QPoint above(0, -height());
    const auto slide = [&](QWidget* widget, QPoint from, QPoint to, qreal fromOpacity, qreal toOpacity) {
        // The widget owns its effect, so the effect goes with the old content, or when
        // finishTransition clears it from the new one.
        auto* effect = new QGraphicsOpacityEffect(widget);
        effect->setOpacity(fromOpacity);
        widget->setGraphicsEffect(effect);
        auto* move = new QPropertyAnimation(widget, "pos", group);
        move->setDuration(kTransitionMs);
        move->setStartValue(from);
        move->setEndValue(to);
        move->setEasingCurve(QEasingCurve::OutCubic);
        auto* fade = new QPropertyAnimation(effect, "opacity", group);
        fade->setDuration(kTransitionMs);
        fade->setStartValue(fromOpacity);
        fade->setEndValue(toOpacity);
        fade->setEasingCurve(QEasingCurve::OutCubic);
        group->addAnimation(move);
        group->addAnimation(fade);
    };
    // Placed before the animation starts, so that the new content is not painted at its final
    // position first.
    content->move(above);
    slide(content, above, QPoint(0, 0), 0.0, 1.0);
    slide(old, QPoint(0, 0), above, 1.0, 0.0);
    content->raise();
    connect(group, &QAbstractAnimation::finished, this, &TabContentPanel::finishTransition);
    transition_ = group;
    group->start(QAbstractAnimation::DeleteWhenStopped);
}

void TabContentPanel::finishTransition() {
    if (transition_) {
        QParallelAnimationGroup* group = transition_;
        // The pointer is cleared and the signal disconnected before the stop, so that a finished
        // signal sent while stopping cannot lead back into this method.
        transition_ = nullptr;
        disconnect(group, nullptr, this, nullptr);
        group->stop();
        group->deleteLater();
    }
    // The list is emptied before its widgets are discarded, so each is disposed of once.
    for (const QPointer<QWidget>& old : std::exchange(leaving_, {}))
        discard(old);
    if (current_) {
        // An opacity effect costs a pass of its own on every paint: drop it once in place.
        current_->setGraphicsEffect(nullptr);
        // A slide cut short leaves the content partway, and a resize leaves it at the old size;
        // both are put right here.
        current_->setGeometry(rect());
    }
}

void TabContentPanel::resizeEvent(QResizeEvent* event) {
    // The slide's end points were worked out from the old height. The panel has no layout, so this
    // call is also what fits the current content to the new size.
    finishTransition();
    QWidget::resizeEvent(event);
}

void TabContentPanel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The first strip button touches the panel at its top left corner, which is square while that
    // tab is selected so that the two shapes join.
    const qreal topLeft = squareTopLeft_ ? 0 : kRadius;
    p.fillPath(roundedRect(QRectF(rect()), topLeft, kRadius, kRadius, kRadius),
               contentBackground(Theme::forWidget(this)));
}

VerticalTabs::VerticalTabs(QList<TabSpec> tabs, std::function<QWidget*()> settingsPage, QWidget* parent)
    : QWidget(parent), tabs_(std::move(tabs)), settingsPage_(std::move(settingsPage)) {
    setObjectName(QStringLiteral("verticalTabs"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    row->setSpacing(0);

    column_ = new QWidget(this);
    column_->setObjectName(QStringLiteral("tabColumn"));
    setAccessibleRole(column_, QAccessible::PageTabList);
    column_->setAccessibleName(tr("Tabs"));
    column_->setFixedWidth(StripButton::kSide);
    auto* columnLayout = new QVBoxLayout(column_);
    columnLayout->setContentsMargins(0, 0, 0, 0);
    columnLayout->setSpacing(0);
    auto* drag = new WindowDragArea(column_);
    for (int i = 0; i < count(); ++i) {
        auto* button = new StripButton(tabs_[i].button, column_);
        button->setObjectName(QStringLiteral("stripButton%1").arg(i));
        // The click changes the shared index only; the button is marked when the change signal
        // reaches select.
        connect(button, &QAbstractButton::clicked, this, [i] { tabsIndex().set(i); });
        columnLayout->addWidget(button);
        drag->watch(button);
        buttons_.append(button);
    }
    columnLayout->addStretch(1);
    settings_ = new SettingsButton(column_);
    connect(settings_, &QAbstractButton::clicked, this, [this] {
        // Looked up at the click, as these tabs may be placed in a navigator after they are made.
        // The settings page is made only once a navigator is found to take it.
        Navigator* navigator = Navigator::of(this);
        if (navigator && settingsPage_) navigator->push(settingsPage_());
    });
    drag->watch(settings_);
    columnLayout->addWidget(settings_, 0, Qt::AlignHCenter);
    row->addWidget(column_);

    panel_ = new TabContentPanel(this);
    row->addWidget(panel_, 1);

    // Needs the buttons and the panel made above. The first content appears in place, without a
    // slide.
    select(clampedIndex(tabsIndex().value()), false);
    connect(&tabsIndex(), &IntState::changed, this, [this](int value) { select(clampedIndex(value), true); });
}

int VerticalTabs::clampedIndex(int value) const {
    // With three tabs, 7 becomes 2 and -4 becomes 0. No tabs gives -1, tested first because
    // std::clamp must not get an upper bound below its lower one. The shared value itself stays as
    // it was.
    return count() == 0 ? -1 : std::clamp(value, 0, count() - 1);
}

void VerticalTabs::select(int index, bool animate) {
    // Different shared values can clamp to the same tab, as 7 and 9 do with three tabs; the
    // content shown is then kept rather than made again.
    if (index == selected_) return;
    selected_ = index;
    for (int i = 0; i < count(); ++i)
        buttons_[i]->setSelected(i == index);
    QWidget* content = nullptr;
    // The panel deletes content that leaves, so the maker has to return a new widget at each call.
    // Without a maker the content stays null and the panel is left empty.
    if (index >= 0 && tabs_[index].content) content = tabs_[index].content();
    panel_->showContent(content, index == 0, animate);
}

} // namespace pickora
