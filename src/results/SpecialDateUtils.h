#pragma once

#include <QString>

// The whole day number (days since 1899-12-30) of a date written as day,
// separator, three-letter month name, separator, four-digit year: 10 characters
// with a one-digit day or 11 with a two-digit day (01-Jan-1980, 1-JAN-1980).
// Month names ignore case; "MEI" and "OKT" are May and October.
int DecodeDateDDSMMMSYYYY(const QString& aDate, const QString& aSeparator);

// The month number of an upper-case three-letter month name; 0 for none.
int MonthOfName(const QString& aNameUC);
