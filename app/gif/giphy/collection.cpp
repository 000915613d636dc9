#include "gif/giphy/collection.h"

#include "gif/service_errors.h"

namespace pickora {

GiphyGifList GiphyGifList::fromJson(const Json& j) {
    if (!j.is_array()) throw FormatError("\"data\": expected a list");
    Entries entries;
    entries.reserve(j.size());
    for (const auto& e : j) {
        if (e.is_null())
            entries.emplace_back();
        else
            entries.emplace_back(GiphyGif::fromJson(e));
    }
    return GiphyGifList(std::move(entries));
}

Json GiphyGifList::toJson() const {
    Json list = Json::array();
    for (const auto& e : *entries_)
        list.push_back(e ? e->toJson() : Json(nullptr));
    return list;
}

QString GiphyGifList::toString() const {
    QString out = QStringLiteral("[");
    for (size_t i = 0; i < entries_->size(); ++i) {
        if (i) out += QStringLiteral(", ");
        const auto& e = (*entries_)[i];
        out += e ? e->toString() : QStringLiteral("null");
    }
    return out + u']';
}

GiphyCollection GiphyCollection::parse(const QByteArray& body) {
    return fromJson(parseJsonObject(body));
}

} // namespace pickora
