#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The lines of one input file and, when it was written now, the table columns
// each line's values came from.
struct TInputText {
    // "Run 3 R1 stream drift only (now)"
    QString Title;
    QStringList Lines;
    // empty, or one list per line
    QList<QStringList> Columns;
};

enum class TDiffKind { Same, Changed, Removed, Added, Folded };

// A row of the side-by-side difference. Line numbers count from 0; -1 where the
// side has no line. A folded row stands for Count unchanged lines from Left/Right.
struct TDiffRow {
    TDiffKind Kind = TDiffKind::Same;
    int Left = -1;
    int Right = -1;
    int Count = 1;
    // of a changed, removed or added line: the keyword it sets ("TimStpHyd", or the
    // table a row belongs to) and the captions of the fields it was written from
    QString Keyword;
    QString Caption;
};

// What differs between two runs' input files, as they are now (written in memory)
// or as they were calculated (the input file in the run folder).
namespace TInputDifference {

// The input file the run would get now; raises what the writer refuses.
TInputText Current(int aRunID);
// The input file the run's results were calculated from, its lines' columns those of the
// same keyword in the file written now; EInOutError when there is none.
TInputText Calculated(int aRunID);

// Every line of both files in order, changed lines paired side by side.
QList<TDiffRow> Compare(const TInputText& aLeft, const TInputText& aRight);
bool Equal(const QList<TDiffRow>& aRows);
// Unchanged stretches longer than twice aContext lines shown as one folded row,
// aContext lines kept on each side of a change.
QList<TDiffRow> Fold(const QList<TDiffRow>& aRows, int aContext = 3);

// A unified difference ("--- ", "+++ ", "@@ -l,n +l,n @@ section"); empty when equal.
QString Unified(const TInputText& aLeft, const TInputText& aRight, int aContext = 3);

// The keyword a line sets: the word before its comment ("600.  TimStpHyd (s) ! ..."
// gives "TimStpHyd"), the name of the table a row lies in; empty for comments.
QString KeywordOf(const QStringList& aLines, int aIndex);
// The windows' captions of the columns, each once, joined by "; ".
QString CaptionOf(const QStringList& aColumns);

}  // namespace TInputDifference
