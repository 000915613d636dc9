#include "gif/tenor/gif.h"

namespace pickora {

const TenorMediaFormat* TenorGif::mediaFormat(const QString& name) const {
    for (const auto& [n, m] : media_formats)
        if (n == name) return &m;
    return nullptr;
}

const TenorMediaFormat* TenorGif::tinygif() const {
    return mediaFormat(QStringLiteral("tinygif"));
}

TenorGif TenorGif::fromJson(const Json& j) {
    json::expectObject(j, "result");
    TenorGif g;
    g.id = json::text(json::require(j, "id"), "id");
    g.title = json::text(json::require(j, "title"), "title");
    g.url = json::text(json::require(j, "url"), "url");
    g.itemurl = json::uri(json::require(j, "itemurl"), "itemurl");
    g.content_description = json::text(json::require(j, "content_description"), "content_description");
    g.created = unixToDateTime(json::real(json::require(j, "created"), "created"));
    g.tags = json::texts(json::require(j, "tags"), "tags");
    g.flags = json::texts(json::require(j, "flags"), "flags");
    g.hasaudio = json::boolean(json::require(j, "hasaudio"), "hasaudio");
    if (const Json* v = json::find(j, "hascaption"); v && !v->is_null())
        g.hascaption = json::boolean(*v, "hascaption");
    if (const Json* v = json::find(j, "bg_color"); v && !v->is_null())
        g.bg_color = json::text(*v, "bg_color");
    const Json& formats = json::require(j, "media_formats");
    json::expectObject(formats, "media_formats");
    g.media_formats.reserve(formats.size());
    for (const auto& [name, value] : formats.items())
        g.media_formats.emplace_back(QString::fromStdString(name), TenorMediaFormat::fromJson(value));
    return g;
}

Json TenorGif::toJson() const {
    Json j = Json::object();
    j["id"] = json::fromText(id);
    j["title"] = json::fromText(title);
    j["url"] = json::fromText(url);
    j["itemurl"] = json::fromUri(itemurl);
    j["content_description"] = json::fromText(content_description);
    j["created"] = created.toMSecsSinceEpoch();
    auto list = [](const QStringList& l) {
        Json a = Json::array();
        for (const auto& s : l)
            a.push_back(json::fromText(s));
        return a;
    };
    j["tags"] = list(tags);
    j["flags"] = list(flags);
    j["hasaudio"] = hasaudio;
    j["hascaption"] = hascaption ? Json(*hascaption) : Json(nullptr);
    j["bg_color"] = bg_color ? json::fromText(*bg_color) : Json(nullptr);
    Json formats = Json::object();
    for (const auto& [name, m] : media_formats)
        formats[name.toStdString()] = m.toJson();
    j["media_formats"] = std::move(formats);
    return j;
}

} // namespace pickora
