#include "TInputDifference.h"

#include "AnsiText.h"
#include "DelphiFormat.h"
#include "Exceptions.h"
#include "FileUtils.h"
#include "KaveloTables.gen.h"
#include "TCollectionGenerator.h"
#include "TInputFieldNames.h"
#include "TRunFiles.h"
#include "TRunStatuses.h"

#include <QFile>
#include <QHash>

#include <algorithm>
#include <vector>

namespace TInputDifference {

namespace {

QString RunName(int aRunID)
{
    const auto runs = TCollectionGenerator::GenRun(aRunID, false);
    if (runs->Count() == 0) throw EInOutError(Format("Run %d not found", {aRunID}));
    return Format("Run %d %s", {aRunID, runs->Item(0)->CAPTION()});
}

// The words before a line's comment, units in brackets left out.
QStringList WordsBeforeComment(const QString& aLine)
{
    const qsizetype bang = aLine.indexOf(QLatin1Char('!'));
    QStringList words = (bang < 0 ? aLine : aLine.left(bang)).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    words.removeIf([](const QString& w) { return w.startsWith(QLatin1Char('(')); });
    return words;
}

bool IsComment(const QString& aTrimmed)
{
    return aTrimmed.isEmpty() || aTrimmed.startsWith(QLatin1Char('*')) || aTrimmed.startsWith(QLatin1Char('!'));
}

// The "@@" heading of a hunk: the section the first line of the hunk lies in.
QString SectionOf(const QStringList& aLines, int aIndex)
{
    for (int i = std::min<int>(aIndex, static_cast<int>(aLines.size()) - 1); i >= 0; --i)
        if (aLines.at(i).startsWith(QLatin1String("* Section"))) return aLines.at(i).mid(2).trimmed();
    return QString();
}

void Label(TDiffRow& aRow, const TInputText& aLeft, const TInputText& aRight)
{
    // the keyword of the side that has the line, the right (the newer) first
    const bool right = aRow.Right >= 0;
    const TInputText& side = right ? aRight : aLeft;
    const int line = right ? aRow.Right : aRow.Left;
    aRow.Keyword = KeywordOf(side.Lines, line);
    QStringList columns;
    if (aRow.Right >= 0 && aRow.Right < aRight.Columns.size()) columns << aRight.Columns.at(aRow.Right);
    if (aRow.Left >= 0 && aRow.Left < aLeft.Columns.size()) columns << aLeft.Columns.at(aRow.Left);
    aRow.Caption = CaptionOf(columns);
}

}  // namespace

TInputText Current(int aRunID)
{
    TInputText text;
    text.Title = RunName(aRunID) + QStringLiteral(" (now)");
    TRunStatuses::TCurrentInput input = TRunStatuses::CurrentInput(aRunID);
    text.Lines = std::move(input.Lines);
    text.Columns = std::move(input.Columns);
    return text;
}

TInputText Calculated(int aRunID)
{
    TInputText text;
    text.Title = RunName(aRunID) + QStringLiteral(" (calculated)");
    const QString path = TRunFiles::InputFile(aRunID);
    QFile file(path);
    if (!file.exists()) throw EInOutError(Format("Run %d has no calculated input file (%s): calculate it first", {aRunID, path}));
    const QString problem = WholeFileProblem(path);
    if (!problem.isEmpty()) throw EInOutError(problem);
    if (!file.open(QIODevice::ReadOnly)) throw EInOutError(Format("Cannot read %s: %s", {path, file.errorString()}));
    QString all = FromAnsi(file.readAll());
    all.remove(QLatin1Char('\r'));
    text.Lines = all.split(QLatin1Char('\n'));
    // the last line ends like the others
    if (!text.Lines.isEmpty() && text.Lines.last().isEmpty()) text.Lines.removeLast();
    // the file keeps no columns: those of the same keyword in the input written now name its lines' fields
    QHash<QString, QStringList> byKeyword;
    try {
        const TRunStatuses::TCurrentInput now = TRunStatuses::CurrentInput(aRunID);
        for (int i = 0; i < now.Lines.size(); ++i) {
            QStringList& columns = byKeyword[KeywordOf(now.Lines, i)];
            for (const QString& c : now.Columns.at(i))
                if (!columns.contains(c)) columns << c;
        }
    } catch (const Exception&) {
        // a run that cannot be written now is still shown as it was calculated, without captions
    }
    byKeyword.remove(QString());
    text.Columns.reserve(text.Lines.size());
    for (int i = 0; i < text.Lines.size(); ++i) text.Columns << byKeyword.value(KeywordOf(text.Lines, i));
    return text;
}

QString KeywordOf(const QStringList& aLines, int aIndex)
{
    const QString trimmed = aLines.at(aIndex).trimmed();
    if (IsComment(trimmed) || trimmed == QLatin1String("end_table")) return QString();
    if (trimmed.startsWith(QLatin1String("table "))) {
        const QStringList words = WordsBeforeComment(trimmed);
        return words.size() > 1 ? words.last() : QString();
    }
    // a row of a table: the table's name
    for (int i = aIndex - 1; i >= 0; --i) {
        const QString above = aLines.at(i).trimmed();
        if (above == QLatin1String("end_table")) break;
        if (above.startsWith(QLatin1String("table "))) return KeywordOf(aLines, i);
    }
    const QStringList words = WordsBeforeComment(trimmed);
    return words.size() > 1 ? words.last() : QString();
}

QString CaptionOf(const QStringList& aColumns)
{
    QStringList captions;
    for (const QString& column : aColumns) {
        const TInputFieldNames::TField field = TInputFieldNames::Field(column);
        const QString caption = field.Where.isEmpty() ? column : field.Where;
        if (!captions.contains(caption)) captions << caption;
    }
    return captions.join(QStringLiteral("; "));
}

QList<TDiffRow> Compare(const TInputText& aLeft, const TInputText& aRight)
{
    const QStringList& a = aLeft.Lines;
    const QStringList& b = aRight.Lines;
    const int n = static_cast<int>(a.size()), m = static_cast<int>(b.size());
    // most of two input files is the same: only the middle goes through the table
    int prefix = 0;
    while (prefix < n && prefix < m && a.at(prefix) == b.at(prefix)) ++prefix;
    int suffix = 0;
    while (suffix < n - prefix && suffix < m - prefix && a.at(n - 1 - suffix) == b.at(m - 1 - suffix)) ++suffix;
    const int rows = n - prefix - suffix, cols = m - prefix - suffix;
    // longest common subsequence of the middle, from the end
    std::vector<int> lcs(static_cast<size_t>(rows + 1) * static_cast<size_t>(cols + 1), 0);
    const auto at = [&](int i, int j) -> int& {
        return lcs[static_cast<size_t>(i) * static_cast<size_t>(cols + 1) + static_cast<size_t>(j)];
    };
    for (int i = rows - 1; i >= 0; --i)
        for (int j = cols - 1; j >= 0; --j)
            at(i, j) = a.at(prefix + i) == b.at(prefix + j) ? at(i + 1, j + 1) + 1 : std::max(at(i + 1, j), at(i, j + 1));

    QList<TDiffRow> result;
    const auto same = [&](int aL, int aR) {
        TDiffRow r;
        r.Left = aL;
        r.Right = aR;
        result << r;
    };
    for (int i = 0; i < prefix; ++i) same(i, i);
    // removed and added lines between two equal ones, paired as changed lines
    QList<int> removed, added;
    const auto flush = [&] {
        const qsizetype paired = std::min(removed.size(), added.size());
        for (qsizetype k = 0; k < std::max(removed.size(), added.size()); ++k) {
            TDiffRow r;
            r.Kind = k < paired ? TDiffKind::Changed : k < removed.size() ? TDiffKind::Removed : TDiffKind::Added;
            r.Left = k < removed.size() ? removed.at(k) : -1;
            r.Right = k < added.size() ? added.at(k) : -1;
            Label(r, aLeft, aRight);
            result << r;
        }
        removed.clear();
        added.clear();
    };
    int i = 0, j = 0;
    while (i < rows || j < cols) {
        if (i < rows && j < cols && a.at(prefix + i) == b.at(prefix + j)) {
            flush();
            same(prefix + i++, prefix + j++);
        } else if (j < cols && (i == rows || at(i, j + 1) >= at(i + 1, j))) {
            added << prefix + j++;
        } else {
            removed << prefix + i++;
        }
    }
    flush();
    for (int k = 0; k < suffix; ++k) same(n - suffix + k, m - suffix + k);
    return result;
}

bool Equal(const QList<TDiffRow>& aRows)
{
    return std::all_of(aRows.begin(), aRows.end(),
                       [](const TDiffRow& r) { return r.Kind == TDiffKind::Same || r.Kind == TDiffKind::Folded; });
}

QList<TDiffRow> Fold(const QList<TDiffRow>& aRows, int aContext)
{
    QList<TDiffRow> result;
    const int count = static_cast<int>(aRows.size());
    for (int i = 0; i < count;) {
        if (aRows.at(i).Kind != TDiffKind::Same) {
            result << aRows.at(i++);
            continue;
        }
        int end = i;
        while (end < count && aRows.at(end).Kind == TDiffKind::Same) ++end;
        // context after the change before the stretch and before the change after it
        const int keepHead = i == 0 ? 0 : aContext;
        const int keepTail = end == count ? 0 : aContext;
        if (end - i > keepHead + keepTail + 1) {
            for (int k = i; k < i + keepHead; ++k) result << aRows.at(k);
            TDiffRow folded = aRows.at(i + keepHead);
            folded.Kind = TDiffKind::Folded;
            folded.Count = end - i - keepHead - keepTail;
            result << folded;
            for (int k = end - keepTail; k < end; ++k) result << aRows.at(k);
        } else {
            for (int k = i; k < end; ++k) result << aRows.at(k);
        }
        i = end;
    }
    return result;
}

QString Unified(const TInputText& aLeft, const TInputText& aRight, int aContext)
{
    const QList<TDiffRow> rows = Compare(aLeft, aRight);
    if (Equal(rows)) return QString();
    QString out = QStringLiteral("--- ") + aLeft.Title + QLatin1Char('\n') + QStringLiteral("+++ ") + aRight.Title + QLatin1Char('\n');
    const int count = static_cast<int>(rows.size());
    int i = 0;
    while (i < count) {
        while (i < count && rows.at(i).Kind == TDiffKind::Same) ++i;
        if (i == count) break;
        // a hunk: from aContext lines before the change to aContext lines after the last change that is near
        const int start = std::max(0, i - aContext);
        int end = i;
        for (int k = i; k < count; ++k) {
            if (rows.at(k).Kind != TDiffKind::Same)
                end = k;
            else if (k - end > 2 * aContext)
                break;
        }
        end = std::min(count, end + aContext + 1);
        // lines of each side before the hunk: the start is the first line of the hunk, or the line before an empty side
        int leftBefore = 0, rightBefore = 0;
        for (int k = 0; k < start; ++k) {
            leftBefore += rows.at(k).Left >= 0 ? 1 : 0;
            rightBefore += rows.at(k).Right >= 0 ? 1 : 0;
        }
        int leftCount = 0, rightCount = 0;
        QStringList removed, added, body;
        const auto flush = [&] {
            body << removed << added;
            removed.clear();
            added.clear();
        };
        for (int k = start; k < end; ++k) {
            const TDiffRow& r = rows.at(k);
            leftCount += r.Left >= 0 ? 1 : 0;
            rightCount += r.Right >= 0 ? 1 : 0;
            if (r.Kind == TDiffKind::Same) {
                flush();
                body << QLatin1Char(' ') + aLeft.Lines.at(r.Left);
                continue;
            }
            if (r.Left >= 0) removed << QLatin1Char('-') + aLeft.Lines.at(r.Left);
            if (r.Right >= 0) added << QLatin1Char('+') + aRight.Lines.at(r.Right);
        }
        flush();
        const int leftStart = leftCount ? leftBefore + 1 : leftBefore;
        const int rightStart = rightCount ? rightBefore + 1 : rightBefore;
        const QString section =
            rows.at(i).Right >= 0 ? SectionOf(aRight.Lines, rows.at(i).Right) : SectionOf(aLeft.Lines, std::max(0, rows.at(i).Left));
        out += QStringLiteral("@@ -%1,%2 +%3,%4 @@").arg(leftStart).arg(leftCount).arg(rightStart).arg(rightCount);
        if (!section.isEmpty()) out += QLatin1Char(' ') + section;
        out += QLatin1Char('\n');
        out += body.join(QLatin1Char('\n')) + QLatin1Char('\n');
        i = end;
    }
    return out;
}

}  // namespace TInputDifference
