/*
 * Draws a text as a link-like button on top of QAbstractButton, which supplies the press and click
 * handling. Hover is tracked here from Enter and Leave events, and paintEvent() underlines by
 * hover or press, so a change of either has to request a repaint.
 */
#include "ui/components/anchor_button.h"

#include "ui/components/focus_ring.h"

#include <QEvent>
#include <QPainter>

namespace pickora {

AnchorButton::AnchorButton(const QString& text, QFont font, QColor color, std::function<void()> onClick,
                           QWidget* parent)
    : QAbstractButton(parent), font_(std::move(font)), color_(std::move(color)) {
    setText(text);
    setFont(font_);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    showFocusRing(this, {{}, 3});
    // An empty function is left unconnected, as calling it would throw std::bad_function_call.
    if (onClick) connect(this, &QAbstractButton::clicked, this, [run = std::move(onClick)] { run(); });
    // Pressed and released change the decoration as well as hovering does.
    connect(this, &QAbstractButton::pressed, this, qOverload<>(&QWidget::update));
    connect(this, &QAbstractButton::released, this, qOverload<>(&QWidget::update));
}

// A text 50 wide and 16 high asks for 54 by 18: 2 pixels spare on the left and right, 1 above and
// below.
QSize AnchorButton::sizeHint() const {
    const QFontMetrics metrics(font_);
    // A little room around the text, for the focus ring to keep clear of it.
    return {metrics.horizontalAdvance(text()) + 4, metrics.height() + 2};
}

bool AnchorButton::event(QEvent* event) {
    switch (event->type()) {
    case QEvent::Enter:
        hovered_ = true;
        update();
        break;
    case QEvent::Leave:
        hovered_ = false;
        update();
        break;
    default:
        break;
    }
    return QAbstractButton::event(event);
}

void AnchorButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // A copy, so that the underline stays out of font_.
    QFont font = font_;
    if (isUnderlined()) font.setUnderline(true);
    painter.setFont(font);
    painter.setPen(color_);
    painter.drawText(rect(), Qt::AlignCenter, text());
}

} // namespace pickora
