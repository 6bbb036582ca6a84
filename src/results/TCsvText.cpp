/*
 * Formats CSV output. TCsvMinuteText writes fixed-width minute timestamps into a caller's buffer
 * and keeps the date part of the last day it saw. CsvText and CsvField turn one text into one CSV
 * field, CsvField as UTF-8 bytes.
 */
#include "TCsvText.h"

#include "DateTimeUtils.h"

#include <cstdio>
#include <cstring>

char* TCsvMinuteText::Write(char* aOut, long long aMinutes)
{
    // Floor division, so negative minutes fall on the day before: -1 gives day -1 and minute 1439,
    // written "23:59".
    const long long day = aMinutes >= 0 ? aMinutes / 1440 : -((-aMinutes + 1439) / 1440);
    // FDayText[0] is 0 only before the first call, when FDay's 0 has not yet been decoded.
    if (day != FDay || FDayText[0] == 0) {
        int y, m, d;
        DecodeDate(static_cast<double>(day), y, m, d);
        std::snprintf(FDayText, sizeof FDayText, "%04d-%02d-%02d ", y, m, d);
        FDay = day;
    }
    const int minute = static_cast<int>(aMinutes - day * 1440);
    std::memcpy(aOut, FDayText, 11);
    aOut[11] = char('0' + minute / 600);
    aOut[12] = char('0' + minute / 60 % 10);
    aOut[13] = ':';
    aOut[14] = char('0' + minute % 60 / 10);
    aOut[15] = char('0' + minute % 10);
    return aOut + 16;
}

QString CsvText(const QString& aText)
{
    QString text = aText;
    // The apostrophe goes in before the quoting test, so a text starting with a carriage return
    // gets both the apostrophe and the quotes.
    if (!text.isEmpty() && QStringLiteral("=+-@\t\r").contains(text.front())) text.prepend(QLatin1Char('\''));
    if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"')) && !text.contains(QLatin1Char('\n')) &&
        !text.contains(QLatin1Char('\r')))
        return text;
    text.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + text + QLatin1Char('"');
}

QByteArray CsvField(const QString& aText)
{
    return CsvText(aText).toUtf8();
}
