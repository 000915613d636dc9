#include "gif/gif_address.h"

#include "gif/env.h"

#include <QRegularExpression>

namespace pickora {

std::optional<QString> tenorGifAddress(const TenorGif& gif) {
    const TenorMediaFormat* tiny = gif.tinygif();
    if (!tiny) return std::nullopt;
    return tiny->url.toString(QUrl::FullyEncoded);
}

QString rewriteGiphyAddress(QString url) {
    static const QRegularExpression mediaHost(giphyMediaHostPattern());
    url.replace(mediaHost, giphyDirectHost());
    if (const qsizetype q = url.indexOf(u'?'); q >= 0) url.truncate(q);
    return url;
}

std::optional<QString> giphyGifAddress(const GiphyGif& gif) {
    if (!gif.images || !gif.images->fixedWidth || !gif.images->fixedWidth->url) return std::nullopt;
    return rewriteGiphyAddress(*gif.images->fixedWidth->url);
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
