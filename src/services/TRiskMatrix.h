#pragma once

#include "TRac.h"
#include "TResultTable.h"

#include <QString>
#include <QVector>

#include <utility>

// What a RAC's PEC is: the run's global value (the global maximum or the largest average of the
// window), or a temporal percentile of its years' values of the same kind.
struct TPecBasis {
    double Percentile = 0;  // 0: the global value; else in (0, 100]
    bool Global() const { return Percentile <= 0; }
    // "global maximum", "80th percentile of the annual values"
    QString Caption() const;
};

namespace TTemporalPercentile {
// The value of rank ceil(p N / 100), clamped to 1..N, among the N values sorted ascending, ties
// with the earlier year first; its year in aYear. False when there is no value.
bool Of(QVector<std::pair<int, double>> aYearValues, double aPercentile, double& aValue, int& aYear);
// "1st", "2nd", "80th", "82.5th"
QString Ordinal(double aPercentile);
}  // namespace TTemporalPercentile

// How one PEC compares with one RAC.
enum class TRiskVerdict {
    Pass,           // PEC/RAC <= 1
    Fail,           // PEC/RAC > 1
    NoValue,        // the run is "Available" but has no such value (no window of that length fitted)
    NotCalculated,  // the run is not "Available": its status is shown, never a pass
    NoRac           // the row's substance has no RAC of this column
};

// A column of the matrix: an organism group judged one way. Each substance brings its own
// value of it (its RAC of that group, kind and window).
struct TRiskColumn {
    QString Group;
    TRacKind Kind = TRacKind::Acute;
    int WindowDays = 0;
    QString Caption() const;
};

struct TRiskCell {
    TRiskVerdict Verdict = TRiskVerdict::NoRac;
    int Rac = -1;  // position in TRiskMatrix::Racs
    double Pec = 0;
    double Ratio = 0;
    int Year = 0;  // the year of a temporal percentile's value
};

// One run and substance.
struct TRiskRow {
    TResultRow Result;
    QVector<TRiskCell> Cells;  // one per column
    // the largest ratio of the row's cells that have one
    bool HasWorst = false;
    double Worst = 0;
    // Pass only when every RAC of the substance passes; NotCalculated for a run that is not
    // "Available"; NoRac when the substance has none
    TRiskVerdict Verdict = TRiskVerdict::NoRac;
};

// Per substance: of the runs calculated, how many pass every RAC of the substance.
struct TRiskSummary {
    QString Substance;
    int Racs = 0;
    int Runs = 0;
    int Calculated = 0;
    int Passed = 0;
};

// The pass/fail matrix of runs and substances against the project's RACs, from the results
// table alone (no model run).
struct TRiskMatrix {
    QVector<TRac> Racs;
    QVector<TRiskColumn> Columns;
    QVector<TRiskRow> Rows;
    QVector<TRiskSummary> Summary;
    TPecBasis Basis;

    // A calculated cell fails.
    bool AnyFailure() const;
    int ColumnOf(const TRac& aRac) const;

    static TRiskMatrix Compute(const QVector<TResultRow>& aRows, const QVector<TRac>& aRacs, const TPecBasis& aBasis = {});
    // The PEC a RAC is compared with: false when the row has no such value. aYear: the year of a
    // temporal percentile's value, else 0.
    static bool Pec(const TResultRow& aRow, const TRac& aRac, const TPecBasis& aBasis, double& aPec, int& aYear);
};

namespace TRiskVerdicts {
// "pass", "fail", "n/a", the run's status, or empty (no RAC)
QString Text(TRiskVerdict aVerdict, const TResultRow& aRow);
// "pass", "fail", "n/a", "not calculated", "no RAC": the words of the exports
QString Word(TRiskVerdict aVerdict);
}  // namespace TRiskVerdicts
