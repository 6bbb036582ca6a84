/*
 * Holds a model output file in memory as trimmed lines (FData) with an upper-case copy (FDataUC),
 * kept index for index. Every search compares against FDataUC, while answers and tables come from
 * FData. Load fills both lists once per construction, the one-argument constructor then rewrites
 * values below the detection limit, and ReplaceLine keeps the two lists in step afterwards.
 * Navigation methods check their start index first and answer -1 or throw when nothing is found.
 * GetTable and GetKAVELOReport cut out ranges of the lines those searches locate.
 */
#include "TVelderwerkFileReader.h"

#include "AnsiText.h"
#include "DelphiFormat.h"
#include "Exceptions.h"
#include "SpecialStrUtils.h"
#include "TLineParse.h"

#include <QFile>
#include <cstring>

namespace {
const char* const kClass = "TVelderwerkFileReader";

QString NotLocatedMessage(const char* aMethod, const QString& aWhat)
{
    return Format("%s.%s : Could not locate line=\"%s\"", {kClass, aMethod, aWhat});
}

// The words of a search in the case of the upper-case lines.
QStringList UpperWords(const QStringList& aWords)
{
    QStringList r;
    r.reserve(aWords.size());
    for (const QString& w : aWords) r.append(w.toUpper());
    return r;
}

// An empty line is never a match, whatever the words, so blank lines cannot be located this way.
bool IsLineWithWords(const QString& aLineUC, const QStringList& aWordsUC)
{
    return !aLineUC.isEmpty() && ContainsAll(aLineUC, aWordsUC);
}
}  // namespace

TVelderwerkFileReader::TVelderwerkFileReader(const QString& aFilePath)
{
    Load(aFilePath, "Create");
    // values below the model's detection limit are written as "< 1e-6"
    for (qsizetype i = 0; i < FData.size(); ++i) {
        // The cheap test skips most lines, so only lines that hold the limit go through the two
        // replacements.
        if (!FData[i].contains(QLatin1String("1e-6"), Qt::CaseInsensitive)) continue;
        // The spaced spelling is replaced first, and either spelling becomes half the limit
        // (0.5e-6).
        FData[i].replace(QStringLiteral("< 1e-6"), QStringLiteral("0.5e-6"), Qt::CaseInsensitive);
        FData[i].replace(QStringLiteral("<1e-6"), QStringLiteral("0.5e-6"), Qt::CaseInsensitive);
        // Rebuilt so that FDataUC stays the upper-case copy of FData at the same index, and
        // searches see the rewritten text.
        FDataUC[i] = FData[i].toUpper();
    }
}

TVelderwerkFileReader::TVelderwerkFileReader(const QString& aFilePath, int aMaxLineCount)
{
    // The count is only checked. This constructor loads every line and leaves "< 1e-6" as written.
    KAVELO_ASSERT(aMaxLineCount >= 1, Format("%s.%s : MaxLineCount must be >= 1 (%d).", {kClass, "Create", aMaxLineCount}));
    Load(aFilePath, "Create");
}

void TVelderwerkFileReader::Load(const QString& aFilePath, const char* aMethod)
{
    if (aFilePath.isEmpty()) throw EInOutError(Format("%s.%s : empty file name.", {kClass, aMethod}));
    if (!QFile::exists(aFilePath))
        throw EInOutError(Format("%s.%s : File \"%s\" does not exist", {kClass, aMethod, aFilePath}));
    FFilePath = aFilePath;
    FData = TFileReader::ReadFileAsArray(aFilePath, true);
    FDataUC.reserve(FData.size());
    // Each line is trimmed before its upper-case copy is taken, so both lists hold trimmed text
    // and line searches ignore leading and trailing blanks.
    for (QString& line : FData) {
        line = line.trimmed();
        FDataUC.append(line.toUpper());
    }
}

void TVelderwerkFileReader::CheckIndex(int aIndex, const char* aMethod) const
{
    // The valid range is 0 to GetLineCount() - 1, so on an empty file every index fails here.
    KAVELO_ASSERT(aIndex >= 0 && aIndex < GetLineCount(),
                  Format("%s.%s : Index (%d) not in range of 0 to %d.", {kClass, aMethod, aIndex, GetLineCount() - 1}));
}

bool TVelderwerkFileReader::IsDataLine(const QString& aLine)
{
    // Lines are already trimmed, so an indented "*" line also counts as a comment line.
    return !aLine.isEmpty() && !aLine.startsWith(QLatin1Char('*'));
}

QString TVelderwerkFileReader::GetLine(int aIndex) const
{
    CheckIndex(aIndex, "GetLine");
    return FData[aIndex];
}

int TVelderwerkFileReader::LocateByLine(const QString& aLine, bool aMustFind) const
{
    const QString lineUC = aLine.toUpper();
    // indexOf compares whole lines, so aLine must equal a trimmed line in full, not just a part of
    // one.
    const int index = static_cast<int>(FDataUC.indexOf(lineUC));
    if (index < 0 && aMustFind) throw Exception(NotLocatedMessage("LocateByLine", aLine));
    return index < 0 ? -1 : index;
}

int TVelderwerkFileReader::LocateByLineWithWords(const QStringList& aWords, bool aMustFind) const
{
    const QStringList wordsUC = UpperWords(aWords);
    for (int i = 0; i < GetLineCount(); ++i)
        if (IsLineWithWords(FDataUC[i], wordsUC)) return i;
    if (aMustFind) throw Exception(NotLocatedMessage("LocateByLineWithWords", aWords.join(QLatin1Char(','))));
    return -1;
}

int TVelderwerkFileReader::LocateByLineWithWords(const QByteArray& aFileBytes, const QStringList& aWords, bool aMustFind)
{
    const QStringList wordsUC = UpperWords(aWords);
    // lines as ReadFileAsArray cuts them, the last one also unterminated
    const char* p = aFileBytes.constData();
    const char* const end = p + aFileBytes.size();
    for (int index = 0; p < end; ++index) {
        const char* next = nullptr;
        const char* lineEnd = TFileReader::LineEnd(p, end, &next);
        if (IsLineWithWords(FromAnsi(p, lineEnd - p).trimmed().toUpper(), wordsUC)) return index;
        p = next;
    }
    if (aMustFind) throw Exception(NotLocatedMessage("LocateByLineWithWords", aWords.join(QLatin1Char(','))));
    return -1;
}

int TVelderwerkFileReader::DownUntilStartingWith(int aIndex, const QString& aStartingWith, bool aMustFind) const
{
    CheckIndex(aIndex, "DownUntilStartingWith");
    const QString startUC = aStartingWith.toUpper();
    // The search starts below aIndex, so aIndex itself is never tested; the same holds for the
    // other Down and Up searches.
    for (int i = aIndex + 1; i < GetLineCount(); ++i)
        if (FDataUC[i].startsWith(startUC)) return i;
    if (aMustFind)
        throw Exception(Format("%s.%s : Could not locate StartingWith=\"%s\"", {kClass, "DownUntilStartingWith", aStartingWith}));
    return -1;
}

int TVelderwerkFileReader::DownUntilDataLine(int aIndex, bool aMustFind) const
{
    CheckIndex(aIndex, "DownUntilDataLine");
    for (int i = aIndex + 1; i < GetLineCount(); ++i)
        if (IsDataLine(FData[i])) return i;
    if (aMustFind) throw Exception(Format("Could not DownUntilDataLine starting from LineNo: %d", {aIndex}));
    return -1;
}

int TVelderwerkFileReader::UpUntilDataLine(int aIndex, bool aMustFind) const
{
    CheckIndex(aIndex, "UpUntilDataLine");
    for (int i = aIndex - 1; i >= 0; --i)
        if (IsDataLine(FData[i])) return i;
    if (aMustFind) throw Exception(Format("Could not UpUntilDataLine starting from LineNo: %d", {aIndex}));
    return -1;
}

int TVelderwerkFileReader::DownUntilLastDataLine(int aIndex) const
{
    CheckIndex(aIndex, "DownUntilLastDataLine");
    for (int i = aIndex + 1; i < GetLineCount(); ++i)
        if (!IsDataLine(FData[i])) return i - 1;
    return GetLineCount() - 1;
}

int TVelderwerkFileReader::UpUntilFirstDataLine(int aIndex) const
{
    CheckIndex(aIndex, "UpUntilFirstDataLine");
    for (int i = aIndex - 1; i >= 0; --i)
        if (!IsDataLine(FData[i])) return i + 1;
    return 0;
}

int TVelderwerkFileReader::DownUntilEmptyLine(int aIndex) const
{
    CheckIndex(aIndex, "DownUntilEmptyLine");
    for (int i = aIndex + 1; i < GetLineCount(); ++i)
        if (FData[i].isEmpty()) return i;
    // There is no aMustFind here, so running off the end always throws.
    throw Exception(Format("Could not DownUntilEmptyLine starting from LineNo: %d", {aIndex}));
}

int TVelderwerkFileReader::UpUntilEmptyLine(int aIndex) const
{
    CheckIndex(aIndex, "UpUntilEmptyLine");
    for (int i = aIndex - 1; i >= 0; --i)
        if (FData[i].isEmpty()) return i;
    throw Exception(Format("Could not UpUntilEmptyLine starting from LineNo: %d", {aIndex}));
}

void TVelderwerkFileReader::ReplaceLine(int aIndex, const QString& aReplaceString)
{
    CheckIndex(aIndex, "ReplaceLine");
    // Both lists change together. The replacement is stored as given, without trimming.
    FData[aIndex] = aReplaceString;
    FDataUC[aIndex] = aReplaceString.toUpper();
}

TStringTable TVelderwerkFileReader::GetTable(int aStartIdx, int aEndIdx, const QString& aSepars) const
{
    CheckIndex(aStartIdx, "GetTable");
    CheckIndex(aEndIdx, "GetTable");
    // Both ends must be valid indices, and a single line (start equal to end) is allowed.
    KAVELO_ASSERT(aStartIdx <= aEndIdx, Format("%s.%s : StartIdx (%d) after EndIdx (%d).", {kClass, "GetTable", aStartIdx, aEndIdx}));
    TLineParse parse;
    parse.SetSeparators(aSepars);
    TStringTable table;
    table.reserve(aEndIdx - aStartIdx + 1);
    int colCount = 0;
    for (int i = aStartIdx; i <= aEndIdx; ++i) {
        parse.SetLine(FData[i]);
        // For example, a first line "a b c" fixes 3 columns: a later "x y" gives x, y and an empty
        // cell, and "p q r s" loses s.
        if (i == aStartIdx) colCount = parse.Count();
        QStringList row(colCount);
        for (int c = 0; c < colCount && c < parse.Count(); ++c) row[c] = parse.Word(c);
        table.append(std::move(row));
    }
    return table;
}

void TVelderwerkFileReader::GetKAVELOReport(const QString& aReportName, QStringList& aReport) const
{
    aReport.clear();
    const int first = LocateByLine(Format("* KAVELO REPORT: %s", {aReportName}), true);
    const int last = LocateByLine(Format("* End of KAVELO REPORT: %s", {aReportName}), true);
    for (int i = first; i < last; ++i) aReport.append(FData[i]);
}
