#pragma once

#include <QString>
#include <QStringList>

// The characters from 1-based position aFrom to aTo, both included.
QString CopyFromTo(const QString& aText, int aFrom, int aTo);
// aText equals one of aList, ignoring case.
bool SameTextAsOneOf(const QString& aText, const QStringList& aList);
// aText contains every one of aSubStrings.
bool ContainsAll(const QString& aText, const QStringList& aSubStrings);
QString JoinStrings(const QStringList& aList, const QString& aSeparator);
// Removes the surrounding quote characters (the first character) and undoubles the inner ones.
QString DeQuotedStr(const QString& aText, QChar aQuote = QLatin1Char('"'));
// Empty after trimming.
bool IsEmptyStr(const QString& aText);
bool IsNotEmptyStr(const QString& aText);
