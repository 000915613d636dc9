#include "gif/tenor/media_format.h"

namespace pickora {

TenorMediaFormat TenorMediaFormat::fromJson(const Json& j) {
    json::expectObject(j, "media format");
    TenorMediaFormat m;
    m.url = json::uri(json::require(j, "url"), "url");
    m.duration = secondsToDuration(json::number(json::require(j, "duration"), "duration"));
    m.preview = json::text(json::require(j, "preview"), "preview");
    m.dims = dimsFromJson(json::require(j, "dims"));
    m.size = json::integer(json::require(j, "size"), "size");
    return m;
}

Json TenorMediaFormat::toJson() const {
    Json j = Json::object();
    j["url"] = json::fromUri(url);
    j["duration"] = durationToSeconds(duration);
    j["preview"] = json::fromText(preview);
    j["dims"] = dimsToJson(dims);
    j["size"] = size;
    return j;
}

} // namespace pickora
