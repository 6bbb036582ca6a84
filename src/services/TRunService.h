#pragma once

#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class TDACDatabase;
class TdcPROJECTS;
class TdcRUNS;
class TdciPROJECTS;
class TdciRUNS;

// What is done with the runs of one project below any window: the rules of a
// new run, a copy and a delete, the selection flags, the results read from the
// run folder, the outdated look-up and the correction factors. The runs are
// those of a collection the caller owns (the window's grid rows), so what is
// saved here is what the caller shows; questions stay with the caller.
class TRunService {
public:
    // Reads the project row; an unknown project raises.
    TRunService(TDACDatabase* aDatabase, int aProjectID);
    ~TRunService();

    int ProjectID() const { return FProjectID; }
    // Reads the project row again (its folder, its lock).
    void ReadProject();
    const TdciPROJECTS& Project() const;
    bool ProjectLocked() const;
    // The project's run folder.
    QString RunDir() const;
    // The project's runs, filtered, ordered by id and found by id: the collection a window binds.
    std::unique_ptr<TdcRUNS> MakeRuns() const;

    // Sets a column that stays adjustable on a locked run: the lock check is skipped
    // for this one setter, whether or not the value changes.
    static void SetUnlocked(TdciRUNS& aRun, const std::function<void()>& aSetter);

    // A run as the front ends list it: the status it shows ("Outdated" for results of
    // other inputs than it has now) and whether it is selected for calculation.
    struct TRunState {
        int ID = 0;
        QString Caption;
        QString Status;
        bool Selected = false;
    };
    // Every run of the project, by id.
    QList<TRunState> RunStates() const;

    // --- rows ---
    // A new run's values beyond the table's own.
    static void SetNewRunDefaults(TdciRUNS& aRun);
    // A copy has no files of its own, so no result either.
    static void PrepareCopy(TdciRUNS& aCopy);
    // After the copy's row was saved: its detail rows.
    static void CopySaved(TdciRUNS& aSource, TdciRUNS& aCopy);
    // Raises when the run's row may not go now: a model process still writes its files.
    static void CheckRunDeletable(qint64 aRunID);
    // After the run's row went: its files in the run folder. Raises naming what stayed.
    void DeleteRunFiles(qint64 aRunID) const;

    // --- selection ---
    // Sets the selection flag of one run and saves it; a locked run is selected too. False: it had it.
    static bool SaveSelected(TdciRUNS& aRun, bool aSelected);
    // Sets the selection flag of every run of aRuns as aSelected answers, in one transaction:
    // every flag is stored or none (a failure raises and leaves every run as it was). Answers
    // how many runs changed.
    static int SaveSelection(TdcRUNS& aRuns, const std::function<bool(const TdciRUNS& aRun)>& aSelected);
    // What "Select failed runs" takes: an error, or results of other inputs than the run has now.
    static bool Failed(const QString& aShownStatus);

    // --- results ---
    // Sets RUNRESULTS of every run from the files in the run folder ("Invalid" stays, and a run
    // without a result keeps its status); saves what changed. Answers the runs that changed.
    QList<qint64> RefreshRunResults(TdcRUNS& aRuns) const;
    // The runs of aRunIDs (empty: every run of the project) whose results came from other
    // inputs than they have now, and those whose results do not ("Outdated" or not).
    struct TOutdated {
        QSet<qint64> Outdated;
        QSet<qint64> Current;
    };
    TOutdated FindOutdated(const QList<int>& aRunIDs = {}) const;
    // The status the run shows: its stored one, or "Outdated" when aOutdated has it and it has results.
    static QString ShownStatus(const TdciRUNS& aRun, const QSet<qint64>& aOutdated);

    // The output files of the runs chosen for deletion: the runs with something to delete,
    // the size of their files, and the runs left alone because a model still writes them.
    struct TOutputPlan {
        QList<TdciRUNS*> Runs;
        qint64 Bytes = 0;
        QStringList Busy;
    };
    TOutputPlan PlanOutputDeletion(const QList<TdciRUNS*>& aChosen) const;
    // Deletes the files of the runs of the plan and empties their results. Answers the
    // failures, one line each; the other runs are done.
    QStringList DeleteOutputs(const TOutputPlan& aPlan) const;

    // --- correction factors ---
    // The unlocked runs of aRuns whose correction-factor rows no longer match the water
    // metabolites of their substance, asked of the database per substance in one query.
    QSet<qint64> StaleCorrectionFactors(const TdcRUNS& aRuns) const;
    // Rebuilds the correction factors of those runs (nothing in a locked project). Answers the runs rebuilt.
    QList<qint64> SyncAllCorrectionFactors(TdcRUNS& aRuns) const;
    // After a run's save: its correction factors follow its substance (an unlocked run of an
    // unlocked project). Answers what the save tells without refusing it, empty when nothing.
    QString AfterSave(TdciRUNS& aRun) const;

private:
    TDACDatabase* FDatabase;
    int FProjectID;
    std::unique_ptr<TdcPROJECTS> FProject;
};
