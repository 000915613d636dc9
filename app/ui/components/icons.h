#pragma once

#include <QColor>
#include <QRectF>

class QPainter;

namespace pickora {

// The few icons the shell draws itself, from SVG sources (app/ui/icons/), sharp at any pixel ratio.
enum class Icon {
    smilingFace,
    gifLettering,
    gear,
    backArrow,
    close,
    power,
    keyboard,
    info,
    picture,
    clock,
    typing
};

// Paints the icon centred in `box` (its size is the icon's size) in one colour.
void paintIcon(QPainter& painter, Icon icon, const QRectF& box, const QColor& color);

} // namespace pickora
