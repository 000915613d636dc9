#include "gif/giphy/date_time.h"

#include "gif/service_errors.h"

#include <QRegularExpression>

#include <chrono>
#include <cstdlib>

namespace pickora {

namespace {

using std::chrono::days;
using std::chrono::hours;
using std::chrono::minutes;
using std::chrono::seconds;

constexpr qint64 kMaxDays = 100'000'000;
constexpr qint64 kMaxMicroseconds = kMaxDays * 86'400'000'000;

qint64 floorDiv(qint64 a, qint64 b) {
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

// Days from 1970-01-01 to year/month/day of the proleptic Gregorian calendar (month 1..12,
// day 1..31); the algorithm of std::chrono's sys_days, in 64 bits so that any year is fine.
qint64 daysFromCivil(qint64 y, qint64 m, qint64 d) {
    y -= m <= 2;
    const qint64 era = floorDiv(y, 400);
    const qint64 yoe = y - era * 400;
    const qint64 doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const qint64 doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

struct Civil {
    qint64 year, month, day;
};

Civil civilFromDays(qint64 z) {
    z += 719468;
    const qint64 era = floorDiv(z, 146097);
    const qint64 doe = z - era * 146097;
    const qint64 yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const qint64 doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const qint64 mp = (5 * doy + 2) / 153;
    const qint64 d = doy - (153 * mp + 2) / 5 + 1;
    const qint64 m = mp < 10 ? mp + 3 : mp - 9;
    return {yoe + era * 400 + (m <= 2), m, d};
}

[[noreturn]] void fail(const QString& text, const char* why) {
    throw FormatError(std::string("invalid date-time \"") + text.left(64).toStdString() + "\": " + why);
}

QString pad(qint64 n, int width) {
    return QString::number(n).rightJustified(width, u'0');
}

} // namespace

GiphyDateTime GiphyDateTime::parse(const QString& text) {
    // Dart's DateTime.parse shape, with ASCII digits only.
    static const QRegularExpression shape(
        QStringLiteral("^([+-]?[0-9]{4,6})-?([0-9][0-9])-?([0-9][0-9])"
                       "(?:[ T]([0-9][0-9])(?::?([0-9][0-9])(?::?([0-9][0-9])(?:[.,]([0-9]+))?)?)?"
                       "( ?[zZ]| ?([-+])([0-9][0-9])(?::?([0-9][0-9]))?)?)?$"));
    const auto m = shape.match(text);
    if (!m.hasMatch()) fail(text, "not ISO 8601");
    auto number = [&](int i) {
        return m.capturedView(i).isEmpty() ? qint64(0) : m.capturedView(i).toLongLong();
    };
    qint64 year = number(1);
    qint64 month = number(2) - 1; // zero-based, carried into the year
    const qint64 day = number(3);
    const qint64 hour = number(4);
    qint64 minute = number(5);
    const qint64 second = number(6);
    qint64 fraction = 0; // microseconds: the first six digits, the rest dropped
    const auto digits = m.capturedView(7);
    for (int i = 0; i < 6; ++i)
        fraction = fraction * 10 + (i < digits.size() ? digits[i].unicode() - u'0' : 0);
    bool utc = false;
    if (m.capturedLength(8) > 0) {
        utc = true;
        if (m.capturedLength(9) > 0) {
            const qint64 offset = number(10) * 60 + number(11);
            minute -= m.capturedView(9) == u"-" ? -offset : offset;
        }
    }
    year += floorDiv(month, 12);
    month -= floorDiv(month, 12) * 12;
    const qint64 dayCount = daysFromCivil(year, month + 1, 1) + (day - 1);
    if (std::llabs(dayCount) > kMaxDays + 1) fail(text, "out of range");
    const auto total = days(dayCount) + hours(hour) + minutes(minute) + seconds(second) +
                       std::chrono::microseconds(fraction);
    const qint64 us = std::chrono::duration_cast<std::chrono::microseconds>(total).count();
    if (std::llabs(us) > kMaxMicroseconds) fail(text, "out of range");
    return GiphyDateTime{us, utc};
}

QString GiphyDateTime::toIso8601() const {
    const qint64 dayCount = floorDiv(microseconds, 86'400'000'000);
    qint64 rest = microseconds - dayCount * 86'400'000'000;
    const Civil c = civilFromDays(dayCount);
    const qint64 h = rest / 3'600'000'000, min = rest / 60'000'000 % 60, s = rest / 1'000'000 % 60;
    const qint64 ms = rest / 1000 % 1000, us = rest % 1000;
    QString y;
    if (c.year >= -9999 && c.year <= 9999)
        y = (c.year < 0 ? QStringLiteral("-") : QString()) + pad(std::llabs(c.year), 4);
    else
        y = (c.year < 0 ? QStringLiteral("-") : QStringLiteral("+")) + pad(std::llabs(c.year), 6);
    QString out = QStringLiteral("%1-%2-%3T%4:%5:%6.%7")
                      .arg(y, pad(c.month, 2), pad(c.day, 2), pad(h, 2), pad(min, 2), pad(s, 2), pad(ms, 3));
    if (us != 0) out += pad(us, 3);
    if (isUtc) out += u'Z';
    return out;
}

QDateTime GiphyDateTime::toQDateTime() const {
    const qint64 dayCount = floorDiv(microseconds, 86'400'000'000);
    const qint64 rest = microseconds - dayCount * 86'400'000'000;
    const Civil c = civilFromDays(dayCount);
    // QDate counts 1 BCE as year -1: proleptic years at or below 0 shift by one.
    const QDate date(int(c.year <= 0 ? c.year - 1 : c.year), int(c.month), int(c.day));
    const QTime time = QTime::fromMSecsSinceStartOfDay(int(rest / 1000));
    return QDateTime(date, time, isUtc ? Qt::UTC : Qt::LocalTime);
}

} // namespace pickora
