#pragma once

#include "TRac.h"
#include "TResultTable.h"

#include <QString>
#include <QVector>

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

    // A calculated cell fails.
    bool AnyFailure() const;
    int ColumnOf(const TRac& aRac) const;

    static TRiskMatrix Compute(const QVector<TResultRow>& aRows, const QVector<TRac>& aRacs);
    // The PEC a RAC is compared with: false when the row has no such value.
    static bool Pec(const TResultRow& aRow, const TRac& aRac, double& aPec);
};

namespace TRiskVerdicts {
// "pass", "fail", "n/a", the run's status, or empty (no RAC)
QString Text(TRiskVerdict aVerdict, const TResultRow& aRow);
// "pass", "fail", "n/a", "not calculated", "no RAC": the words of the exports
QString Word(TRiskVerdict aVerdict);
}  // namespace TRiskVerdicts
