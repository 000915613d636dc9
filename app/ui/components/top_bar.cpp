/*
 * Draws the window's title bar and its round buttons, and ties the back button to the page stack
 * around it. Whenever the bar is reparented or shown, it looks up the navigator that holds it and
 * listens for page changes there; each change decides afresh whether the back button is visible.
 * Back pops the navigator's top page, while close raises a request from the bar and hides the
 * window directly if that request is not taken up.
 */
#include "ui/components/top_bar.h"

#include "ui/close_window_action.h"
#include "ui/components/focus_ring.h"
#include "ui/components/hit_test.h"
#include "ui/components/navigator.h"
#include "ui/components/window_drag_area.h"
#include "ui/theme.h"

#include <QPainter>
#include <QPainterPath>

namespace pickora {

SmallFilledButton::SmallFilledButton(Icon icon, const QString& label, QWidget* parent)
    : QAbstractButton(parent), icon_(icon) {
    setToolTip(label);
    setAccessibleName(label);
    // Reachable with Tab, but a click leaves the keyboard focus where the user typed.
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
    // Repaints the button as the mouse enters and leaves, which the hover shade in paintEvent
    // relies on.
    setAttribute(Qt::WA_Hover);
    setFixedSize(sizeHint());
    showFocusRing(this);
}

QSize SmallFilledButton::sizeHint() const {
    return {TopBar::kButtonSize, TopBar::kButtonSize};
}

bool SmallFilledButton::hitButton(const QPoint& pos) const {
    return onInscribedDisc(rect(), pos);
}

void SmallFilledButton::paintEvent(QPaintEvent*) {
    const Theme theme = Theme::forWidget(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor fill = theme.primary;
    // Pressed is tested first because the mouse is usually over the button then too.
    if (isDown()) {
        fill = fill.darker(125);
    } else if (underMouse()) {
        fill = fill.lighter(110);
    }
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawEllipse(QRectF(rect()));
    // The icon is as large as the button (14): its own box leaves the rim inside the round fill.
    paintIcon(p, icon_, QRectF(rect()), theme.onPrimary);
}

TopBar::TopBar(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("topBar"));
    setFixedHeight(kHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    back_ = new SmallFilledButton(Icon::backArrow, tr("Back"), this);
    back_->setObjectName(QStringLiteral("backButton"));
    // Stays hidden until attachToNavigator finds a page beneath this one.
    back_->hide();
    connect(back_, &QAbstractButton::clicked, this, [this] {
        if (navigator_) navigator_->pop();
    });

    close_ = new SmallFilledButton(Icon::close, tr("Close"), this);
    close_->setObjectName(QStringLiteral("closeButton"));
    connect(close_, &QAbstractButton::clicked, this, [this] {
        // Started, not awaited: the window manager answers later.
        if (!CloseWindowAction::raise(this)) CloseWindowAction::hideWindow();
    });

    new WindowDragArea(this);
}

bool TopBar::event(QEvent* event) {
    // Qt sends ParentChange only to the widget that is itself reparented. When a whole page
    // holding the bar is put into a navigator, the later Show event is what brings the bar here.
    if (event->type() == QEvent::ParentChange || event->type() == QEvent::Show) attachToNavigator();
    return QWidget::event(event);
}

void TopBar::attachToNavigator() {
    Navigator* navigator = Navigator::of(this);
    // Connected only on a change of navigator; otherwise each Show would add another connection to
    // the same signal.
    if (navigator != navigator_) {
        if (navigator_) disconnect(navigator_, nullptr, this, nullptr);
        navigator_ = navigator;
        if (navigator_) connect(navigator_, &Navigator::pagesChanged, this, &TopBar::updateBackButton);
    }
    // Also runs when the navigator is the same, since the pages may have changed meanwhile.
    updateBackButton();
}

void TopBar::updateBackButton() {
    // Asks about the page that holds this bar, not the page on top, so a covered bar keeps its own
    // answer.
    back_->setVisible(navigator_ && navigator_->hasPageBeneath(this));
}

void TopBar::resizeEvent(QResizeEvent* event) {
    back_->move(kButtonInset, kButtonInset);
    // In a bar 300 wide the button starts at 300 - 5 - 14 = 281. Vertically 5 + 14 = 19 fits
    // within the height of 20.
    close_->move(width() - kButtonInset - close_->width(), kButtonInset);
    QWidget::resizeEvent(event);
}

void TopBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(Theme::forWidget(this).secondary);
    // Centred in the bar: at a width of 300 the handle starts at x 115 and y 7.5.
    const QRectF handle(
        QPointF((width() - kHandleSize.width()) / 2.0, (height() - kHandleSize.height()) / 2.0),
        QSizeF(kHandleSize));
    // A radius larger than half the height makes round ends.
    p.drawRoundedRect(handle, std::min(10.0, handle.height() / 2), std::min(10.0, handle.height() / 2));
}

} // namespace pickora
