#include "gif/json_converts.h"

#include "gif/service_errors.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

namespace pickora {

namespace {

// Beyond these magnitudes a value can no longer be converted exactly, or at all; such values
// are refused as malformed rather than overflowing (no service sends them).
constexpr double kMaxMilliseconds = 8.64e15; // QDateTime's and Dart's range: 10^8 days
constexpr double kMaxSeconds = 8.64e12;
constexpr double kMaxDimension = 9007199254740992.0; // 2^53: exact in a double and an int64

[[noreturn]] void fail(std::string_view key, std::string_view what) {
    throw FormatError("\"" + std::string(key) + "\": " + std::string(what));
}

const char* typeName(const Json& v) {
    if (v.is_number_integer()) return "an integer";
    if (v.is_number_float()) return "a real";
    return v.type_name();
}

[[noreturn]] void wrongType(const Json& v, std::string_view key, std::string_view expected) {
    fail(key, "expected " + std::string(expected) + ", found " + typeName(v));
}

// The deepest nesting of arrays and objects in `body`, counted outside strings, stopping as soon
// as it passes `limit`. A byte scan: it builds nothing, so a hostile answer costs no memory.
int nestingDepth(const QByteArray& body, int limit) {
    int depth = 0, deepest = 0;
    bool inString = false, escaped = false;
    for (const char c : body) {
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            deepest = std::max(deepest, ++depth);
            if (deepest > limit) break;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return deepest;
}

} // namespace

Json parseJsonObject(const QByteArray& body) {
    // The services' answers nest about six deep. A deeper one is refused before any value is
    // built: the library builds and copies nested values recursively, and thousands of levels
    // would end the program on a stack overflow (and take memory many times the answer's size).
    if (nestingDepth(body, kMaxJsonDepth) > kMaxJsonDepth)
        throw FormatError("the answer nests deeper than " + std::to_string(kMaxJsonDepth) + " levels");
    Json j = Json::parse(body.constBegin(), body.constEnd(), nullptr, /*allow_exceptions=*/false);
    if (j.is_discarded()) throw FormatError("the answer is not JSON");
    if (!j.is_object()) throw FormatError("the answer's top level is not an object");
    return j;
}

QDateTime unixToDateTime(double x) {
    if (!std::isfinite(x) || std::fabs(x) > kMaxMilliseconds) fail("created", "out of range");
    return QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(std::trunc(x)), Qt::LocalTime);
}

std::chrono::milliseconds secondsToDuration(double s) {
    if (!std::isfinite(s) || std::fabs(s) > kMaxSeconds) fail("duration", "out of range");
    const auto whole = static_cast<qint64>(std::trunc(s));
    qint64 ms = static_cast<qint64>(std::trunc(s * 1000)) % 1000;
    if (ms < 0) ms += 1000;
    return std::chrono::seconds(whole) + std::chrono::milliseconds(ms);
}

double durationToSeconds(std::chrono::milliseconds d) {
    const qint64 ms = d.count();
    return double(ms / 1000) + double(ms % 1000) / 1000.0;
}

QSizeF dimsFromJson(const Json& list) {
    if (!list.is_array()) wrongType(list, "dims", "a list");
    if (list.size() < 2) fail("dims", "fewer than two entries");
    const double w = json::number(list[0], "dims"), h = json::number(list[1], "dims");
    if (std::fabs(w) > kMaxDimension || std::fabs(h) > kMaxDimension) fail("dims", "out of range");
    return {w, h};
}

Json dimsToJson(QSizeF size) {
    return Json::array(
        {static_cast<qint64>(std::trunc(size.width())), static_cast<qint64>(std::trunc(size.height()))});
}

namespace json {

const Json* find(const Json& object, std::string_view key) {
    const auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

const Json& require(const Json& object, std::string_view key) {
    const Json* v = find(object, key);
    if (!v) fail(key, "missing");
    return *v;
}

void expectObject(const Json& value, std::string_view what) {
    if (!value.is_object()) wrongType(value, what, "an object");
}

QString text(const Json& value, std::string_view key) {
    if (!value.is_string()) wrongType(value, key, "a text");
    const auto& s = value.get_ref<const std::string&>();
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

bool boolean(const Json& value, std::string_view key) {
    if (!value.is_boolean()) wrongType(value, key, "a boolean");
    return value.get<bool>();
}

qint64 integer(const Json& value, std::string_view key) {
    if (value.is_number_unsigned()) {
        const auto u = value.get<std::uint64_t>();
        if (u > std::uint64_t(std::numeric_limits<qint64>::max())) fail(key, "integer out of range");
        return qint64(u);
    }
    if (!value.is_number_integer()) wrongType(value, key, "an integer");
    return value.get<std::int64_t>();
}

double number(const Json& value, std::string_view key) {
    if (!value.is_number()) wrongType(value, key, "a number");
    return value.get<double>();
}

double real(const Json& value, std::string_view key) {
    if (!value.is_number_float()) wrongType(value, key, "a real");
    return value.get<double>();
}

QStringList texts(const Json& value, std::string_view key) {
    if (!value.is_array()) wrongType(value, key, "a list");
    QStringList out;
    out.reserve(qsizetype(value.size()));
    for (const auto& e : value)
        out.push_back(text(e, key));
    return out;
}

QUrl uri(const Json& value, std::string_view key) {
    QUrl url(text(value, key), QUrl::TolerantMode);
    if (!url.isValid()) fail(key, "not a URI");
    return url;
}

} // namespace json

} // namespace pickora
