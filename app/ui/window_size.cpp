/*
 * Turns a window size into the JSON text kept in the preferences and back; reading gives nothing
 * unless the value is a string with a numeric width and height.
 */
#include "ui/window_size.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>

namespace pickora {
namespace {

QString jsonReal(double value) {
    QString text = QString::number(value, 'g', QLocale::FloatingPointShortest);
    // The shortest form of 500 has neither point nor exponent and becomes 500.0; 500.5 and 1e+20
    // stay as they are.
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e'))) text += QLatin1String(".0");
    return text;
}

} // namespace

QCborValue encodeWindowSize(QSizeF size) {
    return QStringLiteral("{\"width\":%1,\"height\":%2}")
        .arg(jsonReal(size.width()), jsonReal(size.height()));
}

std::optional<QSizeF> decodeWindowSize(const QCborValue& stored) {
    if (!stored.isString()) return std::nullopt;
    const QJsonObject json = QJsonDocument::fromJson(stored.toString().toUtf8()).object();
    const QJsonValue width = json.value(QLatin1String("width")), height = json.value(QLatin1String("height"));
    if (!width.isDouble() || !height.isDouble()) return std::nullopt;
    return QSizeF(width.toDouble(), height.toDouble());
}

} // namespace pickora
