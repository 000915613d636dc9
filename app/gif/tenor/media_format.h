#pragma once

#include "gif/json_converts.h"

#include <QSizeF>
#include <QString>
#include <QUrl>

#include <chrono>

namespace pickora {

// One rendition of a Tenor result. Fields bear their JSON keys' names.
struct TenorMediaFormat {
    QUrl url;
    std::chrono::milliseconds duration{0};
    QString preview;
    QSizeF dims;
    qint64 size = 0;

    // Throws FormatError on a missing or mistyped member.
    static TenorMediaFormat fromJson(const Json& json);
    Json toJson() const;

    friend bool operator==(const TenorMediaFormat&, const TenorMediaFormat&) = default;
};

} // namespace pickora
