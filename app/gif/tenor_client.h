#pragma once

#include "gif/http.h"
#include "gif/tenor/response_page.h"

#include <QString>
#include <QUrl>
#include <qcoro/qcorotask.h>

class QNetworkAccessManager;

namespace pickora {

// The client of Tenor's API version 2. Holds no mutable state: several requests may
// be in flight at once.
class TenorClient {
  public:
    // `base` is the whole base address, path "/v2" included. The manager must outlive the client.
    TenorClient(QString key, QUrl base, QNetworkAccessManager& manager, HttpLimits limits = {});

    // One page of results for `q` (sent unchanged), from position `pos` ("" for the first page).
    // Throws TenorException on a status other than 200, TransportError without an answer,
    // FormatError on a malformed answer.
    QCoro::Task<TenorResponsePage> search(QString q, QString pos) const;
    // One page of featured results.
    QCoro::Task<TenorResponsePage> featured(QString pos) const;

    // The address a request goes to, key included: never show it.
    QUrl address(const QString& endpoint, const QString* q, const QString& pos) const;

  private:
    QCoro::Task<TenorResponsePage> request(QString endpoint, std::optional<QString> q, QString pos) const;

    QString key_;
    QUrl base_;
    QNetworkAccessManager* manager_;
    HttpLimits limits_;
};

} // namespace pickora
