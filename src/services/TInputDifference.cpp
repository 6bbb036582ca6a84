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

// KeywordOf of every line in one pass: asked line by line it looks back for a table, which
// costs a large file the square of its lines.
QStringList KeywordsOf(const QStringList& aLines)
{
    QStringList keywords;
    keywords.reserve(aLines.size());
    int table = -1;  // the line of the open table
    for (int i = 0; i < aLines.size(); ++i) {
        const QString trimmed = aLines.at(i).trimmed();
        const bool end = trimmed == QLatin1String("end_table");
        const bool start = !end && trimmed.startsWith(QLatin1String("table "));
        if (IsComment(trimmed) || end) {
            keywords << QString();
        } else if (table >= 0 && !start) {
            keywords << keywords.at(table);
        } else {
            const QStringList words = WordsBeforeComment(trimmed);
            keywords << (words.size() > 1 ? words.last() : QString());
        }
        if (end) table = -1;
        if (start) table = i;
    }
    return keywords;
}

void Label(TDiffRow& aRow, const TInputText& aLeft, const TInputText& aRight, const QStringList& aLeftKeywords,
           const QStringList& aRightKeywords)
{
    // the keyword of the side that has the line, the right (the newer) first
    const bool right = aRow.Right >= 0;
    aRow.Keyword = right ? aRightKeywords.at(aRow.Right) : aLeftKeywords.at(aRow.Left);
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
        const QStringList keywords = KeywordsOf(now.Lines);
        for (int i = 0; i < now.Lines.size(); ++i) {
            QStringList& columns = byKeyword[keywords.at(i)];
            for (const QString& c : now.Columns.at(i))
                if (!columns.contains(c)) columns << c;
        }
    } catch (const Exception&) {
        // a run that cannot be written now is still shown as it was calculated, without captions
    }
    byKeyword.remove(QString());
    text.Columns.reserve(text.Lines.size());
    const QStringList keywords = KeywordsOf(text.Lines);
    for (int i = 0; i < text.Lines.size(); ++i) text.Columns << byKeyword.value(keywords.at(i));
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

namespace {

// Pairs of equal lines the difference keeps, in order of both files.
using TMatches = std::vector<std::pair<int, int>>;

// The most cells of a table of the longest common subsequence (16 MB); a larger
// stretch is first cut at lines that occur once in each file.
constexpr qint64 kMaxTableCells = 4'000'000;
// How often a stretch is cut before what is left counts as changed.
constexpr int kMaxCuts = 8;

// The longest common subsequence of a[a0, a1) and b[b0, b1) by its table, from the end.
void MatchByTable(const QStringList& a, int a0, int a1, const QStringList& b, int b0, int b1, TMatches& aMatches)
{
    const int rows = a1 - a0, cols = b1 - b0;
    std::vector<int> lcs(static_cast<size_t>(rows + 1) * static_cast<size_t>(cols + 1), 0);
    const auto at = [&](int i, int j) -> int& {
        return lcs[static_cast<size_t>(i) * static_cast<size_t>(cols + 1) + static_cast<size_t>(j)];
    };
    for (int i = rows - 1; i >= 0; --i)
        for (int j = cols - 1; j >= 0; --j)
            at(i, j) = a.at(a0 + i) == b.at(b0 + j) ? at(i + 1, j + 1) + 1 : std::max(at(i + 1, j), at(i, j + 1));
    int i = 0, j = 0;
    while (i < rows && j < cols) {
        if (a.at(a0 + i) == b.at(b0 + j))
            aMatches.emplace_back(a0 + i++, b0 + j++);
        else if (at(i, j + 1) >= at(i + 1, j))
            ++j;
        else
            ++i;
    }
}

// The equal lines of a[a0, a1) and b[b0, b1): the common head and tail, and between
// them the longest common subsequence, or for a large stretch the longest run of lines
// found once in each file in the same order, each gap between them matched again.
void Match(const QStringList& a, int a0, int a1, const QStringList& b, int b0, int b1, int aCuts, TMatches& aMatches)
{
    while (a0 < a1 && b0 < b1 && a.at(a0) == b.at(b0)) aMatches.emplace_back(a0++, b0++);
    int tail = 0;
    while (tail < a1 - a0 && tail < b1 - b0 && a.at(a1 - 1 - tail) == b.at(b1 - 1 - tail)) ++tail;
    a1 -= tail;
    b1 -= tail;
    if (a0 < a1 && b0 < b1) {
        if (qint64(a1 - a0) * qint64(b1 - b0) <= kMaxTableCells) {
            MatchByTable(a, a0, a1, b, b0, b1, aMatches);
        } else if (aCuts < kMaxCuts) {
            // how often each line occurs on each side, and where on the right
            QHash<QString, std::pair<int, int>> counts;
            QHash<QString, int> rightAt;
            for (int i = a0; i < a1; ++i) ++counts[a.at(i)].first;
            for (int j = b0; j < b1; ++j) {
                auto found = counts.find(b.at(j));
                if (found == counts.end()) continue;
                ++found->second;
                rightAt.insert(b.at(j), j);
            }
            std::vector<std::pair<int, int>> unique;
            for (int i = a0; i < a1; ++i) {
                const std::pair<int, int> count = counts.value(a.at(i));
                if (count.first == 1 && count.second == 1) unique.emplace_back(i, rightAt.value(a.at(i)));
            }
            // the longest run of them increasing on the right (patience sorting)
            std::vector<int> tails, previous(unique.size(), -1);
            for (int k = 0; k < static_cast<int>(unique.size()); ++k) {
                const auto pos = std::lower_bound(tails.begin(), tails.end(), unique[static_cast<size_t>(k)].second,
                                                  [&](int aIndex, int aRight) { return unique[static_cast<size_t>(aIndex)].second < aRight; });
                if (pos != tails.begin()) previous[static_cast<size_t>(k)] = *(pos - 1);
                if (pos == tails.end())
                    tails.push_back(k);
                else
                    *pos = k;
            }
            std::vector<std::pair<int, int>> anchors;
            for (int k = tails.empty() ? -1 : tails.back(); k >= 0; k = previous[static_cast<size_t>(k)])
                anchors.push_back(unique[static_cast<size_t>(k)]);
            std::reverse(anchors.begin(), anchors.end());
            int i = a0, j = b0;
            for (const auto& [left, right] : anchors) {
                Match(a, i, left, b, j, right, aCuts + 1, aMatches);
                aMatches.emplace_back(left, right);
                i = left + 1;
                j = right + 1;
            }
            // without anchors the stretch counts as changed
            if (!anchors.empty()) Match(a, i, a1, b, j, b1, aCuts + 1, aMatches);
        }
    }
    for (int k = 0; k < tail; ++k) aMatches.emplace_back(a1 + k, b1 + k);
}

}  // namespace

QList<TDiffRow> Compare(const TInputText& aLeft, const TInputText& aRight)
{
    const QStringList& a = aLeft.Lines;
    const QStringList& b = aRight.Lines;
    const int n = static_cast<int>(a.size()), m = static_cast<int>(b.size());
    TMatches matches;
    Match(a, 0, n, b, 0, m, 0, matches);
    const QStringList leftKeywords = KeywordsOf(a), rightKeywords = KeywordsOf(b);

    QList<TDiffRow> result;
    const auto same = [&](int aL, int aR) {
        TDiffRow r;
        r.Left = aL;
        r.Right = aR;
        result << r;
    };
    // removed and added lines between two equal ones, paired as changed lines
    QList<int> removed, added;
    const auto flush = [&] {
        const qsizetype paired = std::min(removed.size(), added.size());
        for (qsizetype k = 0; k < std::max(removed.size(), added.size()); ++k) {
            TDiffRow r;
            r.Kind = k < paired ? TDiffKind::Changed : k < removed.size() ? TDiffKind::Removed : TDiffKind::Added;
            r.Left = k < removed.size() ? removed.at(k) : -1;
            r.Right = k < added.size() ? added.at(k) : -1;
            Label(r, aLeft, aRight, leftKeywords, rightKeywords);
            result << r;
        }
        removed.clear();
        added.clear();
    };
    int i = 0, j = 0;
    for (const auto& [left, right] : matches) {
        while (i < left) removed << i++;
        while (j < right) added << j++;
        flush();
        same(i++, j++);
    }
    while (i < n) removed << i++;
    while (j < m) added << j++;
    flush();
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
