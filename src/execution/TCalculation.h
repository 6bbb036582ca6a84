#pragma once

#include "ExecuteExternal.h"
#include "TExecuteOptions.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>

class Exception;
class TModelList;
class TSlurmArray;
class TdcRUNS;
class TdciRUNS;

// What the run options dialog decided for one calculation.
struct TCalculationOptions {
    // False: only the input files are written.
    bool Execute = true;
    TWindowMode WindowMode = TWindowMode::wmHIDE;
    int Cores = 1;
    // Which comma-separated outputs the input files ask for; unset: the user's setting.
    std::optional<TOutputOption> OutputOption;
    // Where the model runs; on a Slurm cluster with these options (Cores does not count there).
    TRunPlace Where = TRunPlace::ThisComputer;
    TSlurmOptions Slurm;
};

// How a calculation ended.
struct TCalculationResult {
    // Runs whose input file was written.
    int Jobs = 0;
    // Runs that failed their substance or correction-factor checks.
    QList<int> InvalidRuns;
    // Runs whose input file could not be written: "Error", the reason in their error file.
    QList<int> InputFailures;
    // Runs left alone because a model process still works on them.
    QList<int> BusyRuns;
    // The user chose not to go on without the invalid runs.
    bool Declined = false;
    bool Cancelled = false;
    // The error that ended the calculation (shown to the user), empty when none.
    QString Error;
    // The status every run ended with, by run id.
    QMap<int, QString> Statuses;
};

// A calculation of runs of one project, from the click to the statuses: each
// run in the given order is marked "Preparing", checked, gets its input file
// and is marked "Prepared"; then the model runs on the chosen cores and every
// run gets its status from its files. The database is used on the calling
// thread only; the model processes are waited for on a worker thread while the
// calling thread's event loop keeps running, so a window stays responsive.
// Questions and messages go through the installed dialogs.
class TCalculation : public QObject {
    Q_OBJECT
public:
    // The runs of aProjectID are the ones a calculation may name.
    explicit TCalculation(int aProjectID, QObject* aParent = nullptr);
    ~TCalculation() override;

    // The high sorption check of these runs (after the user's OK); fills the
    // list of runs the writer gives the thinner sediment. False on Cancel.
    bool CheckHighKoc(const QList<int>& aRunIDs);
    const QStringList& HighKocRuns() const { return FHighKocRuns; }

    // Calculates aRunIDs in this order; a run of another project is an error.
    TCalculationResult Run(const QList<int>& aRunIDs, const TCalculationOptions& aOptions);

    // Ends the running model processes and starts no other; from any thread.
    // On a cluster the job array is cancelled there. A cancel before the
    // model starts is kept: nothing starts then.
    void Cancel();
    bool CancelRequested() const { return FCancelRequested.load(); }

    // Runs left "Preparing" or "Prepared" by a calculation that no longer lives
    // (killed, or its terminal closed) get their status from their files; one
    // without a result loses what its killed model left and gets an error file
    // that says so ("Error"). A run that a model process still works on is left alone. Job arrays such a calculation left on a cluster
    // are cancelled first. aProjectID 0: the runs of every project. Answers
    // the settled runs; aMessages gets what is worth telling.
    static QList<int> SettleLeftRuns(int aProjectID, QStringList* aMessages = nullptr);
    // The error file of a settled run that has no result.
    static QString LeftRunError(int aRunID);

    // The caption of the progress while the model runs, as the job list writes it.
    // The text the progress caption starts with (a window's own caption).
    void SetProgressCaption(const QString& aCaption) { FProgressCaption = aCaption; }
    static QString FinishedText(int aJobs);
    // The error file's line of a run whose input file could not be written: "Run 14: ..." in the user's words.
    static QString InputErrorText(int aRunID, const Exception& aError);

signals:
    // A run's RUNRESULTS was stored.
    void RunStatusChanged(int aRunID, const QString& aStatus);
    // While the model runs: how many runs finished, run now, wait.
    void Progress(int aFinished, int aBusy, int aTotal);
    // The progress caption as the job list writes it ("<caption> --> Simulating: 2 finished,
    // 2 busy, 2 to do."), and the caption itself again at the end.
    void CaptionChanged(const QString& aCaption);

private:
    class TProgress;
    TdciRUNS* RunRow(int aRunID) const;
    void StoreStatus(TdciRUNS& aRun, const QString& aStatus);
    void RecordSubstanceChecksum(TdciRUNS& aRun);
    // The error that ended the job list, empty when none.
    QString RunJobs(TModelList& aList);
    // The same on the cluster; fills aStopped with the runs the cancel stopped.
    QString RunArray(TSlurmArray& aArray, QList<int>& aStopped);
    QString RunDir() const;
    void ApplyFilesStatus(int aRunID, TCalculationResult& aResult);

    int FProjectID;
    std::unique_ptr<TdcRUNS> FRuns;
    QStringList FHighKocRuns;
    std::atomic<bool> FCancelRequested{false};
    std::mutex FListMutex;
    TModelList* FRunningList = nullptr;
    TSlurmArray* FRunningArray = nullptr;
    QList<int> FJobRunIDs;
    TCalculationResult* FResult = nullptr;
    QString FProgressCaption;
};
