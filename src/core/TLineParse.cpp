/*
 * SetLine scans the line once and records each word as a 1-based start and end in two parallel
 * TIntegerLists; Word and WordsFrom later cut the stored line using those positions. A quote
 * character flips an in-quotes state, and separators inside quotes do not cut. Separators, quote
 * character and SeparateRepetitive only affect the next SetLine, so they must be set before it.
 */
#include "TLineParse.h"

#include "DelphiFormat.h"
#include "Exceptions.h"

namespace {
const char* const kClass = "TLineParse";
}

// The defaults are a comma as the only separator and a double quote as the quote character.
TLineParse::TLineParse() : FSeparators(QStringLiteral(",")), FQuoteChar(QLatin1Char('"')) {}

void TLineParse::SetSeparators(const QString& aSeparators)
{
    KAVELO_ASSERT(!aSeparators.isEmpty(), Format("%s.%s : Separators cannot be empty", {kClass, "SetSeparators"}));
    // This check and the one in SetQuoteChar keep the separators and the quote character apart.
    // SetLine tests for the quote first, so a shared character would never cut.
    KAVELO_ASSERT(!aSeparators.contains(FQuoteChar),
                  Format("%s.%s : Separators cannot contain the quote character (%s)", {kClass, "SetSeparators", FQuoteChar}));
    FSeparators = aSeparators;
}

void TLineParse::SetQuoteChar(const QString& aQuoteChar)
{
    KAVELO_ASSERT(aQuoteChar.size() == 1,
                  Format("%s.%s : QuoteChar must be exactly 1 character (%s)", {kClass, "SetQuoteChar", aQuoteChar}));
    KAVELO_ASSERT(!FSeparators.contains(aQuoteChar[0]),
                  Format("%s.%s : QuoteChar cannot be a separator (%s)", {kClass, "SetQuoteChar", aQuoteChar}));
    FQuoteChar = aQuoteChar[0];
}

void TLineParse::SetLine(const QString& aLine)
{
    FLine = aLine;
    FBeginList.Clear();
    FEndList.Clear();
    const int len = static_cast<int>(aLine.size());
    int previousCut = 0;
    bool inQuotes = false;
    auto addWord = [&](int cut) {
        // cut and previousCut are 1-based separator positions, with 0 and len+1 acting as virtual
        // separators. A word exists only when at least one character lies between them. For "a,,b"
        // the cuts are 2, 3 and 5; the span from 2 to 3 is empty, so it becomes a (-1,-1) word
        // only when SeparateRepetitive is on, and is skipped otherwise.
        if (cut >= previousCut + 2) {
            FBeginList.Add(previousCut + 1);
            FEndList.Add(cut - 1);
        } else if (FSeparateRepetitive) {
            FBeginList.Add(-1);
            FEndList.Add(-1);
        }
        previousCut = cut;
    };
    for (int pos = 1; pos <= len; ++pos) {
        const QChar c = aLine[pos - 1];
        if (c == FQuoteChar)
            inQuotes = !inQuotes;
        else if (!inQuotes && FSeparators.contains(c))
            addWord(pos);
    }
    // The end of the line acts as a final separator, so the last word is recorded. An empty line
    // gives one empty word when SeparateRepetitive is on, and a Count of 0 otherwise.
    addWord(len + 1);
}

void TLineParse::CheckIndex(int aIndex, const char* aMethod) const
{
    KAVELO_ASSERT(aIndex >= 0 && aIndex < Count(),
                  Format("%s.%s : Index %d out of range [0 .. %d]", {kClass, aMethod, aIndex, Count() - 1}));
}

QString TLineParse::Word(int aIndex) const
{
    CheckIndex(aIndex, "GetWord");
    const int begin = FBeginList[aIndex];
    if (begin < 0) return QString();
    // mid takes a 0-based start, hence begin - 1; the length is end - begin + 1. Spaces around the
    // word are trimmed before the quotes are checked.
    QString w = FLine.mid(begin - 1, FEndList[aIndex] - begin + 1).trimmed();
    // Only one quote at the very start and one at the very end are stripped; quotes inside the
    // word stay.
    if (w.startsWith(FQuoteChar)) w.remove(0, 1);
    if (w.endsWith(FQuoteChar)) w.chop(1);
    return w;
}

QString TLineParse::WordsFrom(int aIndex) const
{
    CheckIndex(aIndex, "GetWordsFrom");
    const int begin = FBeginList[aIndex];
    if (begin < 0) return QString();
    // Unlike Word, the rest of the line keeps its separators and quote characters; only the outer
    // whitespace is trimmed.
    return FLine.mid(begin - 1).trimmed();
}
