#pragma once

#include "gif/json_converts.h"
#include "gif/tenor/media_format.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>
#include <utility>
#include <vector>

namespace pickora {

// One Tenor result. Fields bear their JSON keys' names.
struct TenorGif {
    QString id;
    QString title;
    QString url; // kept as text, not parsed
    QUrl itemurl;
    QString content_description;
    QDateTime created;
    QStringList tags;
    QStringList flags;
    bool hasaudio = false;
    std::optional<bool> hascaption;
    std::optional<QString> bg_color;
    // Format name to rendition, in the service's order.
    std::vector<std::pair<QString, TenorMediaFormat>> media_formats;

    // The rendition named "tinygif", the one the GIF tab shows and copies; none when absent.
    const TenorMediaFormat* tinygif() const;
    const TenorMediaFormat* mediaFormat(const QString& name) const;

    // Throws FormatError on a missing or mistyped member.
    static TenorGif fromJson(const Json& json);
    Json toJson() const;

    friend bool operator==(const TenorGif&, const TenorGif&) = default;
};

} // namespace pickora
