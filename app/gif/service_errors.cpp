#include "gif/service_errors.h"

#include <QRegularExpression>
#include <QUrl>
#include <QUrlQuery>

#include <algorithm>

namespace pickora {

namespace {

// Every form a key may take in an address or an echo of one: as it is, percent-encoded in full
// (either case of hex digit), as a query value encodes it, and with '+' for a blank. Longest
// first, so that no form leaves part of a longer one behind.
QStringList keyForms(const QString& key) {
    QStringList forms{key};
    const QString encoded = QString::fromLatin1(QUrl::toPercentEncoding(key));
    QString lowerHex = encoded;
    for (qsizetype i = lowerHex.indexOf(QLatin1Char('%')); i >= 0 && i + 2 < lowerHex.size();
         i = lowerHex.indexOf(QLatin1Char('%'), i + 3)) {
        lowerHex[i + 1] = lowerHex[i + 1].toLower();
        lowerHex[i + 2] = lowerHex[i + 2].toLower();
    }
    forms << encoded << lowerHex;
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("k"), key);
    forms << query.query(QUrl::FullyEncoded).mid(2) << query.query(QUrl::PrettyDecoded).mid(2);
    forms << QString(key).replace(QLatin1Char(' '), QLatin1Char('+'));
    forms.removeDuplicates();
    std::sort(forms.begin(), forms.end(),
              [](const QString& a, const QString& b) { return a.size() > b.size(); });
    return forms;
}

} // namespace

ServiceFailure serviceFailure(const std::exception_ptr& error) {
    const auto byStatus = [](int status) {
        return status == 401 || status == 403 ? ServiceFailure::refused : ServiceFailure::failed;
    };
    try {
        if (error) std::rethrow_exception(error);
    } catch (const TransportError&) {
        return ServiceFailure::unreachable;
    } catch (const TenorException& e) {
        return byStatus(e.statusCode());
    } catch (const GiphyClientError& e) {
        return byStatus(e.statusCode());
    } catch (...) {
    }
    return ServiceFailure::failed;
}

QString redactKeys(QString text, const QString& key) {
    // The exact key first, in all its forms: a key holding '&', '#' or '/' would otherwise end the
    // parameter pattern early and leave its tail in the text.
    if (!key.isEmpty()) {
        for (const QString& form : keyForms(key))
            text.replace(form, QStringLiteral("REDACTED"));
    }
    static const QRegularExpression parameter(QStringLiteral("((?:^|[?&;\\s])(?:api_)?key=)[^&#\\s]*"));
    text.replace(parameter, QStringLiteral("\\1REDACTED"));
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
