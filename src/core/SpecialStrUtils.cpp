/*
 * String helpers in the Delphi manner: 1-based substring copying with range checks,
 * case-insensitive list membership, substring tests, joining, quote removal and blank tests after
 * trimming. The functions do not depend on each other, and CopyFromTo and DeQuotedStr refuse an
 * empty string.
 */
#include "SpecialStrUtils.h"

#include "DelphiFormat.h"
#include "Exceptions.h"

namespace {
const char* const kUnit = "SpecialStrUtils";
}

// Positions are 1-based and inclusive. For "abcdef" with 2 and 4 the checks pass and mid(1, 3)
// yields "bcd". Both positions must lie in 1..len, and From may not exceed To.
QString CopyFromTo(const QString& aText, int aFrom, int aTo)
{
    const int len = static_cast<int>(aText.size());
    KAVELO_ASSERT(len > 0, Format("%s.%s : Empty string", {kUnit, "CopyFromTo"}));
    KAVELO_ASSERT(aFrom >= 1 && aFrom <= len, Format("%s.%s : From (%d) outside [1 .. %d]", {kUnit, "CopyFromTo", aFrom, len}));
    KAVELO_ASSERT(aTo >= 1 && aTo <= len, Format("%s.%s : To (%d) outside [1 .. %d]", {kUnit, "CopyFromTo", aTo, len}));
    KAVELO_ASSERT(aFrom <= aTo, Format("%s.%s : From (%d) after To (%d)", {kUnit, "CopyFromTo", aFrom, aTo}));
    return aText.mid(aFrom - 1, aTo - aFrom + 1);
}

// An empty list gives false.
bool SameTextAsOneOf(const QString& aText, const QStringList& aList)
{
    for (const QString& s : aList)
        if (aText.compare(s, Qt::CaseInsensitive) == 0) return true;
    return false;
}

// An empty list gives true.
bool ContainsAll(const QString& aText, const QStringList& aSubStrings)
{
    for (const QString& s : aSubStrings)
        if (!aText.contains(s)) return false;
    return true;
}

QString JoinStrings(const QStringList& aList, const QString& aSeparator)
{
    return aList.join(aSeparator);
}

// Text that does not start with aQuote comes back unchanged. Otherwise a doubled quote becomes
// one, and the first single quote ends the result, so "a""b"x gives a"b. Without a closing quote,
// everything after the opening one is kept.
QString DeQuotedStr(const QString& aText, QChar aQuote)
{
    if (aText.isEmpty()) throw Exception(Format("%s.DeQuotedStr: Empty string", {kUnit}));
    if (aText[0] != aQuote) return aText;
    QString r;
    qsizetype i = 1;
    while (i < aText.size()) {
        if (aText[i] == aQuote) {
            if (i + 1 < aText.size() && aText[i + 1] == aQuote) {
                r += aQuote;
                i += 2;
                continue;
            }
            return r;  // closing quote: the rest is dropped
        }
        r += aText[i++];
    }
    return r;
}

bool IsEmptyStr(const QString& aText)
{
    return aText.trimmed().isEmpty();
}

bool IsNotEmptyStr(const QString& aText)
{
    return !IsEmptyStr(aText);
}
