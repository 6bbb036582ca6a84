#pragma once

#include "TRunStatus.h"
#include "TSummaryMaxima.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QVariant>
#include <QVector>

// A run of the table as the database knows it.
struct TResultRun {
    int RunID = 0;
    QString Caption;
    QString Location;
    QString WaterBody;
    QString EntryRoute;  // the lateral entry type: "Spray drift only", "Drainage", "Runoff"
    QString Status;  // as shown: "Available", "Error", "Outdated", ... or empty (not calculated)
    QString RunDir;
    QString SubstanceGUID;
};

// One substance of one run. A run without results has one row, of its parent substance,
// with no values.
struct TResultRow {
    int RunID = 0;
    QString Caption;
    QString Location;
    QString WaterBody;
    QString EntryRoute;
    QString Status;
    QString Substance;
    bool Parent = true;
    bool HasValues = false;
    TQuantityMaxima Water;
    TQuantityMaxima Sediment;
    QVector<TAnnualValues> Years;  // the years used, for temporal percentiles
    TPeakRoutes Routes;            // what entered in the day before the global maximum
    // why the values are missing although the run has a summary (a file that cannot be read)
    QString Problem;
    // values of a run that is not "Available" are never shown as if they were
    bool Marked() const { return RunStatusOf(Status) != TRunStatus::Available; }
    QString Role() const { return Parent ? QStringLiteral("parent") : QStringLiteral("metabolite"); }
};

enum class TResultKind { Integer, Text, Number, DateTime };

struct TResultColumn {
    QString Caption;  // with its unit
    TResultKind Kind;
};

// The table of the maxima and time-weighted averages of runs and substances, read from the
// summary files; what the Results window shows and the exports write.
namespace TResultTable {

// The window's and the workbook's columns: run id, run name, location, water body, substance,
// parent/metabolite, status, then for water and for sediment the global maximum, its date and
// the ten time-weighted averages.
const QVector<TResultColumn>& Columns();
// Column numbers of the fixed part.
enum : int {
    colRun,
    colCaption,
    colLocation,
    colWaterBody,
    colSubstance,
    colRole,
    colStatus,
    colWaterMax,
    colWaterMaxDate,
    colWaterTwa,
    colSedimentMax = colWaterTwa + kTwaWindowCount,
    colSedimentMaxDate,
    colSedimentTwa,
    colCount = colSedimentTwa + kTwaWindowCount
};
// A cell as a typed value: int, QString, double or QDateTime (UTC); a null QVariant when the
// row has no such value.
QVariant Value(const TResultRow& aRow, int aColumn);

// The status shown of each of the runs (run id -> status).
QMap<int, QString> ShownStatuses(int aProjectID, const QList<int>& aRunIDs);
// The runs of a project in the connected database, by id; aRunIDs empty: every run.
// aCheckStatuses false: the stored statuses, for a caller that checks them for outdated inputs itself.
QVector<TResultRun> ProjectRuns(int aProjectID, const QList<int>& aRunIDs = {}, bool aCheckStatuses = true);
// The rows of the runs, in their order, substances in the order of the summary.
QVector<TResultRow> Rows(const QVector<TResultRun>& aRuns);

}  // namespace TResultTable
