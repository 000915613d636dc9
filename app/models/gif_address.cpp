#include "models/gif_address.h"

#include "collections/env.h"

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

} // namespace pickora
