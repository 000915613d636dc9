#pragma once

#include "gif/giphy/date_time.h"
#include "gif/json_converts.h"

#include <QHash>
#include <QString>

#include <cstddef>
#include <optional>
#include <string_view>
#include <tuple>

namespace pickora {

// The shared shape of the Giphy records: every field is optional, named after the
// record's own field name, read from the service's JSON key. A record lists its fields once, in
// order, as `static constexpr auto fields()`, and gets from this base fromJson, toJson, its
// text form, equality and the hash.
template <class R, class T> struct GiphyField {
    std::string_view key;  // the JSON key
    std::string_view name; // the field name, shown in the text form
    std::optional<T> R::*member;
};

template <class R, class T>
constexpr GiphyField<R, T> field(std::string_view key, std::string_view name, std::optional<T> R::*member) {
    return {key, name, member};
}

namespace giphy_detail {

// Values: read one present, non-null JSON value; write it; show it; hash it.
inline void read(const Json& j, std::string_view key, QString& out) {
    out = json::text(j, key);
}
inline void read(const Json& j, std::string_view key, qint64& out) {
    out = json::integer(j, key);
}
inline void read(const Json& j, std::string_view key, bool& out) {
    out = json::boolean(j, key);
}
inline void read(const Json& j, std::string_view key, GiphyDateTime& out) {
    out = GiphyDateTime::parse(json::text(j, key));
}
template <class T> auto read(const Json& j, std::string_view, T& out) -> decltype(T::fromJson(j), void()) {
    out = T::fromJson(j);
}

inline Json write(const QString& v) {
    return json::fromText(v);
}
inline Json write(qint64 v) {
    return v;
}
inline Json write(bool v) {
    return v;
}
inline Json write(const GiphyDateTime& v) {
    return json::fromText(v.toIso8601());
}
template <class T> auto write(const T& v) -> decltype(v.toJson()) {
    return v.toJson();
}

inline QString show(const QString& v) {
    return v;
}
inline QString show(qint64 v) {
    return QString::number(v);
}
inline QString show(bool v) {
    return v ? QStringLiteral("true") : QStringLiteral("false");
}
inline QString show(const GiphyDateTime& v) {
    return v.toIso8601();
}
template <class T> auto show(const T& v) -> decltype(v.toString()) {
    return v.toString();
}

inline size_t hashOf(const QString& v) {
    return ::qHash(v);
}
inline size_t hashOf(qint64 v) {
    return ::qHash(v);
}
inline size_t hashOf(bool v) {
    return ::qHash(v);
}
inline size_t hashOf(const GiphyDateTime& v) {
    return pickora::qHash(v);
}
template <class T> auto hashOf(const T& v) -> decltype(v.hashCode()) {
    return v.hashCode();
}

template <class T> size_t hashOf(const std::optional<T>& v) {
    return v ? hashOf(*v) : 0;
}

} // namespace giphy_detail

template <class R> struct GiphyRecord {
    // Throws FormatError when `json` is not an object or a member has another JSON type.
    static R fromJson(const Json& j) {
        json::expectObject(j, R::kName);
        R r;
        std::apply([&](const auto&... f) { (readField(j, r, f), ...); }, R::fields());
        return r;
    }

    Json toJson() const {
        Json j = Json::object();
        std::apply([&](const auto&... f) { ((j[std::string(f.key)] = writeField(self(), f)), ...); },
                   R::fields());
        return j;
    }

    QString toString() const {
        QString out = QString::fromLatin1(R::kName.data(), qsizetype(R::kName.size())) + u'{';
        bool first = true;
        auto add = [&](const auto& f) {
            if (!first) out += QStringLiteral(", ");
            first = false;
            out += QString::fromLatin1(f.name.data(), qsizetype(f.name.size())) + QStringLiteral(": ");
            const auto& v = self().*(f.member);
            out += v ? giphy_detail::show(*v) : QStringLiteral("null");
        };
        std::apply([&](const auto&... f) { (add(f), ...); }, R::fields());
        return out + u'}';
    }

    // The exclusive-or of the fields' hashes.
    size_t hashCode() const {
        return std::apply(
            [&](const auto&... f) { return (size_t(0) ^ ... ^ giphy_detail::hashOf(self().*(f.member))); },
            R::fields());
    }

    friend bool operator==(const R& a, const R& b) {
        return std::apply([&](const auto&... f) { return (... && (a.*(f.member) == b.*(f.member))); },
                          R::fields());
    }

  private:
    const R& self() const { return static_cast<const R&>(*this); }

    template <class T> static void readField(const Json& j, R& r, const GiphyField<R, T>& f) {
        const Json* v = json::find(j, f.key);
        if (!v || v->is_null()) return;
        T value{};
        giphy_detail::read(*v, f.key, value);
        r.*(f.member) = std::move(value);
    }

    template <class T> static Json writeField(const R& r, const GiphyField<R, T>& f) {
        const auto& v = r.*(f.member);
        return v ? giphy_detail::write(*v) : Json(nullptr);
    }
};

template <class R> size_t qHash(const GiphyRecord<R>& r, size_t seed = 0) {
    return r.hashCode() ^ seed;
}

} // namespace pickora
