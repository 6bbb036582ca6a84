#pragma once

#include "ExecuteExternal.h"
#include "TExecuteOptions.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

class Exception;
class QThread;
class TModelList;
class TRunInputGather;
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
    // Runs the cancel stopped before they had a result: they have no status.
    QList<int> StoppedRuns;
    // cancelled before their model started: their earlier results stay
    QList<int> NotStartedRuns;
    // The error that ended the calculation (shown to the user), empty when none.
    QString Error;
    // The status every run ended with, by run id.
    QMap<int, QString> Statuses;
};

// A calculation of runs of one project, from the click to the statuses: each
// run in the given order is marked "Preparing", checked, gets its input file
// and is marked "Prepared"; then the model runs on the chosen cores and every
// run gets its status from its files. Everything happens in steps of the
// calling thread's event loop, one input file a step; the model processes (or
// the cluster's job array) are followed on a worker thread that reports back
// by queued calls, so no step waits and a window stays responsive. The
// database is used on the calling thread only. A status that cannot be saved
// makes its run "Error" with the reason; the calculation goes on. Questions and
// messages go through the installed dialogs.
class TCalculation : public QObject {
    Q_OBJECT
public:
    // The runs of aProjectID are the ones a calculation may name.
    explicit TCalculation(int aProjectID, QObject* aParent = nullptr);
    // Cancels what still runs and waits for its processes to end.
    ~TCalculation() override;

    // The warning of these runs' compounds of high sorption; False on Cancel. (A FOCUS
    // project's such run gets the thinner sediment whether asked or not.)
    bool CheckHighKoc(const QList<int>& aRunIDs);

    // Starts calculating aRunIDs in this order and returns; Finished tells the
    // end, never before the event loop runs. A run of another project, or a
    // calculation already running, is an error here.
    void Start(const QList<int>& aRunIDs, const TCalculationOptions& aOptions);
    bool Running() const { return FStage != TStage::Idle; }
    // How the last calculation ended; complete once Finished was emitted.
    const TCalculationResult& Result() const { return FResult; }

    // Ends the running model processes and starts no other; from any thread.
    // On a cluster the job array is cancelled there. A cancel before the
    // model starts is kept: nothing starts then.
    void Cancel();
    bool CancelRequested() const { return FCancelRequested.load(); }
    // While a question about the calculation is open: no model starts, the running
    // ones stop where they are, and an end that comes meanwhile is told only after
    // Pause(false). On a cluster the array runs on (only its end waits).
    void Pause(bool aPaused);
    bool Paused() const { return FPaused; }

    // Runs left "Preparing" or "Prepared" by a calculation that no longer lives
    // (killed, or its terminal closed) get their status from their files; one
    // without a result loses what its killed model left and gets an error file
    // that says so ("Error"). A run that a model process still works on is left alone. Job arrays such a calculation left on a cluster
    // are cancelled first. aProjectID 0: the runs of every project. Answers
    // the settled runs; aMessages gets what is worth telling.
    static QList<int> SettleLeftRuns(int aProjectID, QStringList* aMessages = nullptr);
    // The error file of a settled run that has no result.
    static QString LeftRunError(int aRunID);

    // The text the progress caption starts with (a window's own caption).
    void SetProgressCaption(const QString& aCaption) { FProgressCaption = aCaption; }
    // How often a job array on the cluster is looked at.
    void SetSlurmPollInterval(std::chrono::milliseconds aInterval) { FSlurmPollInterval = aInterval; }
    static QString FinishedText(int aJobs);
    // The end of a calculation whose models ran, from the status each of aRunIDs
    // ended with: FinishedText when every run is "Available"; else how many runs
    // ended with each status, the runs not "Available" named ("6 runs: 4 Available,
    // 2 Error (runs 4, 5)"), then a line per failed run with its cause from aCauses.
    static QString EndText(const QList<int>& aRunIDs, const QMap<int, QString>& aStatuses, const QMap<int, QString>& aCauses);
    // What a cancelled calculation stopped and what it kept.
    static QString CancelledText(const TCalculationResult& aResult);
    // The error file's line of a run whose input file could not be written: "Run 14: ..." in the user's words.
    static QString InputErrorText(int aRunID, const Exception& aError);
    // The error file's line of a run whose status the database refused.
    static QString SaveErrorText(int aRunID, const QString& aStatus, const QString& aReason);

signals:
    // A run's RUNRESULTS was stored.
    void RunStatusChanged(int aRunID, const QString& aStatus);
    // While the model runs: how many runs finished, run now, wait.
    void Progress(int aFinished, int aBusy, int aTotal);
    // The progress caption as the job list writes it ("<caption> --> Simulating: 2 finished,
    // 2 busy, 2 to do."), and the caption itself again at the end.
    void CaptionChanged(const QString& aCaption);
    // Why runs that have not started wait on a cluster ("Job array 12 waits: ..."); empty once nothing keeps them.
    void Waiting(const QString& aWhy);
    // The calculation ended; Result() tells how.
    void Finished();

private:
    enum class TStage { Idle, Checking, Preparing, Running };
    class TProgress;
    TdciRUNS* RunRow(int aRunID) const;
    void StoreStatus(TdciRUNS& aRun, const QString& aStatus);
    // StoreStatus that never throws: a refused save makes the run "Error".
    bool SaveStatus(int aRunID, const QString& aStatus);
    void RecordSubstanceChecksum(TdciRUNS& aRun);
    QString RunDir() const;
    void ApplyFilesStatus(int aRunID);
    // Runs aStep of the calculation; whatever it throws ends the calculation with that error.
    void Step(const std::function<void()>& aStep);
    // Emits through aEmit; what a listener throws is noted and told at the end.
    void Tell(const std::function<void()>& aEmit);
    void Post(void (TCalculation::*aStep)());
    void CheckCluster();
    void ClusterChecked(const QString& aError);
    void CheckRuns();
    void PrepareNext();
    void StartModels();
    void ModelsEnded(const QString& aError);
    // Settles the runs, ends and tells Finished; a second call does nothing.
    void Finish();
    void SettleRuns();
    void Release();
    void EndWithError(const QString& aError);
    void JoinWorker();

    int FProjectID;
    std::unique_ptr<TdcRUNS> FRuns;
    // the input files' gathering of the current calculation
    std::unique_ptr<TRunInputGather> FGather;
    std::atomic<bool> FCancelRequested{false};
    bool FPaused = false;
    // the models ended while paused: with what error
    std::optional<QString> FEndWhilePaused;
    std::mutex FListMutex;
    TStage FStage = TStage::Idle;
    QList<int> FRunIDs;
    TCalculationOptions FOptions;
    TCalculationResult FResult;
    int FNextToPrepare = 0;
    QMap<int, QString> FProblems;
    QList<int> FTouched;
    QStringList FWriteErrors;
    // by run: why its status could not be saved
    QMap<int, QString> FSaveErrors;
    // what listeners of the signals threw, each once
    QStringList FListenerErrors;
    std::unique_ptr<TModelList> FList;
    std::unique_ptr<TSlurmArray> FArray;
    std::unique_ptr<TProgress> FProgress;
    std::unique_ptr<QThread> FWorker;
    bool FModelsRan = false;
    // The models ended without an error or a cancel: Finish tells how each run ended.
    bool FTellEnd = false;
    QList<int> FJobRunIDs;
    QString FProgressCaption;
    std::chrono::milliseconds FSlurmPollInterval{1000};
};
