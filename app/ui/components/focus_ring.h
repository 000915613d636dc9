#pragma once

#include <QMarginsF>
#include <QRectF>

class QColor;
class QPainter;
class QWidget;

namespace pickora {

// Where a control's ring goes: its visible shape, as margins from the control's edges to the
// shape and the radius of the shape's corners (below 0: round ends, a disc or a pill).
struct FocusRingShape {
    QMarginsF inset;
    qreal radius = -1;
};

// The one look of the keyboard focus: a ring in the theme's primary (accent) colour, a gap away
// from the control's shape, so that it shows beside an accent-filled control as well.
inline constexpr qreal kFocusRingGap = 1.5;
inline constexpr qreal kFocusRingWidth = 2;
// The corners of the toolkit's own fields and buttons, for the shape of their rings.
inline constexpr qreal kToolkitCornerRadius = 2;

// Draws the ring around a shape given by its rectangle and corner radius (below 0: round ends).
void paintFocusRing(QPainter& painter, const QRectF& shape, qreal radius, const QColor& color);

// Gives a control the ring while it has the keyboard focus. The ring is drawn above the window's
// content, so it may reach past the control's parent (the title bar's buttons sit 1 pixel above
// the bar's lower edge), and it stays within the view of any scroll area the control lies in.
void showFocusRing(QWidget* control, FocusRingShape shape = {});

} // namespace pickora
