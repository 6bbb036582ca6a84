/*
 * Keeps the runs of one project in step with the database, the run folder and the model processes.
 * The constructor reads the project row once, and RunDir and the lock checks answer from that
 * cached row until ReadProject reads it again. Callers pass in rows of a collection they own,
 * usually one made by MakeRuns. Each saving method sets a flag or result through SetUnlocked,
 * saves, and on failure cancels the row's edits, so the caller's grid shows what the database
 * holds. Results come from one listing of the run folder, the outdated state from TRunStatuses,
 * and stale correction factors from one grouped query per substance before TSubstanceChanges
 * rebuilds them.
 */
#include "TRunService.h"
#include "TRunStatus.h"

#include "CommonKORAConstants.h"
#include "DelphiFormat.h"
#include "Exceptions.h"
#include "FileUtils.h"
#include "KaveloTables.gen.h"
#include "TKORAInterface.h"
#include "TRunChecks.h"
#include "TRunFiles.h"
#include "TRunRules.h"
#include "TRunStatuses.h"
#include "TSubstanceChanges.h"

#include <QDir>

#include <algorithm>

namespace {
}  // namespace

// FProject is filtered to this one project before ReadProject opens it, so its item 0 is the row
// Project() answers from; a missing project throws here and no service is made.
TRunService::TRunService(TDACDatabase* aDatabase, int aProjectID)
    : FDatabase(aDatabase), FProjectID(aProjectID), FProject(std::make_unique<TdcPROJECTS>(aDatabase))
{
    FProject->SetBoundFilter(QStringLiteral("PROJECTID=?"), {aProjectID});
    ReadProject();
}

TRunService::~TRunService() = default;

// Closing first lets a second call read the row afresh, with the folder and lock as stored now; a
// project deleted since then raises instead of leaving Project() without an item 0.
void TRunService::ReadProject()
{
    if (FProject->IsOpen()) FProject->Close();
    FProject->Open(omReplace);
    if (FProject->Count() == 0) throw Exception(Format("Project %d not found", {FProjectID}));
}

// Relies on the constructor and ReadProject having made sure the collection holds one row; the row
// stays owned by FProject.
const TdciPROJECTS& TRunService::Project() const
{
    return *FProject->Item(0);
}

bool TRunService::ProjectLocked() const
{
    return Project().LOCKED();
}

QString TRunService::RunDir() const
{
    return TRunFiles::RunDirOf(Project().PATH());
}

std::unique_ptr<TdcRUNS> TRunService::MakeRuns() const
{
    auto runs = std::make_unique<TdcRUNS>(FDatabase);
    runs->SetBoundFilter(QStringLiteral("PROJECTID=?"), {FProjectID});
    runs->SetOrderBy(QStringLiteral("RUNID"));
    runs->SetLocateByItemIDMethod(lmDictionary);
    // a new run belongs to this project
    runs->SetPROJECTID(FProjectID);
    return runs;
}

// The outdated set is fetched once for all runs rather than per row, and ShownStatus combines it
// with each stored status: a run in the set with a stored result shows the outdated text, while a
// run with an empty status keeps it.
QList<TRunService::TRunState> TRunService::RunStates() const
{
    const std::unique_ptr<TdcRUNS> runs = MakeRuns();
    runs->Open(omReplace);
    const QSet<qint64> outdated = FindOutdated().Outdated;
    QList<TRunState> states;
    for (int i = 0; i < runs->Count(); ++i) {
        const TdciRUNS& run = *runs->Item(i);
        states << TRunState{static_cast<int>(run.RUNID()), run.CAPTION(), ShownStatus(run, outdated), run.SELECTED()};
    }
    return states;
}

// The skip flag is reset on the normal and on the exceptional path alike, so a throwing setter
// never leaves the lock check off for the row's later setters.
void TRunService::SetUnlocked(TdciRUNS& aRun, const std::function<void()>& aSetter)
{
    aRun.SetSkipIsLockedCheck(true);
    try {
        aSetter();
    } catch (...) {
        aRun.SetSkipIsLockedCheck(false);
        throw;
    }
    aRun.SetSkipIsLockedCheck(false);
}

// --- rows ---

void TRunService::SetNewRunDefaults(TdciRUNS& aRun)
{
    ::SetNewRunDefaults(aRun);
}

void TRunService::PrepareCopy(TdciRUNS& aCopy)
{
    aCopy.SetRUNRESULTS(QString());
}

void TRunService::CopySaved(TdciRUNS& aSource, TdciRUNS& aCopy)
{
    aSource.CopyDetails(&aCopy);
}

void TRunService::CheckRunDeletable(qint64 aRunID)
{
    // its files belong to the model process that writes them
    if (TRunChecks::ModelStillRuns(aRunID))
        throw Exception(Format("Run %d is still being calculated by a model process: it cannot be deleted now.", {aRunID}));
}

// Wraps the file error so the caller learns the row is already gone, e.g. "Run 12 was deleted, but
// not all of its files: ..."; the message assumes the row's delete came first.
void TRunService::DeleteRunFiles(qint64 aRunID) const
{
    try {
        TRunFiles::DeleteRunFilesIn(RunDir(), aRunID);
    } catch (const Exception& e) {
        throw Exception(Format("Run %d was deleted, but not all of its files: %s", {aRunID, e.Message()}));
    }
}

// --- selection ---

bool TRunService::SaveSelected(TdciRUNS& aRun, bool aSelected)
{
    // An unchanged flag returns before any setter or Save, so such a run is never written.
    if (aRun.SELECTED() == aSelected) return false;
    // selecting is no edit of the run: a locked run is selected too
    SetUnlocked(aRun, [&] { aRun.SetSELECTED(aSelected); });
    try {
        aRun.Save();
    } catch (...) {
        // Only an edited row is cancelled, so the caller's row returns to its stored flag and the
        // grid shows no value the database refused.
        if (aRun.ItemState() == isEdited) aRun.CancelChanges();
        throw;
    }
    return true;
}

int TRunService::SaveSelection(TdcRUNS& aRuns, const std::function<bool(const TdciRUNS& aRun)>& aSelected)
{
    // Every changed row is first edited in memory and collected, so the catch cancels exactly
    // those; e.g. five runs of which two differ are saved together and the answer is 2.
    QList<TdciRUNS*> changed;
    try {
        for (int i = 0; i < aRuns.Count(); ++i) {
            TdciRUNS* run = aRuns.Item(i);
            const bool selected = aSelected(*run);
            if (run->SELECTED() == selected) continue;
            SetUnlocked(*run, [&] { run->SetSELECTED(selected); });
            changed << run;
        }
        // one transaction: every flag is stored or none
        if (!changed.isEmpty()) aRuns.SaveAll();
    } catch (...) {
        for (TdciRUNS* run : changed)
            if (run->ItemState() == isEdited) run->CancelChanges();
        throw;
    }
    return static_cast<int>(changed.size());
}

bool TRunService::Failed(const QString& aShownStatus)
{
    const TRunStatus status = RunStatusOf(aShownStatus);
    return status == TRunStatus::Error || FromOtherInputs(status);
}

// --- results ---

QList<qint64> TRunService::RefreshRunResults(TdcRUNS& aRuns) const
{
    // An empty collection returns before the run folder is listed at all.
    QList<qint64> changed;
    if (aRuns.Count() == 0) return changed;
    // one listing of the run folder instead of three look-ups per run
    enum { kError = 1, kWarning = 2, kSummary = 4 };
    QHash<qint64, int> files;
    // a folder of thousands of calculated runs holds tens of thousands of files: only the
    // names of these three kinds are made into texts
    const auto wanted = [](std::string_view aName) {
        return aName.size() > 4 && (aName.ends_with(".err") || aName.ends_with(".wrn") || aName.ends_with(".sum"));
    };
    for (const QString& path : FilesNamed(RunDir(), wanted)) {
        // The name is cut after the last separator of either kind, so paths with '/' or '\' both
        // work.
        const QString name = path.mid(std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\'))) + 1);
        const int dot = name.indexOf(QLatin1Char('.'));
        bool number = false;
        // The id is the text before the first dot: "abc.err" and ".sum" fail the number or dot
        // check and are skipped, and "42.tmp.err" has extension "tmp.err" and sets no bit.
        const qint64 id = QStringView(name).left(dot).toLongLong(&number);
        if (dot <= 0 || !number) continue;
        const QStringView extension = QStringView(name).mid(dot + 1);
        if (extension == QLatin1String("err"))
            files[id] |= kError;
        else if (extension == QLatin1String("wrn"))
            files[id] |= kWarning;
        else if (extension == QLatin1String("sum"))
            files[id] |= kSummary;
    }
    for (int i = 0; i < aRuns.Count(); ++i) {
        TdciRUNS& run = *aRuns.Item(i);
        const int has = files.value(run.RUNID());
        // Skipped are runs with none of the three files, runs stored as Invalid, and rows the
        // caller is editing or adding, so unsaved edits are never saved along with the status.
        if (has == 0 || RunStatusOf(run.RUNRESULTS()) == TRunStatus::Invalid || run.ItemState() != isBrowse) continue;
        const QString status = TRunChecks::ResultFromFiles(has & kError, has & kWarning, has & kSummary);
        // without a result the status stays
        if (status.isEmpty() || status == run.RUNRESULTS()) continue;
        SetUnlocked(run, [&] { run.SetRUNRESULTS(status); });
        try {
            // Each run is saved on its own: runs saved before a failing one stay saved, and only
            // the failing row is cancelled.
            run.Save();
        } catch (...) {
            if (run.ItemState() == isEdited) run.CancelChanges();
            throw;
        }
        changed << run.RUNID();
    }
    return changed;
}

// Every run TRunStatuses returns lands in one of the two sets, by comparing its effective status
// with the outdated text; ids it does not return are in neither.
TRunService::TOutdated TRunService::FindOutdated(const QList<int>& aRunIDs) const
{
    TOutdated result;
    const QMap<int, QString> statuses = TRunStatuses::Effective(FProjectID, aRunIDs);
    for (auto it = statuses.cbegin(); it != statuses.cend(); ++it)
        (it.value() == TRunStatuses::OutdatedText() ? result.Outdated : result.Current).insert(it.key());
    return result;
}

QString TRunService::ShownStatus(const TdciRUNS& aRun, const QSet<qint64>& aOutdated)
{
    const QString stored = aRun.RUNRESULTS();
    // a status the calculation stored since is shown as it is
    return aOutdated.contains(aRun.RUNID()) && TRunStatuses::HasResults(stored) ? TRunStatuses::OutdatedText() : stored;
}

// The plan is only read here; nothing is deleted until DeleteOutputs, so the caller can show the
// count and Bytes first.
TRunService::TOutputPlan TRunService::PlanOutputDeletion(const QList<TdciRUNS*>& aChosen) const
{
    TOutputPlan plan;
    const QString runDir = RunDir();
    for (TdciRUNS* run : aChosen) {
        const qint64 id = run->RUNID();
        // its files belong to the model process that writes them
        if (TRunChecks::ModelStillRuns(id)) {
            plan.Busy << Format("Run %d is still being calculated by a model process: its files were left alone.", {id});
            continue;
        }
        // A run with neither files nor a stored result has nothing to delete and stays out of the
        // plan.
        if (TRunFiles::RunFilesIn(runDir, id).isEmpty() && run->RUNRESULTS().isEmpty()) continue;
        plan.Runs << run;
        plan.Bytes += TRunFiles::RunFilesSizeIn(runDir, id);
    }
    return plan;
}

QStringList TRunService::DeleteOutputs(const TOutputPlan& aPlan) const
{
    const QString runDir = RunDir();
    QStringList failed;
    // A failure of one run is collected instead of raised, so the others are still done; a run
    // whose files could not all be deleted keeps its stored result.
    for (TdciRUNS* run : aPlan.Runs) {
        try {
            TRunFiles::DeleteRunFilesIn(runDir, run->RUNID());
        } catch (const Exception& e) {
            failed << e.Message();
            continue;
        }
        // without files a run has no result, not even an invalidated one
        if (run->RUNRESULTS().isEmpty()) continue;
        try {
            SetUnlocked(*run, [&] { run->SetRUNRESULTS(QString()); });
            run->Save();
        } catch (const Exception& e) {
            if (run->ItemState() == isEdited) run->CancelChanges();
            failed << e.Message();
        }
    }
    return failed;
}

// --- correction factors ---

QSet<qint64> TRunService::StaleCorrectionFactors(const TdcRUNS& aRuns) const
{
    // Only unlocked runs with a substance are asked about, and each substance once, however many
    // runs share it.
    QSet<QString> substances;
    for (int i = 0; i < aRuns.Count(); ++i)
        if (!aRuns.Item(i)->LOCKED() && !aRuns.Item(i)->SUBSTANCEGUID().isEmpty()) substances.insert(aRuns.Item(i)->SUBSTANCEGUID());
    // per substance, the database names the runs whose factors no longer match
    // its water metabolites (as many rows, none of another substance) in one
    // pass: a project of many runs is not fetched row by row
    QSet<qint64> stale;
    for (const QString& substance : std::as_const(substances)) {
        TKORAEntryList water;
        TKORAInterface::GetMetaboliteGUIDList(substance, CommonKORAConstants::CompartmentWater, true, true, water);
        // The parameters follow the order of the ? marks: project, substance, the expected row
        // count, then one GUID per water metabolite for the NOT IN list.
        QVariantList params{FProjectID, substance, static_cast<int>(water.size())};
        QString foreign = QStringLiteral("0");
        // With no water metabolites the foreign count is the constant 0, so only the count
        // decides. With metabolites A and B, a run with rows for A and C has the right count 2 but
        // one foreign row, and is stale.
        if (!water.isEmpty()) {
            QStringList marks;
            for (const TKORAEntry& m : water) {
                marks << QStringLiteral("?");
                params << m.GUID;
            }
            foreign = QStringLiteral("SUM(CASE WHEN F.SUBSTANCEGUID NOT IN (%1) THEN 1 ELSE 0 END)").arg(marks.join(QLatin1Char(',')));
        }
        // The LEFT JOIN keeps runs without factor rows, whose COUNT(F.RUNID) is 0 and differs from
        // a non-zero metabolite count.
        const QString sql = QStringLiteral(
                                "SELECT R.RUNID FROM RUNS R LEFT JOIN CFMETABOLITEUPSTREAMCATCHMENT F ON F.RUNID=R.RUNID "
                                "WHERE R.PROJECTID=? AND R.SUBSTANCEGUID=? GROUP BY R.RUNID HAVING COUNT(F.RUNID) <> ? OR %1 > 0")
                                .arg(foreign);
        TDACStatement query;
        FDatabase->OpenQuery(sql, params, query);
        while (query->Next()) stale.insert(query->Value(0).toLongLong());
        query->Close();
    }
    // the database knows no lock of a row the caller has not saved: the rows decide
    for (int i = 0; i < aRuns.Count(); ++i)
        if (aRuns.Item(i)->LOCKED()) stale.remove(aRuns.Item(i)->RUNID());
    return stale;
}

QList<qint64> TRunService::SyncAllCorrectionFactors(TdcRUNS& aRuns) const
{
    QList<qint64> rebuilt;
    // Nothing is rebuilt while the collection is closed or the project locked; the loop also stops
    // at once when no run is stale.
    if (!aRuns.IsOpen() || ProjectLocked()) return rebuilt;
    const QSet<qint64> stale = StaleCorrectionFactors(aRuns);
    for (int i = 0; i < aRuns.Count() && !stale.isEmpty(); ++i) {
        TdciRUNS& run = *aRuns.Item(i);
        // The row's own lock is checked again, and a run counts as rebuilt only when
        // SyncCorrectionFactors answers true.
        if (!run.LOCKED() && stale.contains(run.RUNID()) && TSubstanceChanges::SyncCorrectionFactors(run)) rebuilt << run.RUNID();
    }
    return rebuilt;
}

QString TRunService::AfterSave(TdciRUNS& aRun) const
{
    if (!aRun.LOCKED() && !ProjectLocked()) TSubstanceChanges::SyncCorrectionFactors(aRun);
    // Empty warnings are dropped, so a save without any answers an empty text and one with both
    // answers two lines joined by a newline.
    QStringList warnings{LateralEntryWarning(aRun), WarmUpWarning(aRun)};
    warnings.removeAll(QString());
    return warnings.join(QLatin1Char('\n'));
}
