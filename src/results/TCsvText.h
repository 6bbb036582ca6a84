#pragma once

#include <QByteArray>
#include <QString>

// "yyyy-MM-dd hh:mm" of minutes since the date origin, for CSV files of many rows: the
// day's text is made once per day, so the dates must come in rising order to be fast.
class TCsvMinuteText {
public:
    // Writes 16 characters at aOut and returns the position after them.
    char* Write(char* aOut, long long aMinutes);

private:
    long long FDay = 0;
    char FDayText[24] = {};
};

// A CSV field: quoted, quotes doubled, when it holds a comma, a quote or a line break. A text a
// spreadsheet would take for a formula (its first character =, +, -, @, a tab or a carriage
// return) gets a leading apostrophe, which the spreadsheet shows as text.
QString CsvText(const QString& aText);
QByteArray CsvField(const QString& aText);
