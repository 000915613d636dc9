#include "ui/tabs/glyph_tooltip.h"

#include <QBuffer>
#include <QFont>
#include <QPixmap>
#include <QStringList>

namespace pickora {

namespace {

// The description as the plain tooltip showed it: escaped, on one line.
QString descriptionLine(const QString& description) {
    return QStringLiteral("<p align=\"center\" style=\"margin:0; white-space:pre\">%1</p>")
        .arg(description.toHtmlEscaped());
}

// The font's families as a style sheet lists them; a name that would end its quotes is left out.
QString familyList(const QFont& font) {
    QStringList quoted;
    for (const QString& family : font.families())
        if (!family.contains(QLatin1Char('\'')) && !family.contains(QLatin1Char('"')))
            quoted << QLatin1Char('\'') + family + QLatin1Char('\'');
    return quoted.join(QStringLiteral(", "));
}

} // namespace

QString pictureTooltip(const QPixmap& picture, qreal ratio, const QString& description) {
    // Carried in the text itself: the tooltip's document has no other way to the picture.
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    const int width = qRound(picture.width() / ratio), height = qRound(picture.height() / ratio);
    return QStringLiteral("<p align=\"center\" style=\"margin:0\">"
                          "<img src=\"data:image/png;base64,%1\" width=\"%2\" height=\"%3\"></p>")
               .arg(QString::fromLatin1(png.toBase64()))
               .arg(width)
               .arg(height) +
           descriptionLine(description);
}

QString textTooltip(const QString& glyph, const QFont& font, const QString& description) {
    return QStringLiteral("<p align=\"center\" style=\"margin:0; white-space:pre; font-family:%1; "
                          "font-size:%2px\">%3</p>")
               .arg(familyList(font))
               .arg(font.pixelSize() > 0 ? font.pixelSize() : kTooltipTextSize)
               .arg(glyph.toHtmlEscaped()) +
           descriptionLine(description);
}

} // namespace pickora
