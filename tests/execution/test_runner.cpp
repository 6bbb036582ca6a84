/*
 * Tests the runner layer: how the capacity manager grows, the model list's core counts and
 * argument checks, running jobs in turn or on threads, what a failed or cancelled run leaves
 * behind, and the helpers that start external programs. Probe jobs run in the process, record the
 * thread they ran on and run an optional body that may throw or wait. A caption log keeps every
 * progress caption. The process fixture runs the fake model as external jobs, reads the ".times"
 * files found in the temp folder and sweeps their start and end stamps to find how many jobs
 * overlapped. The last tests check exit codes, that Terminate gets through a wait that starts with
 * a stale errno, and that the model dies with the program that started it.
 */
#include "DelphiFormat.h"
#include "ExecuteExternal.h"
#include "Exceptions.h"
#include "FileUtils.h"
#include "SpecialEnvUtils.h"
#include "TCapacityManager.h"
#include "TModelList.h"
#include "TempDir.h"

#include <QDir>
#include <QProcess>

#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <map>

TEST(CapacityManager, GrowsToTheInitialCountThenByThirtyPercent)
{
    TCapacityManager cm(1000);
    // Inc gives the new capacity when it grows and -1 when it does not: the first call grows it to
    // the initial 1000, the next 999 calls fit, and the 1001st grows it by 30 % to 1300.
    EXPECT_EQ(cm.Inc(0), 1000);
    for (int used = 2; used <= 1000; ++used) ASSERT_EQ(cm.Inc(1000), -1);
    EXPECT_EQ(cm.Inc(1000), 1300);
    TCapacityManager small(1);
    EXPECT_EQ(small.Inc(0), 1);
    EXPECT_EQ(small.Inc(1), 2);  // 30 % of 1 rounds to 0: still one more
    cm.Clear();
    EXPECT_EQ(cm.UsedCount(), 0);
    // ErrorOf yields the message of what the lambda throws, so a zero initial count must throw
    // rather than make an empty manager.
    EXPECT_EQ(ErrorOf([] { TCapacityManager bad(0); }), "TCapacityManager.Create: aInitialCount <= 0");
}

TEST(ModelList, CoreCountsAndArgumentChecks)
{
    // With 8 cores the default leaves one core free, giving 7; a one-core machine still uses its
    // single core.
    TModelList list(false, 8);
    EXPECT_EQ(list.MachineCoreCount(), 8);
    EXPECT_EQ(list.CoresToUseCount(), 7);
    EXPECT_EQ(TModelList(false, 1).CoresToUseCount(), 1);
    EXPECT_EQ(ErrorOf([&] { list.SetCoresToUseCount(-1); }), "TModelList.SetCoresToUseCount : Cannot run on -1 cores.");
    EXPECT_EQ(ErrorOf([&] { list.SetCoresToUseCount(9); }),
              "TModelList.SetCoresToUseCount : Cannot run on 9 cores on a machine that has only 8 cores.");
    list.SetCoresToUseCount(8);
    EXPECT_EQ(ErrorOf([&] { list.Add(nullptr); }), "TModelList.Add : aObjectToRun not assigned");
    // An empty list reports its valid range as 0 to -1.
    EXPECT_EQ(ErrorOf([&] { list.GetObjectToRun(0); }), "TModelList.GetObjectToRun : Index (0) not in range of 0 to -1.");
    EXPECT_EQ(ErrorOf([&] { list.Run(); }), "TModelList.RunThreaded : Nothing to run.");
    EXPECT_GE(MachineCoreCount(), 1);
}

namespace {
// An in-process job: records its thread, may fail or wait for a condition.
class TProbeJob : public IModelJob {
public:
    // Runs after Ran is set, so a body that throws or blocks still leaves Ran and RanOn filled in.
    std::function<void()> Body;
    std::atomic<bool> Ran{false};
    std::thread::id RanOn;
    void Run() override
    {
        RanOn = std::this_thread::get_id();
        Ran = true;
        if (Body) Body();
    }
    void RunTerminate() override {}
};

// Keeps each caption in order; OnSet lets a test act at the moment a caption changes, as the
// cancel test does.
class TCaptionLog : public IRunProgress {
public:
    QString Current = QStringLiteral("Run");
    QStringList Log;
    std::function<void()> OnSet;
    QString Caption() const override { return Current; }
    void SetCaption(const QString& aCaption) override
    {
        Current = aCaption;
        Log.append(aCaption);
        if (OnSet) OnSet();
    }
};
}  // namespace

TEST(ModelList, ZeroCoresRunsEveryJobInTurnOnTheCallingThread)
{
    TModelList list(true);
    std::vector<TProbeJob*> jobs;
    std::vector<int> order;
    for (int i = 0; i < 5; ++i) {
        auto* job = new TProbeJob;
        job->Body = [&order, i] { order.push_back(i); };
        jobs.push_back(job);
        list.Add(job);
    }
    // Zero cores runs the jobs one after another in the order added, all on the calling thread.
    list.SetCoresToUseCount(0);
    EXPECT_TRUE(list.Run());
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4}));
    for (TProbeJob* job : jobs) EXPECT_EQ(job->RanOn, std::this_thread::get_id());
}

TEST(ModelList, AFailedJobStopsNewStartsLetsBusyJobsFinishAndIsReported)
{
    TModelList list(true, 4);
    list.SetCoresToUseCount(2);
    std::vector<TProbeJob*> jobs;
    for (int i = 0; i < 10; ++i) {
        jobs.push_back(new TProbeJob);
        list.Add(jobs.back());
    }
    // Set only at the end of job 0's body, so it shows that Run waited for the busy job before it
    // reported the failure.
    std::atomic<bool> firstFinished{false};
    // job 0 ends only after job 1 has failed, so it is busy when the failure shows
    jobs[0]->Body = [&] {
        while (!list.JobInfo(1).ThreadEnded.load()) std::this_thread::yield();
        firstFinished = true;
    };
    jobs[1]->Body = [] { throw EDACStateValueError(QStringLiteral("substance not found")); };
    EXPECT_EQ(ErrorOf([&] { list.Run(); }),
              "Exception in JobIndex=1, ExceptionClassName=EDACStateValueError, ExceptionMessage=substance not found");
    EXPECT_TRUE(firstFinished);
    // With two cores only jobs 0 and 1 were running; after the failure jobs 2 to 9 must never
    // start.
    for (int i = 2; i < 10; ++i) EXPECT_FALSE(jobs[static_cast<size_t>(i)]->Ran) << i;
}

class RunnerProcessTest : public TempDirTest {
protected:
    struct Interval {
        long long start = -1, end = -1;
    };

    // Each "<id>.times" file holds lines "start N" and "end N"; a line that is missing leaves its
    // field at -1, and the map key is the number before the first dot.
    std::map<int, Interval> ReadTimes() const
    {
        std::map<int, Interval> r;
        for (const QString& name : QDir(FDir.path()).entryList({"*.times"})) {
            QFile f(FDir.filePath(name));
            EXPECT_TRUE(f.open(QIODevice::ReadOnly));
            Interval iv;
            for (const QByteArray& line : f.readAll().split('\n')) {
                const QList<QByteArray> words = line.split(' ');
                if (words.size() != 2) continue;
                (words[0] == "start" ? iv.start : iv.end) = words[1].toLongLong();
            }
            r[name.section('.', 0, 0).toInt()] = iv;
        }
        return r;
    }

    // Sweeps the stamps, adding 1 at each start and subtracting 1 at each end. Sorting the pairs
    // puts -1 ahead of +1 at the same time, so [0,5] and [5,9] give (0,1),(5,-1),(5,1),(9,-1) and
    // an overlap of 1, not 2.
    static int MaxOverlap(const std::map<int, Interval>& aTimes)
    {
        std::vector<std::pair<long long, int>> events;
        for (const auto& [id, iv] : aTimes) {
            events.emplace_back(iv.start, 1);
            events.emplace_back(iv.end, -1);
        }
        std::sort(events.begin(), events.end());
        int current = 0, best = 0;
        for (const auto& e : events) best = std::max(best, current += e.second);
        return best;
    }

    // Replaces the list and the work-time variable from any earlier call; each job gets its number
    // as argument and the temp folder as its working folder.
    TModelList& MakeJobs(int aCount, const QString& aWorkMs)
    {
        FEnv = std::make_unique<TScopedEnvVariable>(QStringLiteral("KAVELO_FAKE_MS"), aWorkMs);
        FList = std::make_unique<TModelList>(true, 4);
        for (int i = 1; i <= aCount; ++i)
            FList->Add(new TExternalProgramJob(QStringLiteral(KAVELO_FAKEMODEL), QString::number(i), FDir.path(), TWindowMode::wmHIDE));
        return *FList;
    }

    std::unique_ptr<TScopedEnvVariable> FEnv;
    std::unique_ptr<TModelList> FList;
};

TEST_F(RunnerProcessTest, NeverRunsMoreProcessesThanCoresAndReportsProgress)
{
    for (int cores : {2, 1}) {
        SCOPED_TRACE(cores);
        // Removes the previous pass's files, so the count of 10 and the overlap describe this pass
        // alone.
        for (const QString& name : QDir(FDir.path()).entryList({"*.times"})) QFile::remove(FDir.filePath(name));
        TModelList& list = MakeJobs(10, QStringLiteral("150"));
        list.SetCoresToUseCount(cores);
        TCaptionLog progress;
        ASSERT_TRUE(list.Run(&progress));
        const auto times = ReadTimes();
        ASSERT_EQ(times.size(), 10u);
        for (const auto& [id, iv] : times) EXPECT_GT(iv.end, iv.start) << id;
        // Ten jobs of 150 ms each are enough to fill every core, so the peak must equal the core
        // count exactly, never more.
        EXPECT_EQ(MaxOverlap(times), cores);
        ASSERT_GE(progress.Log.size(), 3);
        // With 2 cores the first caption reads "0 finished, 2 busy, 8 to do"; the last caption is
        // the restored "Run", so the final count is the one before it.
        EXPECT_EQ(progress.Log.first().toStdString(),
                  Format("Run --> Simulating: 0 finished, %d busy, %d to do.", {cores, 10 - cores}).toStdString());
        EXPECT_TRUE(progress.Log[progress.Log.size() - 2].startsWith("Run --> Simulating: 10 finished, 0 busy, 0 to do."));
        EXPECT_EQ(progress.Current.toStdString(), "Run");  // restored
        for (int i = 0; i < 10; ++i) EXPECT_EQ(static_cast<TExternalProgramJob*>(list.GetObjectToRun(i))->ExitCode(), 0);
    }
}

TEST_F(RunnerProcessTest, CancelTerminatesBusyProcessesAndStartsNoMore)
{
    TModelList& list = MakeJobs(6, QStringLiteral("60000"));
    list.SetCoresToUseCount(2);
    TCaptionLog progress;
    // Cancelling on the first caption change means at most the first two jobs were started.
    progress.OnSet = [&] { list.Cancel(); };  // right after the first starts
    EXPECT_FALSE(list.Run(&progress));
    const auto times = ReadTimes();
    EXPECT_LE(times.size(), 2u);
    // Without an "end" line the model was stopped before it finished its 60 s of work.
    for (const auto& [id, iv] : times) EXPECT_EQ(iv.end, -1) << "job " << id << " was not terminated";
    for (int i = 0; i < 6; ++i) {
        const int code = static_cast<TExternalProgramJob*>(list.GetObjectToRun(i))->ExitCode();
        // The first two were either killed, which gives the negative code, or never started if the
        // cancel came first; the others must never start.
        if (i < 2)
            EXPECT_TRUE(code == kExitCodeNegative || code == kExitCodeNotStarted) << code;
        else
            EXPECT_EQ(code, kExitCodeNotStarted);
    }
}

TEST_F(RunnerProcessTest, ExecuteExternalExitCodesAndCommandFile)
{
    EXPECT_EQ(ExternalCommandLine("C:\\P\\kavelo_focus_3.exe", "12").toStdString(), "\"C:\\P\\kavelo_focus_3.exe\" 12");
    EXPECT_EQ(ExecuteExternal("/bin/sh", "-c \"exit 3\"", FDir.path(), QString(), true, TWindowMode::wmHIDE), 3);
    // A program killed by a signal gives kExitCodeNegative; a missing program gives
    // kExitCodeNotStarted instead of throwing.
    EXPECT_EQ(ExecuteExternal("/bin/sh", "-c \"kill -9 $$\"", FDir.path(), QString(), true, TWindowMode::wmHIDE), kExitCodeNegative);
    EXPECT_EQ(ExecuteExternal(Path("no-such-program"), "1", FDir.path(), QString(), true, TWindowMode::wmHIDE), kExitCodeNotStarted);
    // With a command file the line is also written as a batch file ending in "pause"; pwd checks
    // that the program ran in the given folder.
    EXPECT_EQ(ExecuteExternal("/bin/sh", "-c \"pwd > where.txt\"", FDir.path(), Path("cmd.bat"), true, TWindowMode::wmNORMAL), 0);
    EXPECT_EQ(ReadBytes("where.txt").trimmed(), QDir(FDir.path()).canonicalPath().toLocal8Bit());
    EXPECT_EQ(ReadBytes("cmd.bat"), QByteArray("\"/bin/sh\" -c \"pwd > where.txt\"\r\npause\r\n"));
    // A blank program name fails an assertion rather than returning a code.
    EXPECT_THROW(ExecuteExternal(" ", "1", FDir.path(), QString(), true, TWindowMode::wmHIDE), EAssertionFailed);
}

TEST_F(RunnerProcessTest, AStaleErrnoNeverTurnsTheWaitIntoOneThatLocksOutTerminate)
{
    TScopedEnvVariable work(QStringLiteral("KAVELO_FAKE_MS"), QStringLiteral("5000"));
    TExternalProcess process;
    ASSERT_TRUE(process.Start(QStringLiteral(KAVELO_FAKEMODEL), QStringLiteral("1"), FDir.path(), TWindowMode::wmHIDE));
    int yields = 0;
    // The hook runs on each poll of Wait; the first poll terminates the process as a cancel would.
    SetYieldHook([&] {
        if (++yields == 1) process.Terminate();  // as a Cancel arriving from the window
    });
    // A wait that trusted this leftover errno could take the process as already reaped and never
    // poll, so Terminate would not get through.
    errno = ECHILD;  // left over from an earlier, unrelated call
    const int code = process.Wait(true);
    SetYieldHook(nullptr);
    EXPECT_GE(yields, 1) << "the wait never polled";
    EXPECT_EQ(code, kExitCodeNegative) << "the program ran to its end: Terminate could not get through";
    EXPECT_FALSE(process.Running());
}

TEST_F(RunnerProcessTest, AStartedProgramDiesWithTheProgramThatStartedIt)
{
    TScopedEnvVariable work(QStringLiteral("KAVELO_FAKE_MS"), QStringLiteral("60000"));
    QProcess starter;
    // The probe starts the fake model and prints its pid on a line of the form "pid <n>".
    starter.start(QStringLiteral(KAVELO_RUNPROBE), {QStringLiteral(KAVELO_FAKEMODEL), QStringLiteral("1"), FDir.path()});
    ASSERT_TRUE(starter.waitForStarted());
    QByteArray out;
    while (!out.contains('\n') && starter.waitForReadyRead(10000)) out += starter.readAllStandardOutput();
    ASSERT_TRUE(out.startsWith("pid ")) << out.toStdString();
    const pid_t model = static_cast<pid_t>(out.mid(4).trimmed().toInt());
    ASSERT_GT(model, 0);
    // a process that is not our child: its pid file descriptor turns readable when it ends
    const int handle = static_cast<int>(::syscall(SYS_pidfd_open, model, 0));
    ASSERT_GE(handle, 0) << "pidfd_open: " << errno;
    starter.kill();  // as a crash or kill -9 of the program
    ASSERT_TRUE(starter.waitForFinished());
    pollfd ended{handle, POLLIN, 0};
    // Waits up to 10 s for the model to end once its starter is gone.
    const int ready = ::poll(&ended, 1, 10000);
    ::close(handle);
    // Kills a model that survived, so a failing test does not leave it running for its 60 s.
    if (ready != 1) ::kill(model, SIGKILL);
    EXPECT_EQ(ready, 1) << "the model outlived the program that started it";
    // No "end" line shows the model was killed, not that it finished its work.
    EXPECT_FALSE(ReadBytes("1.times").contains("end"));
}
