#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <utility>
#include <vector>

class QNetworkAccessManager;

namespace pickora {

// The one HTTP client of both web clients: created on first use, on the thread
// that first asks (the user-interface thread), never closed.
QNetworkAccessManager& sharedNetworkManager();

// The bounds of every request: a stalled or endless answer can never hang a query.
struct HttpLimits {
    std::chrono::milliseconds timeout{15'000}; // the whole transfer, not just a silence
    qsizetype maxBody = 8 * 1024 * 1024;
};

struct HttpAnswer {
    int status = 0;
    QByteArray body;
};

// The query string of `parameters`, in order: each name and value percent-encoded as UTF-8,
// keeping only the unreserved characters A-Z a-z 0-9 - . _ ~ (so "+", "&" and "=" in a value
// arrive as themselves, and a blank is %20).
QByteArray encodeQuery(const std::vector<std::pair<QString, QString>>& parameters);

// `base` with `path` appended below its own path and the encoded query.
QUrl addressWith(const QUrl& base, const QString& path, const QByteArray& encodedQuery);

// GET of `url` with no body and no added headers; the whole answer, whatever its status. Throws
// TransportError when there is no HTTP answer (its text has `key` redacted) and FormatError when
// the body is over the limit.
QCoro::Task<HttpAnswer> httpGet(QNetworkAccessManager& manager, QUrl url, HttpLimits limits, QString key);

} // namespace pickora
