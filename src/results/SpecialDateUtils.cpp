/*
 * Turns a date text such as "01-JAN-1980" into a whole day number. The text's length fixes where
 * the day ends, and the two separators must stand at their positions. The month name is looked up
 * in a table that also holds the "MEI" and "OKT" spellings. Every malformed input raises
 * EConvertError naming the unit and function.
 */
#include "SpecialDateUtils.h"

#include "ConvertUtils.h"
#include "DateTimeUtils.h"
#include "DelphiFormat.h"
#include "Exceptions.h"

#include <cmath>

namespace {
const char* const kUnit = "SpecialDateUtils";
const char* const kFunction = "DecodeDateDDSMMMSYYYY";

struct TMonthName {
    const char* Name;
    int Month;
};
constexpr TMonthName kMonths[] = {
    {"JAN", 1}, {"FEB", 2}, {"MAR", 3}, {"APR", 4}, {"MAY", 5},  {"MEI", 5},  {"JUN", 6},
    {"JUL", 7}, {"AUG", 8}, {"SEP", 9}, {"OCT", 10}, {"OKT", 10}, {"NOV", 11}, {"DEC", 12},
};
}  // namespace

// A linear search of kMonths; the caller upper-cases the name first, since the table holds
// upper-case names only.
int MonthOfName(const QString& aNameUC)
{
    for (const TMonthName& m : kMonths)
        if (aNameUC == QLatin1String(m.Name)) return m.Month;
    return 0;
}

int DecodeDateDDSMMMSYYYY(const QString& aDate, const QString& aSeparator)
{
    if (aSeparator.size() != 1)
        throw EConvertError(Format("%s.%s : Separator (%s) must be exactly 1 character.", {kUnit, kFunction, aSeparator}));
    if (aDate.size() != 10 && aDate.size() != 11)
        throw EConvertError(Format("%s.%s : Date \"%s\" has incorrect length.", {kUnit, kFunction, aDate}));
    // 10 characters give a one-digit day, 11 a two-digit one. For "01-JAN-1980" dayLength is 2,
    // the separators sit at 2 and 6, the month at 3..5 and the year at 7..10.
    const int dayLength = static_cast<int>(aDate.size()) - 9;
    const QChar sep = aSeparator[0];
    if (aDate[dayLength] != sep || aDate[dayLength + 4] != sep)
        throw EConvertError(Format("%s.%s : Date \"%s\" has incorrect formatting.", {kUnit, kFunction, aDate}));
    const int day = StrToInt(aDate.left(dayLength));
    const QString monthName = aDate.mid(dayLength + 1, 3).toUpper();
    const int year = StrToInt(aDate.mid(dayLength + 5, 4));
    const int month = MonthOfName(monthName);
    if (month == 0)
        throw EConvertError(Format("%s.%s : Unable to decode month \"%s\" in kavelo out file.", {kUnit, kFunction, monthName}));
    return static_cast<int>(std::lround(EncodeDate(year, month, day)));
}
