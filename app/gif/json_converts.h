#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <nlohmann/json.hpp>

#include <chrono>
#include <optional>
#include <string_view>

namespace pickora {

// Decoded JSON as the web records read and write it: objects keep the service's member order,
// and integer and real literals stay apart.
using Json = nlohmann::ordered_json;

// The value converters of the web records (the `converts` group). Each throws FormatError on a
// value it cannot represent.

// x truncated toward zero, taken as milliseconds since the epoch, in local time.
QDateTime unixToDateTime(double x);
// Whole seconds plus the milliseconds below them; finer parts are dropped.
std::chrono::milliseconds secondsToDuration(double s);
double durationToSeconds(std::chrono::milliseconds d);
// The first two entries of a list of at least two numbers.
QSizeF dimsFromJson(const Json& list);
Json dimsToJson(QSizeF size);

// The deepest nesting of arrays and objects an answer may have; the services' nest about 6 deep.
inline constexpr int kMaxJsonDepth = 64;

// Decodes a body as JSON; throws FormatError when it is not JSON (invalid UTF-8 included), nests
// deeper than kMaxJsonDepth, or its top level is not an object.
Json parseJsonObject(const QByteArray& body);

// Reading helpers shared by the records. Each throws FormatError naming `key` on a wrong type.
namespace json {

// The member `key` of `object`, or nullptr when absent.
const Json* find(const Json& object, std::string_view key);
// The member `key`; absent is an error.
const Json& require(const Json& object, std::string_view key);
void expectObject(const Json& value, std::string_view what);

QString text(const Json& value, std::string_view key);
bool boolean(const Json& value, std::string_view key);
qint64 integer(const Json& value, std::string_view key);
// An integer or a real literal.
double number(const Json& value, std::string_view key);
// A real literal only: a number written with a fraction or an exponent.
double real(const Json& value, std::string_view key);
QStringList texts(const Json& value, std::string_view key);
// A URI in text form; a text that is no URI is an error.
QUrl uri(const Json& value, std::string_view key);

inline Json fromText(const QString& s) {
    return s.toStdString();
}
// The text form of an address, fully encoded.
inline Json fromUri(const QUrl& u) {
    return u.toString(QUrl::FullyEncoded).toStdString();
}

} // namespace json

} // namespace pickora
