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

// Whether the program may send a request to `url` at all: https with a host, or plain http to
// this machine (a loopback address or localhost), where no one else can read or change it.
bool isHttpsOrLoopbackHttp(const QUrl& url);

// The most redirects a request follows, each to an address it may send to at all.
inline constexpr int kMaxRedirects = 5;

// Whether an HTTP status sends the request on to its Location.
inline bool isRedirectStatus(int status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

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

// GET of `url` with no body and no added headers; the whole answer, whatever its status. Up to
// kMaxRedirects redirects are followed, each only to an https address or plain http on this
// machine, all within the one time-out. Throws TransportError when there is no HTTP answer (its
// text has `key` redacted), on a refused or further redirect, and FormatError when the body is
// over the limit.
QCoro::Task<HttpAnswer> httpGet(QNetworkAccessManager& manager, QUrl url, HttpLimits limits, QString key);

} // namespace pickora
