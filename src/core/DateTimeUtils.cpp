/*
 * Converts between TDateTime (days from the epoch, with the time as fraction) and calendar values,
 * using QDate day arithmetic from a fixed epoch. Split turns a value into whole days and
 * milliseconds of the day; every decoder and DateTimeToQDateTime go through it. For a negative
 * value the fraction is its absolute distance from the day, so -1.25 is day -1 at 06:00. The
 * encoders check their arguments and throw EConvertError.
 */
#include "DateTimeUtils.h"

#include "Exceptions.h"

#include <cmath>

namespace {
// A constant expression, so that other files' static constants may use the conversions.
constexpr QDate kEpoch = QDate::fromJulianDay(2415019);  // 1899-12-30

// The time part counts forward from midnight also for dates before the epoch.
void Split(TDateTime aValue, qint64& aDays, qint64& aMSecOfDay)
{
    // Example: -1.25 gives days -1 and frac 0.25, which is 21600000 ms (06:00).
    double dayPart = std::trunc(aValue);
    double frac = std::fabs(aValue - dayPart);
    aDays = static_cast<qint64>(dayPart);
    aMSecOfDay = std::llround(frac * MSecsPerDay);
    // A fraction within half a millisecond of a whole day rounds to 86400000; it is carried into
    // the next day away from zero, so 2.9999999999 decodes as day 3 at 00:00.
    if (aMSecOfDay >= 86400000) {
        aMSecOfDay -= 86400000;
        aDays += aValue < 0 ? -1 : 1;
    }
}
}  // namespace

bool IsLeapYear(int aYear)
{
    return QDate::isLeapYear(aYear);
}

bool TryEncodeDate(int aYear, int aMonth, int aDay, TDateTime& aResult)
{
    // Years are limited to 1..9999 even though QDate accepts a wider range.
    if (aYear < 1 || aYear > 9999) return false;
    QDate d(aYear, aMonth, aDay);
    if (!d.isValid()) return false;
    // daysTo is negative for dates before the epoch.
    aResult = static_cast<double>(kEpoch.daysTo(d));
    return true;
}

TDateTime EncodeDate(int aYear, int aMonth, int aDay)
{
    TDateTime r = 0;
    if (!TryEncodeDate(aYear, aMonth, aDay, r))
        throw EConvertError(QStringLiteral("Invalid argument to date encode"));
    return r;
}

TDateTime EncodeTime(int aHour, int aMinute, int aSecond, int aMSec)
{
    if (aHour < 0 || aHour > 23 || aMinute < 0 || aMinute > 59 || aSecond < 0 || aSecond > 59 || aMSec < 0 || aMSec > 999)
        throw EConvertError(QStringLiteral("Invalid argument to time encode"));
    // Example: 12:00:00.000 is 43200000 ms, which divided by 86400000 is 0.5.
    return (((aHour * 60.0 + aMinute) * 60.0 + aSecond) * 1000.0 + aMSec) / MSecsPerDay;
}

void DecodeDate(TDateTime aValue, int& aYear, int& aMonth, int& aDay)
{
    qint64 days, ms;
    Split(aValue, days, ms);
    QDate d = kEpoch.addDays(days);
    aYear = d.year();
    aMonth = d.month();
    aDay = d.day();
}

void DecodeTime(TDateTime aValue, int& aHour, int& aMinute, int& aSecond, int& aMSec)
{
    qint64 days, ms;
    Split(aValue, days, ms);
    // Split keeps ms below 86400000, so the hour is at most 23.
    aHour = static_cast<int>(ms / 3600000);
    aMinute = static_cast<int>(ms / 60000 % 60);
    aSecond = static_cast<int>(ms / 1000 % 60);
    aMSec = static_cast<int>(ms % 1000);
}

TDateTime QDateToDateTime(const QDate& aValue)
{
    return static_cast<double>(kEpoch.daysTo(aValue));
}

QDate DateTimeToQDate(TDateTime aValue)
{
    int y, m, d;
    DecodeDate(aValue, y, m, d);
    return QDate(y, m, d);
}

TDateTime QDateTimeToDateTime(const QDateTime& aValue)
{
    TDateTime date = QDateToDateTime(aValue.date());
    // The division is by the double MSecsPerDay, so the fraction is kept.
    double time = aValue.time().msecsSinceStartOfDay() / MSecsPerDay;
    // Before the epoch the time is subtracted, so that Split's absolute fraction reads the same
    // time back: day -1 at 06:00 becomes -1.25.
    return date >= 0 ? date + time : date - time;
}

QDateTime DateTimeToQDateTime(TDateTime aValue)
{
    qint64 days, ms;
    Split(aValue, days, ms);
    // UTC serves only as a zone-free tag, so no daylight-saving gap can make the result invalid.
    return QDateTime(kEpoch.addDays(days), QTime::fromMSecsSinceStartOfDay(static_cast<int>(ms)), Qt::UTC);
}

TDateTime Now()
{
    QDateTime now = QDateTime::currentDateTime();
    // The local wall-clock date and time are re-tagged as UTC, which keeps the local reading and
    // drops the zone before converting.
    return QDateTimeToDateTime(QDateTime(now.date(), now.time(), Qt::UTC));
}
