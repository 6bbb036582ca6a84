#pragma once

#include "ExecuteExternal.h"
#include "TCapacityManager.h"

#include <QString>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// One job of a calculation. Run executes on a job thread; RunTerminate may be
// called from the calling thread while Run is busy and must make Run return soon.
class IModelJob {
public:
    virtual ~IModelJob() = default;
    virtual void Run() = 0;
    virtual void RunTerminate() = 0;
    // Stops the busy job where it is, or lets it go on; from any thread.
    virtual void RunPause(bool /*aPaused*/) {}
};

// A job that runs one external program and waits for it.
class TExternalProgramJob : public IModelJob {
public:
    TExternalProgramJob(QString aProgramPath, QString aParameters, QString aWorkingDir, TWindowMode aWindowMode);
    void Run() override;
    void RunTerminate() override { FProcess.Terminate(); }
    void RunPause(bool aPaused) override { FProcess.Pause(aPaused); }
    // The program's exit code; -1 when it could not be started.
    int ExitCode() const { return FExitCode; }
    // Why the program did not end by itself with exit code 0, empty when it did
    // or when it was ended on request: not there, not executable, a signal, an exit code.
    QString FailureCause() const;
    void SetWindowMode(TWindowMode aWindowMode) { FWindowMode = aWindowMode; }

private:
    QString FProgramPath;
    QString FParameters;
    QString FWorkingDir;
    TWindowMode FWindowMode;
    TExternalProcess FProcess;
    std::atomic<int> FExitCode{kExitCodeNotStarted};
};

// Where the runner shows its progress (a window's caption, or a log line).
// Called on the thread that runs the list.
class IRunProgress {
public:
    virtual ~IRunProgress() = default;
    virtual QString Caption() const = 0;
    virtual void SetCaption(const QString& aCaption) = 0;
    // The counts changed: a job started, or job aEndedIndex ended by itself (else -1).
    virtual void JobsChanged(int /*aEndedIndex*/, int /*aFinished*/, int /*aBusy*/, int /*aToDo*/) {}
    // Why runs that have not started wait on a cluster; empty once nothing keeps them.
    virtual void Waiting(const QString& /*aWhy*/) {}
};

struct TJobInfo {
    enum : int { StatusToDo = 0, StatusBusy = 1, StatusFinished = 2 };

    IModelJob* ObjectToRun = nullptr;
    int Status = StatusToDo;
    std::thread ThreadHandle;
    qint64 ThreadID = -1;
    // Written by the job thread before it sets ThreadEnded; read after the join.
    bool RunException = false;
    QString RunExceptionClassName;
    QString RunExceptionMessage;
    std::atomic<bool> ThreadEnded{false};
    // Ended by a cancel, not by itself.
    bool Terminated = false;
};

// The jobs of one calculation, run on a chosen number of cores at once.
class TModelList {
public:
    explicit TModelList(bool aOwnsObjects, int aMachineCoreCount = -1);
    ~TModelList();
    TModelList(const TModelList&) = delete;
    TModelList& operator=(const TModelList&) = delete;

    int Count() const { return static_cast<int>(FAJobInfo.size()); }
    int MachineCoreCount() const { return FMachineCoreCount; }
    int Add(IModelJob* aObjectToRun);
    IModelJob* GetObjectToRun(int aIndex) const;
    const TJobInfo& JobInfo(int aIndex) const { return *FAJobInfo.at(static_cast<size_t>(aIndex)); }

    int CoresToUseCount() const { return FCoresToUseCount; }
    // 0 runs the jobs one after another in the calling thread.
    void SetCoresToUseCount(int aValue);

    // Runs every job; raises the first job failure after the busy jobs ended.
    // Answers false when the run was cancelled, also by a Cancel before Run.
    bool Run(IRunProgress* aProgress = nullptr);

    // Stops starting jobs and terminates the busy ones; safe from any thread
    // and from inside the progress callback.
    void Cancel();
    bool CancelRequested() const { return FCancelRequested.load(); }
    // Holds the list where it is: no job starts and the busy ones stop until
    // Pause(false); safe from any thread. A cancel ends paused jobs as well.
    void Pause(bool aPaused);

    // How often the progress caption is refreshed while jobs run.
    void SetRefreshInterval(std::chrono::milliseconds aInterval) { FRefreshInterval = aInterval; }

private:
    void RunSequential(IRunProgress* aProgress);
    void RunThreaded(IRunProgress* aProgress);
    void StartJob(int aIndex);
    int ReapEndedJobs(IRunProgress* aProgress);
    void ReportCounts(IRunProgress* aProgress, int aEndedIndex);
    void CountJobs(int& aToDo, int& aBusy, int& aFinished) const;
    void Refresh(IRunProgress* aProgress, const QString& aCaption);
    void JoinBusyJobs(bool aTerminated);
    void ApplyPause();

    int FMachineCoreCount;
    int FCoresToUseCount;
    std::vector<std::unique_ptr<TJobInfo>> FAJobInfo;
    TCapacityManager FAJobInfoCM;
    bool FOwnsObjects;

    std::atomic<bool> FCancelRequested{false};
    // wanted by the caller; the runner's thread applies it to the busy jobs
    std::atomic<bool> FPauseWanted{false};
    bool FPaused = false;
    std::atomic<IModelJob*> FSequentialJob{nullptr};
    std::chrono::milliseconds FRefreshInterval{2000};
    int FRefreshCount = 0;
    std::chrono::steady_clock::time_point FLastRefresh;
    std::mutex FWakeMutex;
    std::condition_variable FWake;
    qint64 FNextThreadID = 1;
};
