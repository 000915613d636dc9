#include "gif/tenor_client.h"

#include "gif/service_errors.h"

namespace pickora {

TenorClient::TenorClient(QString key, QUrl base, QNetworkAccessManager& manager, HttpLimits limits)
    : key_(std::move(key)), base_(std::move(base)), manager_(&manager), limits_(limits) {}

QUrl TenorClient::address(const QString& endpoint, const QString* q, const QString& pos) const {
    std::vector<std::pair<QString, QString>> parameters;
    parameters.emplace_back(QStringLiteral("key"), key_);
    if (q) parameters.emplace_back(QStringLiteral("q"), *q);
    parameters.emplace_back(QStringLiteral("limit"), QStringLiteral("10"));
    parameters.emplace_back(QStringLiteral("pos"), pos);
    return addressWith(base_, endpoint, encodeQuery(parameters));
}

QCoro::Task<TenorResponsePage> TenorClient::search(QString q, QString pos) const {
    return request(QStringLiteral("search"), std::move(q), std::move(pos));
}

QCoro::Task<TenorResponsePage> TenorClient::featured(QString pos) const {
    return request(QStringLiteral("featured"), std::nullopt, std::move(pos));
}

QCoro::Task<TenorResponsePage> TenorClient::request(QString endpoint, std::optional<QString> q,
                                                    QString pos) const {
    const QUrl url = address(endpoint, q ? &*q : nullptr, pos);
    HttpAnswer answer = co_await httpGet(*manager_, url, limits_, key_);
    if (answer.status != 200)
        throw TenorException(answer.status, url.toString(QUrl::FullyEncoded), QString::fromUtf8(answer.body),
                             key_);
    co_return TenorResponsePage::parse(answer.body);
}

} // namespace pickora
