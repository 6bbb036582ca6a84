/*
 * Runs a list of model jobs, either one after another on the calling thread or each on a thread of
 * its own with at most FCoresToUseCount busy at once, and holds TExternalProgramJob, a job that
 * runs one program. Add wraps each job in a heap-held TJobInfo whose Status moves from to-do to
 * busy to finished. Run picks RunSequential or RunThreaded. In the threaded loop, StartJob's
 * threads store any exception and set ThreadEnded under FWakeMutex, then notify FWake. The runner
 * reaps ended threads, starts new jobs, refreshes progress and waits again. Cancel and Pause only
 * set flags and wake the runner, so they may come from any thread.
 */
#include "TModelList.h"

#include "DelphiFormat.h"
#include "ExecuteExternal.h"
#include "Exceptions.h"
#include "FileUtils.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {
const char* const kClass = "TModelList";
constexpr int kInitialJobCapacity = 1000;
// The longest the threaded runner sleeps without a wake, so the refresh interval is checked at
// least this often.
constexpr auto kPoll = std::chrono::milliseconds(100);
}  // namespace

TExternalProgramJob::TExternalProgramJob(QString aProgramPath, QString aParameters, QString aWorkingDir,
                                         TWindowMode aWindowMode)
    : FProgramPath(std::move(aProgramPath)),
      FParameters(std::move(aParameters)),
      FWorkingDir(std::move(aWorkingDir)),
      FWindowMode(aWindowMode)
{
}

void TExternalProgramJob::Run()
{
    KAVELO_ASSERT(!FProgramPath.trimmed().isEmpty(), QStringLiteral("TExternalProgramJob.Run: empty program path"));
    // When the process cannot be started, the exit code becomes kExitCodeNotStarted and
    // FailureCause reads the reason from StartError.
    if (!FProcess.Start(FProgramPath, FParameters, FWorkingDir, FWindowMode)) {
        FExitCode = kExitCodeNotStarted;
        return;  // the run's files tell that nothing happened
    }
    // Wait is told whether it runs on the GUI thread: with 0 cores the jobs run on the thread that
    // called TModelList::Run.
    FExitCode = FProcess.Wait(IsGuiThread());
}

QString TExternalProgramJob::FailureCause() const
{
    // The order matters: a requested terminate gives no cause even when the program then ended by
    // a signal or a nonzero code.
    if (FProcess.TerminateRequested()) return QString();
    // StartError is an errno value: ENOENT and EACCES/EPERM get their own text, and any other
    // value gets its strerror text.
    if (const int error = FProcess.StartError()) {
        if (error == ENOENT) return Format("The program \"%s\" does not exist.", {FProgramPath});
        if (error == EACCES || error == EPERM) return Format("The program \"%s\" is not executable.", {FProgramPath});
        return Format("The program \"%s\" could not be started: %s.", {FProgramPath, QString::fromLocal8Bit(std::strerror(error))});
    }
    if (FExitCode == kExitCodeNotStarted) return QString();
    // A signal is told before the exit code. Off Unix the name is only the word "signal".
    if (const int signal = FProcess.EndSignal()) {
#ifdef Q_OS_UNIX
        const QString name = QString::fromLocal8Bit(::strsignal(signal));
#else
        const QString name = QStringLiteral("signal");
#endif
        return Format("The program \"%s\" crashed with signal %d (%s).", {FProgramPath, signal, name});
    }
    if (FExitCode != 0) return Format("The program \"%s\" ended with exit code %d.", {FProgramPath, static_cast<int>(FExitCode)});
    return QString();
}

// A core count of 0 or less asks the machine. By default one core is left free but at least one is
// used, e.g. 8 cores give 7 and 1 core gives 1; this relies on FMachineCoreCount being declared
// before FCoresToUseCount.
TModelList::TModelList(bool aOwnsObjects, int aMachineCoreCount)
    : FMachineCoreCount(aMachineCoreCount > 0 ? aMachineCoreCount : ::MachineCoreCount()),
      FCoresToUseCount(std::max(1, FMachineCoreCount - 1)),
      FAJobInfoCM(kInitialJobCapacity),
      FOwnsObjects(aOwnsObjects)
{
}

// A job thread still joinable is told to terminate and then joined, so no thread outlives the list
// or the job object that is deleted after it.
TModelList::~TModelList()
{
    for (auto& job : FAJobInfo) {
        if (job->ThreadHandle.joinable()) {
            job->ObjectToRun->RunTerminate();
            job->ThreadHandle.join();
        }
        if (FOwnsObjects) delete job->ObjectToRun;
    }
}

int TModelList::Add(IModelJob* aObjectToRun)
{
    if (!aObjectToRun) throw Exception(Format("%s.%s : aObjectToRun not assigned", {kClass, "Add"}));
    // The capacity manager is asked with the current capacity, and only a positive answer is
    // reserved. Each TJobInfo lives behind a unique_ptr, so a regrowth never moves the record that
    // a job thread holds by reference.
    const int newSize = FAJobInfoCM.Inc(static_cast<int>(FAJobInfo.capacity()));
    if (newSize > 0) FAJobInfo.reserve(static_cast<size_t>(newSize));
    auto info = std::make_unique<TJobInfo>();
    info->ObjectToRun = aObjectToRun;
    FAJobInfo.push_back(std::move(info));
    // The new job's index, e.g. 0 for the first Add.
    return Count() - 1;
}

IModelJob* TModelList::GetObjectToRun(int aIndex) const
{
    if (aIndex < 0 || aIndex >= Count())
        throw Exception(Format("%s.%s : Index (%d) not in range of 0 to %d.", {kClass, "GetObjectToRun", aIndex, Count() - 1}));
    return FAJobInfo[static_cast<size_t>(aIndex)]->ObjectToRun;
}

void TModelList::SetCoresToUseCount(int aValue)
{
    // 0 is allowed and means sequential; the machine's core count is the upper bound.
    if (aValue < 0) throw Exception(Format("%s.%s : Cannot run on %d cores.", {kClass, "SetCoresToUseCount", aValue}));
    if (aValue > FMachineCoreCount)
        throw Exception(Format("%s.%s : Cannot run on %d cores on a machine that has only %d cores.",
                               {kClass, "SetCoresToUseCount", aValue, FMachineCoreCount}));
    FCoresToUseCount = aValue;
}

void TModelList::Cancel()
{
    // The flag is set before the sequential job is terminated, so RunSequential sees it as soon as
    // that job's Run returns.
    FCancelRequested = true;
    // In sequential mode the runner is inside the job's Run, so the job is terminated directly;
    // threaded jobs are terminated by RunThreaded after its loop.
    if (IModelJob* job = FSequentialJob.load()) job->RunTerminate();
    FWake.notify_all();
}

void TModelList::Pause(bool aPaused)
{
    {
        // Set under the mutex so that a waiter checking its predicate cannot miss the change
        // between the check and the sleep.
        std::lock_guard<std::mutex> lock(FWakeMutex);
        FPauseWanted = aPaused;
    }
    // Only the sequential job is paused here; RunThreaded's busy jobs are paused by ApplyPause on
    // the runner's thread.
    if (IModelJob* job = FSequentialJob.load()) job->RunPause(aPaused);
    FWake.notify_all();
}

void TModelList::ApplyPause()
{
    // FPaused is the runner's own copy; jobs are paused or resumed only when the wish differs from
    // it. Jobs whose thread already ended are skipped.
    const bool wanted = FPauseWanted.load();
    if (wanted == FPaused) return;
    FPaused = wanted;
    for (auto& job : FAJobInfo)
        if (job->Status == TJobInfo::StatusBusy && !job->ThreadEnded.load()) job->ObjectToRun->RunPause(wanted);
}

bool TModelList::Run(IRunProgress* aProgress)
{
    // A Cancel before Run makes it return false without running any job.
    if (FCancelRequested) return false;
    if (FCoresToUseCount == 0)
        RunSequential(aProgress);
    else
        RunThreaded(aProgress);
    return !FCancelRequested;
}

void TModelList::Refresh(IRunProgress* aProgress, const QString& aCaption)
{
    int toDo, busy, finished;
    CountJobs(toDo, busy, finished);
    // A row of 0 to 24 dots that grows with each refresh, e.g. the 27th refresh (count 26) shows
    // one dot.
    aProgress->SetCaption(Format("%s --> Simulating: %d finished, %d busy, %d to do.", {aCaption, finished, busy, toDo}) +
                          QString(FRefreshCount % 25, QLatin1Char('.')));
    ++FRefreshCount;
    FLastRefresh = std::chrono::steady_clock::now();
    Yield();
}

void TModelList::RunSequential(IRunProgress* aProgress)
{
    FLastRefresh = std::chrono::steady_clock::now();
    for (auto& job : FAJobInfo) {
        {
            // no next job while held
            std::unique_lock<std::mutex> lock(FWakeMutex);
            // A pause holds the list before the next job starts; the job that is running was
            // paused through FSequentialJob.
            FWake.wait(lock, [this] { return FCancelRequested.load() || !FPauseWanted.load(); });
        }
        if (FCancelRequested) break;
        job->Status = TJobInfo::StatusBusy;
        // Published so that Cancel and Pause from other threads reach the job that is running.
        FSequentialJob = job->ObjectToRun;
        try {
            job->ObjectToRun->Run();
        } catch (...) {
            FSequentialJob = nullptr;
            job->Status = TJobInfo::StatusFinished;
            throw;
        }
        FSequentialJob = nullptr;
        job->Status = TJobInfo::StatusFinished;
        // After a cancel, the job that just returned is marked as terminated and the rest stay
        // to-do.
        if (FCancelRequested) {
            job->Terminated = true;
            break;
        }
        // The index comes from the loop element's place in the vector's storage, e.g. the third
        // element gives 2.
        if (aProgress) ReportCounts(aProgress, static_cast<int>(&job - FAJobInfo.data()));
        if (aProgress && std::chrono::steady_clock::now() - FLastRefresh > FRefreshInterval) {
            FLastRefresh = std::chrono::steady_clock::now();
            Yield();
        }
    }
}

void TModelList::StartJob(int aIndex)
{
    TJobInfo& info = *FAJobInfo[static_cast<size_t>(aIndex)];
    // A job is started at most once: an unjoined thread or an assigned id means it ran before.
    KAVELO_ASSERT(!info.ThreadHandle.joinable() && info.ThreadID == -1,
                  Format("%s.%s : job %d was started before", {kClass, "StartJob", aIndex}));
    info.Status = TJobInfo::StatusBusy;
    try {
        // The thread holds info by reference; this stays valid because the TJobInfo is heap-held
        // and is joined before the list deletes it.
        info.ThreadHandle = std::thread([this, &info] {
            // Every exception is caught and stored, since one leaving a thread's function would
            // end the program through std::terminate.
            try {
                info.ObjectToRun->Run();
            } catch (const Exception& e) {
                info.RunExceptionClassName = e.ClassName();
                info.RunExceptionMessage = e.Message();
                info.RunException = true;
            } catch (const std::exception& e) {
                info.RunExceptionClassName = QStringLiteral("std::exception");
                info.RunExceptionMessage = QString::fromUtf8(e.what());
                info.RunException = true;
            } catch (...) {
                info.RunExceptionClassName = QStringLiteral("unknown");
                info.RunExceptionMessage = QStringLiteral("An error of unknown kind");
                info.RunException = true;
            }
            {
                // Set under the mutex that RunThreaded's wait predicate runs under, so the notify
                // after it cannot fall between that predicate's check and its sleep.
                std::lock_guard<std::mutex> lock(FWakeMutex);
                info.ThreadEnded.store(true);
            }
            FWake.notify_all();
        });
    } catch (const std::system_error&) {
        info.Status = TJobInfo::StatusToDo;
        throw Exception(Format("%s.%s : Internal error, could not create job with index = %d", {kClass, "RunThreaded", aIndex}));
    }
    // Ids count up from 1 in start order, so -1 means never started.
    info.ThreadID = FNextThreadID++;
}

int TModelList::ReapEndedJobs(IRunProgress* aProgress)
{
    int reaped = 0;
    for (int i = 0; i < Count(); ++i) {
        TJobInfo& job = *FAJobInfo[static_cast<size_t>(i)];
        // The join also makes the exception fields written before ThreadEnded visible to the
        // runner. Each reaped job is reported with its own index.
        if (job.Status == TJobInfo::StatusBusy && job.ThreadEnded.load()) {
            job.ThreadHandle.join();
            job.Status = TJobInfo::StatusFinished;
            ++reaped;
            if (aProgress) ReportCounts(aProgress, i);
        }
    }
    return reaped;
}

void TModelList::ReportCounts(IRunProgress* aProgress, int aEndedIndex)
{
    int toDo, busy, finished;
    CountJobs(toDo, busy, finished);
    aProgress->JobsChanged(aEndedIndex, finished, busy, toDo);
}

void TModelList::CountJobs(int& aToDo, int& aBusy, int& aFinished) const
{
    aToDo = aBusy = aFinished = 0;
    for (const auto& job : FAJobInfo) {
        // Any status other than to-do or busy counts as finished.
        if (job->Status == TJobInfo::StatusToDo) ++aToDo;
        else if (job->Status == TJobInfo::StatusBusy) ++aBusy;
        else ++aFinished;
    }
}

// Waits for every busy job's thread; aTerminated marks those jobs as ended by a cancel rather than
// by themselves.
void TModelList::JoinBusyJobs(bool aTerminated)
{
    for (auto& job : FAJobInfo) {
        if (job->Status != TJobInfo::StatusBusy) continue;
        job->ThreadHandle.join();
        job->Status = TJobInfo::StatusFinished;
        job->Terminated = aTerminated;
    }
}

void TModelList::RunThreaded(IRunProgress* aProgress)
{
    if (FAJobInfo.empty()) throw Exception(Format("%s.%s : Nothing to run.", {kClass, "RunThreaded"}));
    const QString caption = aProgress ? aProgress->Caption() : QString();
    FRefreshCount = 0;
    bool refreshDue = true;  // the first refresh comes at once
    int failedIndex = -1;
    bool allDone = false;

    for (;;) {
        ReapEndedJobs(aProgress);
        // The failure raised is the lowest-indexed finished job with an exception, not the first
        // to fail in time.
        for (int i = 0; i < Count(); ++i)
            if (FAJobInfo[static_cast<size_t>(i)]->Status == TJobInfo::StatusFinished && FAJobInfo[static_cast<size_t>(i)]->RunException) {
                failedIndex = i;
                break;
            }
        // After a failure no job starts, and the busy ones are not terminated: they are joined
        // after the loop.
        if (failedIndex >= 0 || FCancelRequested) break;
        ApplyPause();

        int toDo, busy, finished;
        CountJobs(toDo, busy, finished);
        if (toDo == 0 && busy == 0) {
            allDone = true;
            break;
        }
        // fill every free slot at once: a freed core never idles for a poll
        bool started = false;
        // Nothing starts while paused. E.g. with 4 cores, 1 busy and 5 to do, the three
        // lowest-indexed to-do jobs start in this pass.
        for (int i = 0; i < Count() && busy < FCoresToUseCount && !FPaused; ++i) {
            if (FAJobInfo[static_cast<size_t>(i)]->Status != TJobInfo::StatusToDo) continue;
            StartJob(i);
            ++busy;
            started = true;
        }
        // -1 tells the progress that the counts changed because jobs started, not because one
        // ended.
        if (started && aProgress) ReportCounts(aProgress, -1);
        if (aProgress && (refreshDue || std::chrono::steady_clock::now() - FLastRefresh > FRefreshInterval)) {
            refreshDue = false;
            Refresh(aProgress, caption);
        }
        std::unique_lock<std::mutex> lock(FWakeMutex);
        // The wait ends early on a cancel, on a pause change not yet applied, or on an ended job;
        // otherwise it ends after kPoll.
        FWake.wait_for(lock, kPoll, [this] {
            if (FCancelRequested || FPauseWanted.load() != FPaused) return true;
            for (const auto& job : FAJobInfo)
                if (job->Status == TJobInfo::StatusBusy && job->ThreadEnded.load()) return true;
            return false;
        });
    }

    // A last refresh shows the final counts; then the caption the progress had before the run is
    // restored.
    if (allDone && aProgress) Refresh(aProgress, caption);
    if (aProgress) aProgress->SetCaption(caption);
    if (FCancelRequested) {
        // Busy jobs are told to terminate before the join, so the join does not wait for them to
        // finish their work.
        for (auto& job : FAJobInfo)
            if (job->Status == TJobInfo::StatusBusy) job->ObjectToRun->RunTerminate();
    }
    JoinBusyJobs(FCancelRequested);
    // The failure is raised only after every thread was joined, naming the job's index, exception
    // class and message.
    if (failedIndex >= 0) {
        const TJobInfo& failed = *FAJobInfo[static_cast<size_t>(failedIndex)];
        throw Exception(Format("Exception in JobIndex=%d, ExceptionClassName=%s, ExceptionMessage=%s",
                               {failedIndex, failed.RunExceptionClassName, failed.RunExceptionMessage}));
    }
}
