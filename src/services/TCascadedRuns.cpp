/*
 * Collects the runs a delete of a project, location, application scheme or water layer takes
 * along, names them for the confirmation question, and removes their files. Each FindOf call
 * replaces the list through Find with one parameterised query. Names only reads the list.
 * RemoveFiles follows a delete that went through and empties the list whether or not every removal
 * succeeded.
 */
#include "TCascadedRuns.h"

#include "DelphiFormat.h"
#include "Exceptions.h"
#include "TDACDatabase.h"
#include "TRunFiles.h"

#include <memory>

namespace {
// beyond this the list would push the question's buttons off the screen
constexpr int kNamesShown = 15;
}  // namespace

void TCascadedRuns::FindOfProject(qint64 aProjectID)
{
    Find(QStringLiteral("r.PROJECTID = ?"), aProjectID);
}

void TCascadedRuns::FindOfLocation(qint64 aLocationID)
{
    Find(QStringLiteral("r.LOCATIONID = ?"), aLocationID);
}

void TCascadedRuns::FindOfApplicationScheme(qint64 aSchemeID)
{
    Find(QStringLiteral("r.APPLICATIONSCHEMEID = ?"), aSchemeID);
}

void TCascadedRuns::FindOfWaterLayer(qint64 aWaterLayerID)
{
    Find(QStringLiteral("r.LOCATIONID IN (SELECT LOCATIONID FROM LOCATIONS WHERE WATERLAYERID = ?)"), aWaterLayerID);
}

void TCascadedRuns::Find(const QString& aCondition, qint64 aKey)
{
    FRuns.clear();
    TDACStatement query;
    // The LEFT JOIN keeps runs whose project row is missing, with an empty project caption and
    // path, which RemoveFiles then skips. aKey binds the single "?" in aCondition.
    FDatabase->OpenQuery(QStringLiteral("SELECT r.RUNID, r.CAPTION, p.CAPTION, p.PATH FROM RUNS r LEFT JOIN PROJECTS p "
                                        "ON p.PROJECTID = r.PROJECTID WHERE ") +
                             aCondition + QStringLiteral(" ORDER BY p.CAPTION, r.RUNID"),
                         {aKey}, query);
    while (query->Next())
        FRuns << TRun{query->Value(0).toLongLong(), query->Value(1).toString(), query->Value(2).toString(), query->Value(3).toString()};
    query->Close();
}

QString TCascadedRuns::Names() const
{
    QStringList lines;
    for (const TRun& run : FRuns) {
        // With 20 runs this gives 15 run lines and then "... and 5 more". With exactly 15 the loop
        // ends before this check, and no tail line is added.
        if (lines.size() == kNamesShown) {
            lines << Format("... and %d more", {Count() - kNamesShown});
            break;
        }
        lines << Format("Run %d \"%s\" of project \"%s\"", {run.ID, run.Caption, run.Project});
    }
    return lines.join(QLatin1Char('\n'));
}

void TCascadedRuns::RemoveFiles()
{
    QStringList failed;
    for (const TRun& run : std::as_const(FRuns)) {
        // a run of a project without a folder has no files to leave behind
        if (run.ProjectPath.trimmed().isEmpty()) continue;
        // One run's failure does not stop the others. Every message is gathered and raised
        // together after the list is cleared.
        try {
            TRunFiles::DeleteRunFilesIn(TRunFiles::RunDirOf(run.ProjectPath), run.ID);
        } catch (const Exception& e) {
            failed << e.Message();
        }
    }
    FRuns.clear();
    if (!failed.isEmpty()) throw EInOutError(failed.join(QLatin1Char('\n')));
}
