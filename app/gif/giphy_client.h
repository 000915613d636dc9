#pragma once

#include "gif/giphy/collection.h"
#include "gif/http.h"

#include <QString>
#include <QUrl>
#include <qcoro/qcorotask.h>

class QNetworkAccessManager;

namespace pickora {

// The client of Giphy's API version 1. Holds no mutable state.
class GiphyClient {
  public:
    // `baseUri` is the scheme and host, no path. The manager must outlive the client.
    GiphyClient(QString key, QUrl baseUri, QNetworkAccessManager& manager, HttpLimits limits = {});

    // Up to 10 results for `q` (sent unchanged) from `offset`. Throws GiphyClientError on a status
    // other than 200, TransportError without an answer, FormatError on a malformed answer.
    QCoro::Task<GiphyCollection> search(QString q, qint64 offset) const;
    // Up to 10 trending results from `offset`.
    QCoro::Task<GiphyCollection> trending(qint64 offset) const;

    // The address a request goes to, key included: never show it.
    QUrl searchAddress(const QString& q, qint64 offset) const;
    QUrl trendingAddress(qint64 offset) const;

  private:
    QUrl authorised(const QString& path, std::vector<std::pair<QString, QString>> parameters) const;
    QCoro::Task<GiphyCollection> request(QUrl url) const;

    QString key_;
    QUrl baseUri_;
    QNetworkAccessManager* manager_;
    HttpLimits limits_;
};

} // namespace pickora
