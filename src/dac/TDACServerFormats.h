#pragma once

#include "DateTimeUtils.h"

#include <QString>

// The server kinds the data access framework can connect to.
enum TDACServerDBType {
    dtUnknown = 0,
    dtDBXInterBase = 1,
    dtDBXFirebirdEmbedded = 2,
    dtDBXFirebirdEmbeddedLckFile = 3,
    dtDBXOracle = 4,
    dtDBXOpenODBCMSAccess = 5,
    dtDBXPostgreSQL = 6,
    dtFDFirebirdEmbedded = 7,
    dtFDFirebirdEmbeddedLckFile = 8
};

// The driver family of a kind: none, the first (kinds 1 to 6) or the second (7, 8).
enum TDACConnectionType { ctNone, ctDBX, ctFD };

// Raises "Unknown TDACServerDBType type" for a value outside the enumeration.
TDACConnectionType ConnectionTypeOf(TDACServerDBType aDBType);
bool UsesLockFile(TDACServerDBType aDBType);
bool IsFirebirdKind(TDACServerDBType aDBType);

// How literals of a server kind are written.
struct TDACServerFormats {
    QString DateSeparator;
    QString ShortDateFormat;
    QString TimeSeparator;
    QString LongTimeFormat;
    QString DecimalSeparator;
};

// The formats of a kind; kinds without formats of their own get empty texts.
TDACServerFormats ServerFormatsOf(TDACServerDBType aDBType);

// The process-wide decimal separator (fixed to "." at start-up).
QString ProcessDecimalSeparator();

// SQL literal texts for a server kind; the TDACDatabase methods of the same
// names answer these for the connected kind. aClassName starts the messages.
QString DACServerBooleanToStr(TDACServerDBType aDBType, const QString& aBoolText, bool aQuotedResult);
QString DACServerDateTimeToStr(TDACServerDBType aDBType, bool aQuotedResult, TDateTime aDate);
QString DACServerFloatToStr(TDACServerDBType aDBType, bool aQuotedResult, double aFloat);
QString DACServerSQLUpperCase(TDACServerDBType aDBType, const QString& aStringToDecorate);
bool DACStringIndexCaseSensitive(TDACServerDBType aDBType);

// Single quotes around the text, inner quotes doubled.
QString QuotedStr(const QString& aText);
