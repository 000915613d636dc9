#pragma once

#include <QDateTime>
#include <QString>

#include <cstddef>

namespace pickora {

// A Giphy date-time: a count of microseconds from 1970-01-01T00:00:00, either in UTC
// or, for a text without a zone, in local wall-clock time. Kept as a plain count on the
// proleptic Gregorian calendar with a year 0, so that "0000-00-00 00:00:00" works (QDate has no
// year 0). Dart's range applies: at most 10^8 days either side of the epoch.
struct GiphyDateTime {
    qint64 microseconds = 0;
    bool isUtc = false;

    // Lenient ISO 8601, with out-of-range fields carried over. Throws FormatError on a text
    // without the shape, or out of range.
    static GiphyDateTime parse(const QString& text);
    // Extended ISO 8601: "-0001-11-30T00:00:00.000", microseconds only when not zero, "Z" when UTC.
    QString toIso8601() const;
    // The same instant as a QDateTime (local or UTC); invalid outside QDateTime's range.
    QDateTime toQDateTime() const;

    friend bool operator==(const GiphyDateTime&, const GiphyDateTime&) = default;
};

inline size_t qHash(const GiphyDateTime& d, size_t seed = 0) {
    return ::qHash(d.microseconds, seed) ^ size_t(d.isUtc);
}

} // namespace pickora
