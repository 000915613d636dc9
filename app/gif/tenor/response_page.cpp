#include "gif/tenor/response_page.h"

#include "gif/service_errors.h"

namespace pickora {

TenorResponsePage TenorResponsePage::fromJson(const Json& j) {
    json::expectObject(j, "page");
    TenorResponsePage p;
    const Json& results = json::require(j, "results");
    if (!results.is_array()) throw FormatError("\"results\": expected a list");
    p.results.reserve(results.size());
    for (const auto& r : results)
        p.results.push_back(TenorGif::fromJson(r));
    p.next = json::text(json::require(j, "next"), "next");
    return p;
}

TenorResponsePage TenorResponsePage::parse(const QByteArray& body) {
    return fromJson(parseJsonObject(body));
}

Json TenorResponsePage::toJson() const {
    Json j = Json::object();
    Json list = Json::array();
    for (const auto& r : results)
        list.push_back(r.toJson());
    j["results"] = std::move(list);
    j["next"] = json::fromText(next);
    return j;
}

} // namespace pickora
