#include "gif/gif_address.h"

#include "gif/env.h"
#include "gif/http.h"

#include <QRegularExpression>

namespace pickora {

namespace {

// An address from an answer is shown and fetched only when the program could fetch it safely:
// never javascript:, data: or file:, nor plain http to another machine.
std::optional<QString> fetchable(const QString& address) {
    if (!isHttpsOrLoopbackHttp(QUrl(address, QUrl::StrictMode))) return std::nullopt;
    return address;
}

} // namespace

std::optional<QString> tenorGifAddress(const TenorGif& gif) {
    const TenorMediaFormat* tiny = gif.tinygif();
    if (!tiny) return std::nullopt;
    return fetchable(tiny->url.toString(QUrl::FullyEncoded));
}

QString rewriteGiphyAddress(QString url) {
    static const QRegularExpression mediaHost(giphyMediaHostPattern());
    url.replace(mediaHost, giphyDirectHost());
    if (const qsizetype q = url.indexOf(u'?'); q >= 0) url.truncate(q);
    return url;
}

std::optional<QString> giphyGifAddress(const GiphyGif& gif) {
    if (!gif.images || !gif.images->fixedWidth || !gif.images->fixedWidth->url) return std::nullopt;
    return fetchable(rewriteGiphyAddress(*gif.images->fixedWidth->url));
}

QString gifHtmlFragment(const QString& address) {
    return QStringLiteral(
               R"(<meta http-equiv="content-type" content="text/html; charset=utf-8"><img src=")") +
           address.toHtmlEscaped() + QStringLiteral(R"(">)");
}

QString gifFileName(const QString& address) {
    return address.section(QLatin1Char('/'), -1);
}

} // namespace pickora
