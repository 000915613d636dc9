#pragma once

#include "gif/json_converts.h"
#include "gif/tenor/gif.h"

#include <QByteArray>
#include <QString>

#include <vector>

namespace pickora {

// One page of Tenor results with the position token of the next page.
struct TenorResponsePage {
    std::vector<TenorGif> results;
    QString next;

    // Throws FormatError on a missing or mistyped member.
    static TenorResponsePage fromJson(const Json& json);
    // Decodes a body: JSON whose top level is an object holding a page. Throws FormatError.
    static TenorResponsePage parse(const QByteArray& body);
    Json toJson() const;

    friend bool operator==(const TenorResponsePage&, const TenorResponsePage&) = default;
};

} // namespace pickora
