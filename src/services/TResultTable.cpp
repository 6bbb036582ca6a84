/*
 * Builds the results table. ProjectRuns reads a project's runs from the database, Rows expands
 * each run into one row per substance of its summary file, and Columns and Value present those
 * rows as typed cells. Value depends on the column order from MakeColumns matching the col*
 * enumeration in the header, so the two must change together. A run without readable values still
 * yields one row, named by its substance code, with HasValues false, so every numeric cell is
 * null.
 */
#include "TResultTable.h"

#include "DelphiFormat.h"
#include "Exceptions.h"
#include "PROJECTS.gen.h"
#include "TDACDatabase.h"
#include "TKORAInterface.h"
#include "TRunFiles.h"
#include "TRunStatuses.h"

#include <QFileInfo>
#include <QSet>

namespace TResultTable {

namespace {

// The fixed columns come first. Then, for water and then for sediment, come the maximum, its date
// and one TWA per entry of kTwaWindowDays, in exactly the order colWaterMax through colCount
// expects.
QVector<TResultColumn> MakeColumns()
{
    QVector<TResultColumn> columns{
        {QStringLiteral("Run"), TResultKind::Integer},    {QStringLiteral("Run name"), TResultKind::Text},
        {QStringLiteral("Location"), TResultKind::Text},  {QStringLiteral("Water body"), TResultKind::Text},
        {QStringLiteral("Substance"), TResultKind::Text}, {QStringLiteral("Parent/metabolite"), TResultKind::Text},
        {QStringLiteral("Status"), TResultKind::Text}};
    for (const auto& [name, unit] :
         {std::pair{QStringLiteral("water"), QStringLiteral("µg/L")}, std::pair{QStringLiteral("sediment"), QStringLiteral("µg/kg")}}) {
        columns.append({QStringLiteral("Global max. %1 (%2)").arg(name, unit), TResultKind::Number});
        columns.append({QStringLiteral("Date of max. %1").arg(name), TResultKind::DateTime});
        for (const int days : kTwaWindowDays)
            columns.append({QStringLiteral("TWA %1 %2 d (%3)").arg(name).arg(days).arg(unit), TResultKind::Number});
    }
    return columns;
}

// aOffset counts from a quantity's first column: 0 is the maximum, 1 is its date, and 2 onwards
// are the TWA windows, so offset 4 reads window index 2.
QVariant QuantityValue(const TResultRow& aRow, const TQuantityMaxima& q, int aOffset)
{
    if (!aRow.HasValues) return {};
    if (aOffset == 0) return q.HasMax ? QVariant(q.Max) : QVariant();
    // a maximum of 0 (a substance that never reached the water) has no moment to name
    if (aOffset == 1) return q.HasMax && q.Max != 0 ? QVariant(q.MaxDate) : QVariant();
    const auto w = static_cast<size_t>(aOffset - 2);
    return q.HasTwa[w] ? QVariant(q.Twa[w]) : QVariant();
}

}  // namespace

const QVector<TResultColumn>& Columns()
{
    // Built once on the first call and shared by every later caller.
    static const QVector<TResultColumn> columns = MakeColumns();
    return columns;
}

QVariant Value(const TResultRow& aRow, int aColumn)
{
    switch (aColumn) {
    case colRun: return aRow.RunID;
    case colCaption: return aRow.Caption;
    case colLocation: return aRow.Location;
    case colWaterBody: return aRow.WaterBody;
    case colSubstance: return aRow.Substance;
    // A row without a substance name (its code could not be looked up) leaves the role blank
    // rather than claiming "parent".
    case colRole: return aRow.Substance.isEmpty() ? QString() : aRow.Role();
    case colStatus: return aRow.Status.isEmpty() ? QStringLiteral("not calculated") : aRow.Status;
    default: break;
    }
    // Each quantity block starts at its max column, and subtracting that start gives
    // QuantityValue's offset, e.g. colWaterMaxDate - colWaterMax = 1. Columns outside both ranges
    // give a null QVariant.
    if (aColumn >= colWaterMax && aColumn < colSedimentMax) return QuantityValue(aRow, aRow.Water, aColumn - colWaterMax);
    if (aColumn >= colSedimentMax && aColumn < colCount) return QuantityValue(aRow, aRow.Sediment, aColumn - colSedimentMax);
    return {};
}

QMap<int, QString> ShownStatuses(int aProjectID, const QList<int>& aRunIDs)
{
    // An empty list returns early, so no status lookup is made when no runs are given.
    if (aRunIDs.isEmpty()) return {};
    return TRunStatuses::Effective(aProjectID, aRunIDs);
}

QVector<TResultRun> ProjectRuns(int aProjectID, const QList<int>& aRunIDs, bool aCheckStatuses)
{
    TDACDatabase& db = TDACDatabaseConnection::GetSingleton().GetDACDatabase();
    TdcPROJECTS projects(&db);
    // The project's path only fixes the run directory. A missing project raises an exception
    // instead of returning no runs.
    projects.SetBoundFilter(TrsdPROJECTS::NamePROJECTID(false) + QStringLiteral("=?"), {aProjectID});
    projects.Open(omReplace);
    if (!projects.HasItems()) throw Exception(Format("There is no project %d", {aProjectID}));
    const QString runDir = TRunFiles::RunDirOf(projects.Item(0)->PATH());
    projects.Close();

    std::unique_ptr<IDACQuery> query;
    // The LEFT JOINs keep runs whose location, water layer or entry type is missing; their
    // captions then read as empty strings. Rows come ordered by run id, and callers get them in
    // that order.
    db.OpenQuery(QStringLiteral("SELECT r.RUNID, r.CAPTION, r.SUBSTANCEGUID, l.CAPTION, w.CAPTION, e.CAPTION, r.RUNRESULTS FROM RUNS r "
                                "LEFT JOIN LOCATIONS l ON l.LOCATIONID = r.LOCATIONID "
                                "LEFT JOIN LATERALENTRYTYPE e ON e.TYPEID = r.LATERALENTRYTYPEID "
                                "LEFT JOIN WATERLAYER w ON w.WATERLAYERID = l.WATERLAYERID "
                                "WHERE r.PROJECTID=%1 ORDER BY r.RUNID")
                     .arg(aProjectID),
                 query);
    const QSet<int> wanted(aRunIDs.begin(), aRunIDs.end());
    QVector<TResultRun> runs;
    QList<int> ids;
    while (query->Next()) {
        TResultRun run;
        run.RunID = query->Value(0).toInt();
        // An empty selection keeps every run. The id is read first, so skipped runs cost no
        // further conversions.
        if (!wanted.isEmpty() && !wanted.contains(run.RunID)) continue;
        run.Caption = query->Value(1).toString();
        run.SubstanceGUID = query->Value(2).toString();
        run.Location = query->Value(3).toString();
        run.WaterBody = query->Value(4).toString();
        run.EntryRoute = query->Value(5).toString();
        run.RunDir = runDir;
        // The stored result state serves as the status until the effective statuses replace it
        // below.
        run.Status = query->Value(6).toString();
        runs << run;
        ids << run.RunID;
    }
    query->Close();
    if (!aCheckStatuses) return runs;
    const QMap<int, QString> statuses = ShownStatuses(aProjectID, ids);
    // A run absent from the returned map gets an empty status, which Value shows as "not
    // calculated" and Rows treats as having no summary.
    for (TResultRun& run : runs) run.Status = statuses.value(run.RunID);
    return runs;
}

QVector<TResultRow> Rows(const QVector<TResultRun>& aRuns)
{
    QVector<TResultRow> rows;
    // Only a capacity hint; runs with more substances grow the vector.
    rows.reserve(aRuns.size() * 2);
    for (const TResultRun& run : aRuns) {
        TResultRow base;
        base.RunID = run.RunID;
        base.Caption = run.Caption;
        base.Location = run.Location;
        base.WaterBody = run.WaterBody;
        base.EntryRoute = run.EntryRoute;
        base.Status = run.Status;
        QVector<TSubstanceMaxima> substances;
        // a run that was never calculated, or whose files were removed, has no summary to read
        if (!run.Status.isEmpty()) {
            const QString summary = TRunFiles::RunFileIn(run.RunDir, run.RunID, QStringLiteral(".sum"));
            try {
                substances = TSummaryMaxima::Read(summary);
                // An empty result from Read is reported only when the file exists, so a missing
                // file leaves Problem empty. If Read throws, substances stays empty and the
                // message becomes the Problem.
                if (substances.isEmpty() && QFileInfo::exists(summary))
                    base.Problem =
                        Format("The summary file \"%s\" has no maxima and time-weighted averages: calculate the run again.", {summary});
            } catch (const Exception& e) {
                base.Problem = e.Message();
            }
        }
        for (const TSubstanceMaxima& s : substances) {
            // Each substance row copies the run's fields, including an empty Problem, since
            // Problem is set only when no substances were read.
            TResultRow row = base;
            row.Substance = s.Name;
            row.Parent = s.Parent;
            row.HasValues = true;
            row.Water = s.Water;
            row.Sediment = s.Sediment;
            row.Years = s.Years;
            row.Routes = s.Routes;
            rows << row;
        }
        if (!substances.isEmpty()) continue;
        try {
            // The fallback row names the run's substance by its code and keeps HasValues false.
            base.Substance = TKORAInterface::GetSubstanceCodeByGUID(run.SubstanceGUID);
        } catch (const Exception&) {
            // without the substance library the row still says the run has no values
        }
        rows << base;
    }
    return rows;
}

}  // namespace TResultTable
