/*
 * Writes values as SQL literal text for each server kind, and maps kinds to their driver family,
 * lock-file use and Firebird membership. ServerFormatsOf gives each kind's date, time and decimal
 * patterns. DACServerDateTimeToStr passes these patterns through FormatPattern, which decodes the
 * value once and expands each letter run into padded digits. Kinds a function does not handle
 * raise an Exception naming the TDACDatabase method. dtDBXPostgreSQL has no formats, so the date,
 * float and case-sensitivity functions raise for it; only DACServerSQLUpperCase serves it.
 */
#include "TDACServerFormats.h"

#include "DelphiFormat.h"
#include "Exceptions.h"

namespace {
const char* const kClass = "TDACDatabase";

[[noreturn]] void RaiseUnknownDatabaseType(const char* aMethod)
{
    throw Exception(Format("%s.%s: Unknown database type.", {kClass, aMethod}));
}

// Pads with zeros up to the width but never cuts: Digits(7, 2) gives "07" and Digits(123, 2) gives
// "123".
QString Digits(int aValue, int aWidth)
{
    return QString::number(aValue).rightJustified(aWidth, QLatin1Char('0'));
}

// Writes a date or time pattern: y year, m month (minutes in a time pattern),
// d day, h hour, n minutes, s seconds, z milliseconds; the run length is the
// minimum number of digits (a run of two "y" gives the year's last two digits).
QString FormatPattern(const QString& aPattern, bool aTimePattern, TDateTime aValue)
{
    int year, month, day, hour, minute, second, msec;
    DecodeDate(aValue, year, month, day);
    DecodeTime(aValue, hour, minute, second, msec);
    QString out;
    for (qsizetype i = 0; i < aPattern.size();) {
        const QChar c = aPattern[i].toLower();
        // Counts a run of the same letter case-insensitively, so "YYYY-MM-DD" expands the same way
        // as "yyyy-mm-dd".
        qsizetype run = 1;
        while (i + run < aPattern.size() && aPattern[i + run].toLower() == c) ++run;
        const int width = static_cast<int>(run);
        switch (c.unicode()) {
        // A run of one or two gives the year modulo 100, padded to two digits; a run of three or
        // more gives the whole year.
        case 'y': out += width <= 2 ? Digits(year % 100, 2) : Digits(year, width); break;
        // In "hh:mm:ss.zzz" the "mm" means minutes, so 9:05:03.007 comes out as "09:05:03.007".
        case 'm': out += aTimePattern ? Digits(minute, width) : Digits(month, width); break;
        case 'd': out += Digits(day, width); break;
        case 'h': out += Digits(hour, width); break;
        case 'n': out += Digits(minute, width); break;
        case 's': out += Digits(second, width); break;
        case 'z': out += Digits(msec, width); break;
        // Separators, spaces and any other character are copied through unchanged.
        default: out += aPattern.mid(i, run); break;
        }
        i += run;
    }
    return out;
}

bool IsMidnight(TDateTime aValue)
{
    int hour, minute, second, msec;
    DecodeTime(aValue, hour, minute, second, msec);
    return hour == 0 && minute == 0 && second == 0 && msec == 0;
}
}  // namespace

// The switch has no default, so a value outside the enumeration falls through to the throw below.
TDACConnectionType ConnectionTypeOf(TDACServerDBType aDBType)
{
    switch (aDBType) {
    case dtUnknown: return ctNone;
    case dtDBXInterBase:
    case dtDBXFirebirdEmbedded:
    case dtDBXFirebirdEmbeddedLckFile:
    case dtDBXOracle:
    case dtDBXOpenODBCMSAccess:
    case dtDBXPostgreSQL: return ctDBX;
    case dtFDFirebirdEmbedded:
    case dtFDFirebirdEmbeddedLckFile: return ctFD;
    }
    throw Exception(QStringLiteral("Unknown TDACServerDBType type"));
}

bool UsesLockFile(TDACServerDBType aDBType)
{
    return aDBType == dtDBXFirebirdEmbeddedLckFile || aDBType == dtFDFirebirdEmbeddedLckFile;
}

bool IsFirebirdKind(TDACServerDBType aDBType)
{
    return aDBType == dtDBXFirebirdEmbedded || aDBType == dtDBXFirebirdEmbeddedLckFile || aDBType == dtFDFirebirdEmbedded ||
           aDBType == dtFDFirebirdEmbeddedLckFile;
}

QString ProcessDecimalSeparator()
{
    return QStringLiteral(".");
}

TDACServerFormats ServerFormatsOf(TDACServerDBType aDBType)
{
    switch (aDBType) {
    case dtDBXInterBase:
    case dtDBXFirebirdEmbedded:
    case dtDBXFirebirdEmbeddedLckFile:
    case dtFDFirebirdEmbedded:
    case dtFDFirebirdEmbeddedLckFile:
        // Firebird and InterBase kinds write the year first; Oracle below writes the day first.
        return {QStringLiteral("/"), QStringLiteral("yyyy/MM/dd"), QStringLiteral(":"), QStringLiteral("hh:mm:ss.zzz"),
                QStringLiteral(".")};
    case dtDBXOracle:
        return {QStringLiteral("/"), QStringLiteral("dd/mm/yyyy"), QStringLiteral(":"), QStringLiteral("hh:mm:ss.zzz"),
                QStringLiteral(".")};
    case dtDBXOpenODBCMSAccess:
        return {QStringLiteral("-"), QStringLiteral("YYYY-MM-DD"), QStringLiteral(":"), QStringLiteral("hh:mm:ss.zzz"),
                ProcessDecimalSeparator()};
    // Kinds without formats of their own get empty patterns here.
    default: return {};
    }
}

QString QuotedStr(const QString& aText)
{
    QString s = aText;
    s.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + s + QLatin1Char('\'');
}

QString DACServerBooleanToStr(TDACServerDBType aDBType, const QString& aBoolText, bool aQuotedResult)
{
    // MS Access gets the boolean text unquoted even when quoting is asked for.
    if (aQuotedResult && aDBType != dtDBXOpenODBCMSAccess) return QuotedStr(aBoolText);
    return aBoolText;
}

QString DACServerDateTimeToStr(TDACServerDBType aDBType, bool aQuotedResult, TDateTime aDate)
{
    const TDACServerFormats f = ServerFormatsOf(aDBType);
    QString text = FormatPattern(f.ShortDateFormat, false, aDate);
    // A value at exactly midnight is written as its date alone, without a time part.
    if (!IsMidnight(aDate)) text += QLatin1Char(' ') + FormatPattern(f.LongTimeFormat, true, aDate);
    switch (aDBType) {
    case dtDBXInterBase:
    case dtDBXFirebirdEmbedded:
    case dtDBXFirebirdEmbeddedLckFile:
    case dtDBXOracle:
    case dtFDFirebirdEmbedded:
    case dtFDFirebirdEmbeddedLckFile: return aQuotedResult ? QuotedStr(text) : text;
    case dtDBXOpenODBCMSAccess:
        // For MS Access a text only as long as the date pattern has no time part; a zero time is
        // added, and the text is always wrapped in an ODBC {ts '...'} escape, whatever
        // aQuotedResult says.
        if (text.size() == f.ShortDateFormat.size()) text += QStringLiteral(" 00:00:00");
        return Format("{ts %s}", {QuotedStr(text)});
    default: RaiseUnknownDatabaseType("ServerDateTimeToStr");
    }
}

QString DACServerFloatToStr(TDACServerDBType aDBType, bool aQuotedResult, double aFloat)
{
    // Uses 15 significant digits with "." as the decimal point; each kind's separator is then put
    // in its place.
    QString text = FloatToStrGeneral(aFloat, 15);
    switch (aDBType) {
    case dtDBXInterBase:
    case dtDBXFirebirdEmbedded:
    case dtDBXFirebirdEmbeddedLckFile:
    case dtDBXOracle:
    case dtFDFirebirdEmbedded:
    case dtFDFirebirdEmbeddedLckFile:
        text.replace(QLatin1Char('.'), ServerFormatsOf(aDBType).DecimalSeparator);
        return aQuotedResult ? QuotedStr(text) : text;
    // MS Access numbers are never quoted, whatever aQuotedResult says.
    case dtDBXOpenODBCMSAccess: return text.replace(QLatin1Char('.'), ProcessDecimalSeparator());
    default: RaiseUnknownDatabaseType("ServerFloatToStr");
    }
}

QString DACServerSQLUpperCase(TDACServerDBType aDBType, const QString& aStringToDecorate)
{
    switch (aDBType) {
    case dtDBXOpenODBCMSAccess: return Format("UCASE(%s)", {aStringToDecorate});
    case dtDBXInterBase:
    case dtDBXFirebirdEmbedded:
    case dtDBXFirebirdEmbeddedLckFile:
    case dtDBXOracle:
    case dtDBXPostgreSQL:
    case dtFDFirebirdEmbedded:
    case dtFDFirebirdEmbeddedLckFile: return Format("UPPER(%s)", {aStringToDecorate});
    default: RaiseUnknownDatabaseType("ServerSQLUpperCase");
    }
}

bool DACStringIndexCaseSensitive(TDACServerDBType aDBType)
{
    switch (aDBType) {
    // dtUnknown gets its own message, separate from values outside the enumeration.
    case dtUnknown: throw Exception(Format("%s.%s: DBType=Unknown is illegal", {kClass, "StringIndexCaseSensitive"}));
    case dtDBXOpenODBCMSAccess: return false;
    case dtDBXInterBase:
    case dtDBXFirebirdEmbedded:
    case dtDBXFirebirdEmbeddedLckFile:
    case dtDBXOracle:
    case dtFDFirebirdEmbedded:
    case dtFDFirebirdEmbeddedLckFile: return true;
    default: throw Exception(Format("%s.%s: Unknown DBType", {kClass, "StringIndexCaseSensitive"}));
    }
}
