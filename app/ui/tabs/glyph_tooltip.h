#pragma once

#include <QString>

class QFont;
class QPixmap;

namespace pickora {

// Tooltips that show what a cell holds, large, above its description: a long emoticon shrinks to
// fit its cell, and a picture is small there. They are made when the pointer rests on a cell,
// never while the grid paints.
inline constexpr int kTooltipPictureSize = 64;
inline constexpr int kTooltipTextSize = 30;

// A picture at a device pixel ratio, above the description.
QString pictureTooltip(const QPixmap& picture, qreal ratio, const QString& description);
// A text in a font (its size included), on one line, above the description.
QString textTooltip(const QString& glyph, const QFont& font, const QString& description);

} // namespace pickora
