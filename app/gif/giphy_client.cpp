#include "gif/giphy_client.h"

#include "gif/service_errors.h"

namespace pickora {

GiphyClient::GiphyClient(QString key, QUrl baseUri, QNetworkAccessManager& manager, HttpLimits limits)
    : key_(std::move(key)), baseUri_(std::move(baseUri)), manager_(&manager), limits_(limits) {}

QUrl GiphyClient::authorised(const QString& path, std::vector<std::pair<QString, QString>> parameters) const {
    const bool present = std::any_of(parameters.begin(), parameters.end(),
                                     [](const auto& p) { return p.first == QLatin1String("api_key"); });
    if (!present) parameters.emplace_back(QStringLiteral("api_key"), key_);
    return addressWith(baseUri_, path, encodeQuery(parameters));
}

QUrl GiphyClient::searchAddress(const QString& q, qint64 offset) const {
    return authorised(QStringLiteral("v1/gifs/search"), {{QStringLiteral("q"), q},
                                                         {QStringLiteral("offset"), QString::number(offset)},
                                                         {QStringLiteral("limit"), QStringLiteral("10")},
                                                         {QStringLiteral("rating"), QStringLiteral("g")},
                                                         {QStringLiteral("lang"), QStringLiteral("en")}});
}

QUrl GiphyClient::trendingAddress(qint64 offset) const {
    return authorised(QStringLiteral("v1/gifs/trending"),
                      {{QStringLiteral("offset"), QString::number(offset)},
                       {QStringLiteral("limit"), QStringLiteral("10")},
                       {QStringLiteral("rating"), QStringLiteral("g")}});
}

QCoro::Task<GiphyCollection> GiphyClient::search(QString q, qint64 offset) const {
    return request(searchAddress(q, offset));
}

QCoro::Task<GiphyCollection> GiphyClient::trending(qint64 offset) const {
    return request(trendingAddress(offset));
}

QCoro::Task<GiphyCollection> GiphyClient::request(QUrl url) const {
    HttpAnswer answer = co_await httpGet(*manager_, url, limits_, key_);
    if (answer.status != 200) throw GiphyClientError(answer.status, QString::fromUtf8(answer.body), key_);
    co_return GiphyCollection::parse(answer.body);
}

} // namespace pickora
