#include "gif/gif_address.h"

#include "gif/env.h"
#include "gif/http.h"

#include <QRegularExpression>

namespace pickora {

namespace {

// An address from an answer is shown and fetched only when the program could fetch it safely:
// never javascript:, data: or file:, nor plain http to another machine. Nor one with a user name
// or password: copied or pasted it would hand them on, and "https://media.tenor.com@evil.example/"
// reads as a host it is not. QUrl finds no user information in "https://@evil.example/", so the
// text's own authority is looked at for an "@" too.
std::optional<QString> fetchable(const QString& address) {
    const QUrl url(address, QUrl::StrictMode);
    if (!isHttpsOrLoopbackHttp(url) || !url.userInfo().isEmpty()) return std::nullopt;
    const qsizetype start = address.indexOf(QLatin1String("//"));
    if (start < 0) return std::nullopt;
    static const QRegularExpression authorityEnd(QStringLiteral("[/?#]"));
    const qsizetype end = address.indexOf(authorityEnd, start + 2);
    if (address.mid(start + 2, end < 0 ? -1 : end - start - 2).contains(u'@')) return std::nullopt;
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
