#include "gif/service_errors.h"

#include <QRegularExpression>
#include <QUrl>

namespace pickora {

QString redactKeys(QString text, const QString& key) {
    static const QRegularExpression parameter(QStringLiteral("((?:^|[?&;\\s])(?:api_)?key=)[^&#\\s]*"));
    text.replace(parameter, QStringLiteral("\\1REDACTED"));
    if (!key.isEmpty()) {
        text.replace(key, QStringLiteral("REDACTED"));
        const QString encoded = QString::fromLatin1(QUrl::toPercentEncoding(key));
        if (encoded != key) text.replace(encoded, QStringLiteral("REDACTED"));
    }
    return text;
}

namespace {
QString tenorText(int status, const QString& address, const QString& body) {
    return QStringLiteral("TenorException: Failed to get %1 with %2 status code\nResponse: %3")
        .arg(address, QString::number(status), body);
}
QString giphyText(int status, const QString& body) {
    return QStringLiteral("GiphyClientError{statusCode: %1, exception: %2}")
        .arg(QString::number(status), body);
}
} // namespace

TenorException::TenorException(int statusCode, const QString& address, const QString& body,
                               const QString& key)
    : std::runtime_error(
          tenorText(statusCode, redactKeys(address, key), redactKeys(body, key)).toStdString()),
      statusCode_(statusCode), address_(redactKeys(address, key)), body_(redactKeys(body, key)) {}

QString TenorException::toString() const {
    return tenorText(statusCode_, address_, body_);
}

GiphyClientError::GiphyClientError(int statusCode, const QString& exception, const QString& key)
    : std::runtime_error(giphyText(statusCode, redactKeys(exception, key)).toStdString()),
      statusCode_(statusCode), exception_(redactKeys(exception, key)) {}

QString GiphyClientError::toString() const {
    return giphyText(statusCode_, exception_);
}

TransportError::TransportError(int networkError, const QString& message)
    : std::runtime_error(message.toStdString()), networkError_(networkError) {}

} // namespace pickora
