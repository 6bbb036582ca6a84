#pragma once

#include <QDateTime>

// Days since 1899-12-30 with the time of day as fraction; NullDouble is the null date.
using TDateTime = double;

inline constexpr double MSecsPerDay = 86400000.0;

// Raises EConvertError for a date or time that does not exist.
TDateTime EncodeDate(int aYear, int aMonth, int aDay);
TDateTime EncodeTime(int aHour, int aMinute, int aSecond, int aMSec);
bool TryEncodeDate(int aYear, int aMonth, int aDay, TDateTime& aResult);
void DecodeDate(TDateTime aValue, int& aYear, int& aMonth, int& aDay);
void DecodeTime(TDateTime aValue, int& aHour, int& aMinute, int& aSecond, int& aMSec);
bool IsLeapYear(int aYear);

// Conversions at the edges; the QDateTime carries no time zone (Qt::LocalTime
// would turn a time inside a daylight-saving gap invalid).
TDateTime QDateTimeToDateTime(const QDateTime& aValue);
QDateTime DateTimeToQDateTime(TDateTime aValue);
TDateTime QDateToDateTime(const QDate& aValue);
QDate DateTimeToQDate(TDateTime aValue);

// The current local date and time.
TDateTime Now();
