// The calculation on the one-node Slurm cluster that scripts/local-slurm runs
// on this computer (the test command starts it before these tests).
#include "CalculationFixture.h"

#include "SpecialEnvUtils.h"
#include "TSlurmArray.h"

#include <algorithm>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>

using namespace calculationtest;

namespace {

// the local cluster answers at once: no test waits out a poll meant for a busy one
constexpr std::chrono::milliseconds kPoll{100};

// A Slurm command's standard output; the test fails when it does not answer.
QString Slurm(const QString& aCommand, const QStringList& aArguments)
{
    // Both a timeout after 30 s and a nonzero exit record a non-fatal failure with the command's
    // standard error and give an empty string, so the test goes on and callers such as OurArray
    // see no job.
    QProcess process;
    process.start(aCommand, aArguments);
    if (!process.waitForFinished(30000) || process.exitCode() != 0) {
        ADD_FAILURE() << aCommand.toStdString() << ": " << process.readAllStandardError().toStdString();
        return QString();
    }
    // The output is trimmed so that a one-line answer, such as the job id that sbatch prints,
    // carries no trailing newline into the comparisons and arguments built from it.
    return QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed();
}

// The job id of this program's array that the cluster still runs, empty when none.
QString OurArray()
{
    // The job name carries this process's pid, the same name the tests give the arrays they
    // submit, so arrays of other processes are not seen; %F prints the array's job id, and only
    // the first line is kept because squeue may print several lines for one array.
    return Slurm(QStringLiteral("squeue"), {QStringLiteral("--noheader"),
                                            QStringLiteral("--name=kavelo-%1").arg(QCoreApplication::applicationPid()),
                                            QStringLiteral("--format=%F")})
        .section(QLatin1Char('\n'), 0, 0);
}

// Every test here runs against the local cluster: SetUp points SLURM_CONF at it for the fixture's
// life, fails at once when its configuration is missing, and refuses to start while an array of
// this process is still queued, since such an array would be counted by the checks of OurArray.
class SlurmCalculationTest : public CalculationTest {
public:
    void SetUp() override
    {
        // The base SetUp comes first, so the project and options it prepares exist before the
        // cluster checks.
        CalculationTest::SetUp();
        // whatever cluster the environment names, these tests use the local one
        FConf = std::make_unique<TScopedEnvVariable>(QStringLiteral("SLURM_CONF"), QStringLiteral(KAVELO_SLURM_CONF));
        // This is checked before OurArray, because squeue would otherwise fail on a missing
        // configuration with a less telling message.
        ASSERT_TRUE(QFileInfo::exists(QStringLiteral(KAVELO_SLURM_CONF)))
            << "the local cluster runs: ctest starts it (scripts/local-slurm start)";
        // An array of this pid left from an earlier test would make the later "a task still runs"
        // checks fail for the wrong reason.
        ASSERT_EQ(OurArray(), QString()) << "an array of an earlier test still runs";
    }
    // These are the options of a local calculation moved to the cluster with at most two tasks at
    // once; the first test checks that the peak of busy tasks stays within this two.
    TCalculationOptions OnCluster() const
    {
        TCalculationOptions options = Options();
        options.Where = TRunPlace::SlurmCluster;
        options.Slurm.MaxTasks = 2;
        return options;
    }
    // The runs' stored statuses.
    static QMap<int, QString> StoredStatuses(const QList<int>& aRuns)
    {
        // The map is keyed like TCalculationResult::Statuses, so it can be compared whole with a
        // result's statuses.
        QMap<int, QString> statuses;
        for (int run : aRuns) statuses.insert(run, Stored(run));
        return statuses;
    }

private:
    // The variable is created in SetUp rather than in a constructor, so it is held by pointer and
    // lasts as long as the fixture.
    std::unique_ptr<TScopedEnvVariable> FConf;
};

}  // namespace

// The same six runs are calculated here first and then on the cluster; the local statuses and
// summary files are the reference the cluster's must equal.
TEST_F(SlurmCalculationTest, SixRunsEndAsOnThisComputerWithTheSameSummaries)
{
    UseModel(QStringLiteral(KAVELO_MODEL));
    WriteEntryFiles();  // for the drainage and run-off runs
    const QList<int> runs{1, 2, 3, 4, 5, 6};
    // Each calculation ends with this information dialog, so it is expected again before the
    // cluster run.
    FDialogs.Expect("information", "Finished all 6 runs.");
    const TCalculationResult local = CalculateToEnd(TCalculation(kProject), runs, Options());
    ASSERT_TRUE(local.Error.isEmpty()) << local.Error.toStdString();
    QMap<int, QByteArray> summaries;
    // The summaries are read before the cluster run, which writes the same run files again.
    for (int run : runs) summaries.insert(run, ReadText(RunFile(run, "sum")));

    TCalculation calculation(kProject);
    // The polling interval is set short so that no test waits out a poll meant for a busy cluster.
    calculation.SetSlurmPollInterval(kPoll);
    int lastFinished = -1, mostBusy = 0;
    // Progress may be signalled many times; the lambda keeps the last finished count and the peak
    // of busy tasks, checked below against 6 and against MaxTasks 2.
    QObject::connect(&calculation, &TCalculation::Progress, [&](int aFinished, int aBusy, int aTotal) {
        EXPECT_EQ(aTotal, 6);
        lastFinished = aFinished;
        mostBusy = std::max(mostBusy, aBusy);
    });
    FDialogs.Expect("information", "Finished all 6 runs.");
    const TCalculationResult result = CalculateToEnd(calculation, runs, OnCluster());

    EXPECT_TRUE(result.Error.isEmpty()) << result.Error.toStdString();
    EXPECT_EQ(result.Statuses, local.Statuses);
    EXPECT_EQ(StoredStatuses(runs), local.Statuses);
    EXPECT_EQ(lastFinished, 6);
    EXPECT_LE(mostBusy, 2) << "more tasks ran at once than the most asked for";
    for (int run : runs) EXPECT_EQ(ReadText(RunFile(run, "sum")), summaries[run]) << run;
    // The cluster calculation writes a batch script named kavelo-array-* in the run folder, and
    // none may remain after it ends.
    EXPECT_TRUE(QDir(RunDir()).entryList({QStringLiteral("kavelo-array-*")}).isEmpty()) << "the batch script was left behind";
}

// Run 1 takes 10 ms and the others 60 s, so the cancel comes while run 1 is finished and the slow
// tasks are running on the cluster.
TEST_F(SlurmCalculationTest, ACancelEndsTheArrayAndKeepsFinishedRuns)
{
    UseModel(QStringLiteral(KAVELO_FAKEMODEL));
    TScopedEnvVariable summary(QStringLiteral("KAVELO_FAKE_SUMMARY"), QStringLiteral("1"));
    TScopedEnvVariable slow(QStringLiteral("KAVELO_FAKE_MS"), QStringLiteral("60000"));
    TScopedEnvVariable quick(QStringLiteral("KAVELO_FAKE_MS_1"), QStringLiteral("10"));
    TCalculation calculation(kProject);
    calculation.SetSlurmPollInterval(kPoll);
    // CancelRequested guards the call so that the repeated Progress signals that follow ask for
    // the cancel only once.
    QObject::connect(&calculation, &TCalculation::Progress, [&](int aFinished, int aBusy, int) {
        // run 1 has ended and slow ones run on the cluster
        if (aFinished >= 1 && aBusy >= 1 && !calculation.CancelRequested()) calculation.Cancel();
    });
    const TCalculationResult result = CalculateToEnd(calculation, {1, 2, 3, 4, 5, 6}, OnCluster());

    EXPECT_TRUE(result.Cancelled);
    EXPECT_TRUE(result.Error.isEmpty()) << result.Error.toStdString();
    EXPECT_EQ(OurArray(), QString()) << "a task still runs";
    // The finished run keeps its result, while the cancelled runs 2 to 6 are left with no status
    // and no error file.
    EXPECT_EQ(Stored(1), "Available");
    for (int run = 2; run <= 6; ++run) {
        EXPECT_EQ(Stored(run), "") << run;
        EXPECT_FALSE(QFileInfo::exists(RunFile(run, "err"))) << "a cancelled run got an error file: " << run;
    }
}

// The state that a killed calculation leaves is built here by hand, and SettleLeftRuns must then
// cancel the array, delete its script and mark its runs as Error.
TEST_F(SlurmCalculationTest, TheArrayOfACalculationThatDiedIsCancelledAndItsRunsSettled)
{
    UseModel(QStringLiteral(KAVELO_FAKEMODEL));
    TScopedEnvVariable summary(QStringLiteral("KAVELO_FAKE_SUMMARY"), QStringLiteral("1"));
    TScopedEnvVariable partial(QStringLiteral("KAVELO_FAKE_PARTIAL"), QStringLiteral("1"));
    TScopedEnvVariable slow(QStringLiteral("KAVELO_FAKE_MS"), QStringLiteral("60000"));
    // what a killed calculation leaves: its array running, its batch script with
    // the array's job id beside the run files, its runs "Prepared", no lock held
    ASSERT_TRUE(QDir().mkpath(RunDir()));
    // The script name matches the kavelo-array-* pattern that the first test expects to be cleaned
    // away.
    const QString script = RunDir() + QStringLiteral("/kavelo-array-1-0.sh");
    const QByteArray body = TSlurmArray::BatchScript({2, 3}, RunDir(), TModel::ModelProgramPath());
    WriteText(script, body);
    // --parsable makes sbatch print only the job id, the job name makes OurArray find the array,
    // and --output=/dev/null keeps the task output out of the run folder.
    const QString job = Slurm(QStringLiteral("sbatch"), {QStringLiteral("--parsable"), QStringLiteral("--array=0-1"),
                                                         QStringLiteral("--job-name=kavelo-%1").arg(QCoreApplication::applicationPid()),
                                                         QStringLiteral("--output=/dev/null"), QStringLiteral("--chdir=") + RunDir(), script});
    ASSERT_FALSE(job.isEmpty());
    // The job id is known only after the submission; Slurm keeps its own copy of the submitted
    // script, so the appended line serves only SettleLeftRuns, which reads the id back from it.
    WriteText(script, body + "# Slurm job array: " + job.toLatin1() + "\n");
    DB().ExecuteDirect(QStringLiteral("UPDATE RUNS SET RUNRESULTS='Prepared' WHERE RUNID IN (2, 3)"));
    // The loop waits up to 30 s, checking every 50 ms, until both tasks have created their runs'
    // lck files, so that the settling meets running tasks.
    for (QDeadlineTimer deadline(30000); !(QFileInfo::exists(RunFile(2, "lck")) && QFileInfo::exists(RunFile(3, "lck")));) {
        ASSERT_FALSE(deadline.hasExpired()) << "the tasks did not start";
        QThread::msleep(50);
    }

    QStringList messages;
    QList<int> settled = TCalculation::SettleLeftRuns(kProject, &messages);
    // The settled runs are sorted because the order in which SettleLeftRuns returns them is not
    // part of what is checked.
    std::sort(settled.begin(), settled.end());
    EXPECT_EQ(messages, QStringList{QStringLiteral("Job array %1 of a calculation that ended unexpectedly was cancelled.").arg(job)});
    EXPECT_EQ(OurArray(), QString()) << "a task still runs";
    EXPECT_FALSE(QFileInfo::exists(script));
    EXPECT_EQ(settled, (QList<int>{2, 3}));
    for (int run : {2, 3}) {
        EXPECT_EQ(Stored(run), "Error") << run;
        EXPECT_FALSE(QFileInfo::exists(RunFile(run, "lck"))) << run;
        EXPECT_FALSE(QFileInfo::exists(RunFile(run, "times"))) << run;
    }
}

// Runs 1 to 4 are array tasks 0 to 3, so run 3 is task 2; only run 3 is slow, which gives the
// cancel time to hit it while it runs.
TEST_F(SlurmCalculationTest, ATaskCancelledOnTheClusterEndsInErrorNamingJobTaskAndState)
{
    UseModel(QStringLiteral(KAVELO_FAKEMODEL));
    TScopedEnvVariable summary(QStringLiteral("KAVELO_FAKE_SUMMARY"), QStringLiteral("1"));
    TScopedEnvVariable quick(QStringLiteral("KAVELO_FAKE_MS"), QStringLiteral("10"));
    TScopedEnvVariable slow(QStringLiteral("KAVELO_FAKE_MS_3"), QStringLiteral("60000"));
    TCalculation calculation(kProject);
    calculation.SetSlurmPollInterval(kPoll);
    // someone else (an administrator, a time limit) ends the task of run 3, the array's third, once it runs
    QString job;
    QTimer watch;
    // The timer fires only while CalculateToEnd runs an event loop; its lambda waits until run 3's
    // times file shows that the task has started, and the non-empty job makes it cancel only once.
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (!job.isEmpty() || !QFileInfo::exists(RunFile(3, "times"))) return;
        job = OurArray();
        // The argument "<job>_2" makes scancel cancel that one task of the array, not the whole
        // array.
        Slurm(QStringLiteral("scancel"), {job + QStringLiteral("_2")});
    });
    watch.start(50);
    // Only the start of the dialog text is given; the rest of it names the job, which is known
    // only at run time.
    FDialogs.Expect("error", "4 runs: 3 Available, 1 Error (run 3)\rRun 3: Slurm job ");
    const TCalculationResult result = CalculateToEnd(calculation, {1, 2, 3, 4}, OnCluster());
    watch.stop();

    ASSERT_FALSE(job.isEmpty());
    EXPECT_EQ(result.Statuses, (QMap<int, QString>{{1, "Available"}, {2, "Available"}, {3, "Error"}, {4, "Available"}}));
    EXPECT_EQ(Stored(3), "Error");
    const QString error = QString::fromLatin1(ReadText(RunFile(3, "err")));
    EXPECT_TRUE(error.startsWith(QStringLiteral("Run 3: Slurm job %1, task 2 ended in state CANCELLED").arg(job))) << error.toStdString();
}

// The three cases fail in the checks before the submission, through a missing sbatch, an
// unreachable controller and a partition the controller refuses; each must leave the stored
// statuses and run files as they were.
TEST_F(SlurmCalculationTest, WhatKeepsTheClusterFromRunningIsToldBeforeAnyRunIsTouched)
{
    UseModel(QStringLiteral(KAVELO_FAKEMODEL));
    // a PATH with every Slurm command but sbatch
    QTemporaryDir bin;
    // The folder gets links to the other Slurm commands, so only the check for sbatch fails when
    // this folder is the whole PATH.
    for (const char* command : {"squeue", "scancel", "scontrol", "sinfo"})
        ASSERT_TRUE(QFile::link(QStandardPaths::findExecutable(QString::fromLatin1(command)), bin.filePath(QString::fromLatin1(command))));
    // a configuration whose controller nobody serves
    const QString deadConf = FDir.filePath(QStringLiteral("dead-slurm.conf"));
    // The local configuration, which SetUp named in SLURM_CONF, is copied with a port that nobody
    // serves; MessageTimeout=2 makes the client give up within seconds.
    WriteText(deadConf, ReadText(qEnvironmentVariable("SLURM_CONF")) + "SlurmctldPort=6999\nMessageTimeout=2\n");

    struct Case {
        const char* Name;
        const char* Variable;
        QString Value;
        QString Partition;
        QString Error;
    };
    // The third case sets an unused variable, so only its partition differs from the options of
    // OnCluster.
    const Case cases[] = {
        {"sbatch missing", "PATH", bin.path(), QString(),
         "The Slurm command sbatch is not on this computer's PATH: install the Slurm client commands, or calculate on this computer."},
        {"no controller", "SLURM_CONF", deadConf, QString(), "The Slurm cluster does not answer: slurm_load_"},
        // the controller's message whole
        {"refused", "KAVELO_UNUSED", QString(), QStringLiteral("nowhere"),
         "The Slurm cluster refuses the job array:\nsbatch: error: invalid partition specified: nowhere\n"
         "allocation failure: Invalid partition name specified"},
    };
    // All runs are set to Available and run 1 gets an earlier summary, so any run that the failing
    // calculation touched would show up below.
    DB().ExecuteDirect(QStringLiteral("UPDATE RUNS SET RUNRESULTS='Available'"));
    WriteText(RunFile(1, "sum"), "an earlier result");
    for (const Case& c : cases) {
        // The variable is restored at the end of each iteration, so the cases do not mix.
        TScopedEnvVariable variable(QString::fromLatin1(c.Variable), c.Value);
        TCalculationOptions options = OnCluster();
        options.Slurm.Partition = c.Partition;
        FDialogs.Expect("error", c.Error);
        const TCalculationResult result = CalculateToEnd(TCalculation(kProject), {1, 2}, options);
        EXPECT_TRUE(result.Error.startsWith(c.Error)) << c.Name << ": " << result.Error.toStdString();
        EXPECT_EQ(result.Jobs, 0) << c.Name;
        EXPECT_EQ(StoredStatuses({1, 2}), (QMap<int, QString>{{1, "Available"}, {2, "Available"}})) << c.Name;
        EXPECT_EQ(ReadText(RunFile(1, "sum")), "an earlier result") << c.Name;
        // Run 1 must not have a model input file written either, besides keeping its summary.
        EXPECT_FALSE(QFileInfo::exists(RunFile(1, "txw"))) << c.Name;
    }
}

// The folder and model paths hold quotes, a dollar sign and backticks; the script must still run
// the model in the run folder with the run id of its task.
TEST(SlurmArray, TheBatchScriptRunsTheModelOfItsTaskInTheRunFolderWhateverThePathsHold)
{
    QTemporaryDir dir;
    const QString runDir = dir.filePath(QStringLiteral("it's a \"run\" $folder"));
    ASSERT_TRUE(QDir().mkpath(runDir));
    // a model that tells its folder and argument
    const QString model = dir.filePath(QStringLiteral("mo'del `x`"));
    WriteText(model, "#!/bin/sh\npwd > called\necho \"$@\" >> called\n");
    // The written file is not executable until the owner's execute permission is added.
    QFile::setPermissions(model, QFile::permissions(model) | QFileDevice::ExeOwner);
    const QString script = dir.filePath(QStringLiteral("array.sh"));
    WriteText(script, TSlurmArray::BatchScript({12, 7, 30}, runDir, model));

    QProcess shell;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Task index 1 picks the second run of {12, 7, 30}, so "called" must hold the run folder and
    // then 7.
    env.insert(QStringLiteral("SLURM_ARRAY_TASK_ID"), QStringLiteral("1"));
    shell.setProcessEnvironment(env);
    // The script runs under /bin/sh directly, without sbatch, with the task index set as Slurm
    // would set it.
    shell.start(QStringLiteral("/bin/sh"), {script});
    ASSERT_TRUE(shell.waitForFinished(10000));
    EXPECT_EQ(shell.exitCode(), 0) << shell.readAllStandardError().toStdString();
    EXPECT_EQ(QString::fromUtf8(ReadText(runDir + QStringLiteral("/called"))), runDir + QStringLiteral("\n7\n"));
}

TEST(SlurmArray, AFolderOfThisComputerOnlyIsRefusedWhenOtherNodesRun)
{
    struct Case {
        const char* FileSystem;
        QStringList Nodes;
        bool Refused;
    };
    // With the host VM.example.org, the node vm and the node localhost each count as this
    // computer; a local folder is refused only when another node runs, and the network and sshfs
    // folders always pass.
    const Case cases[] = {
        {"ext4", {"vm"}, false},  // the one node is this computer
        {"ext4", {"localhost"}, false},
        {"ext4", {"vm", "node02"}, true},
        {"tmpfs", {"node01.cluster"}, true},
        {"nfs4", {"node01", "node02"}, false},
        {"lustre", {"node01"}, false},
        {"fuse.sshfs", {"node01"}, false},  // cannot be told
    };
    for (const Case& c : cases) {
        const QString problem = TSlurmArray::SharedFolderProblem(
            QStringLiteral("/home/a/Projects/KAVELO"), QString::fromLatin1(c.FileSystem), c.Nodes, QStringLiteral("VM.example.org"));
        EXPECT_EQ(!problem.isEmpty(), c.Refused) << c.FileSystem << " " << c.Nodes.join(',').toStdString();
        // A refusal must name the folder it refuses.
        if (c.Refused) EXPECT_TRUE(problem.contains(QStringLiteral("/home/a/Projects/KAVELO"))) << problem.toStdString();
    }
}

// A single index and ranges are expanded; the brackets and a %2 throttle suffix are dropped, and
// N/A gives no index.
TEST(SlurmArray, ArrayIndexesOfSqueueFields)
{
    EXPECT_EQ(TSlurmArray::ArrayIndexes("3"), (QList<int>{3}));
    EXPECT_EQ(TSlurmArray::ArrayIndexes("4-6"), (QList<int>{4, 5, 6}));
    EXPECT_EQ(TSlurmArray::ArrayIndexes("[8,10-11%2]"), (QList<int>{8, 10, 11}));
    EXPECT_EQ(TSlurmArray::ArrayIndexes("N/A"), QList<int>{});
}

// With MaxTasks 1 the tasks run one after another, and run 1 takes 3 s; once run 1's times file
// exists, task 2 of run 3 is still pending when it is cancelled.
TEST_F(SlurmCalculationTest, APendingTaskCancelledOnTheClusterEndsInErrorNamingTheCancel)
{
    UseModel(QStringLiteral(KAVELO_FAKEMODEL));
    TScopedEnvVariable summary(QStringLiteral("KAVELO_FAKE_SUMMARY"), QStringLiteral("1"));
    TScopedEnvVariable quick(QStringLiteral("KAVELO_FAKE_MS"), QStringLiteral("10"));
    TScopedEnvVariable slow(QStringLiteral("KAVELO_FAKE_MS_1"), QStringLiteral("3000"));
    TCalculation calculation(kProject);
    calculation.SetSlurmPollInterval(kPoll);
    // one task at a time: while run 1 works, the tasks of runs 2 and 3 wait, and someone cancels the last
    QString job;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (!job.isEmpty() || !QFileInfo::exists(RunFile(1, "times"))) return;
        job = OurArray();
        Slurm(QStringLiteral("scancel"), {job + QStringLiteral("_2")});
    });
    watch.start(50);
    TCalculationOptions options = OnCluster();
    options.Slurm.MaxTasks = 1;
    FDialogs.Expect("error", "3 runs: 2 Available, 1 Error (run 3)\rRun 3: Slurm job ");
    const TCalculationResult result = CalculateToEnd(calculation, {1, 2, 3}, options);
    watch.stop();

    ASSERT_FALSE(job.isEmpty());
    EXPECT_EQ(result.Statuses, (QMap<int, QString>{{1, "Available"}, {2, "Available"}, {3, "Error"}}));
    const QString error = QString::fromLatin1(ReadText(RunFile(3, "err")));
    EXPECT_TRUE(error.startsWith(QStringLiteral("Run 3: Slurm job %1, task 2 ended in state CANCELLED").arg(job))) << error.toStdString();
    // A task cancelled while pending must still be reported with the state CANCELLED, and UNKNOWN
    // may not appear anywhere in the error.
    EXPECT_FALSE(error.contains(QStringLiteral("UNKNOWN"))) << error.toStdString();
}

TEST_F(SlurmCalculationTest, AnArrayThatWaitsForItsStartTimeSaysSoAndCanBeCancelled)
{
    UseModel(QStringLiteral(KAVELO_FAKEMODEL));
    TScopedEnvVariable summary(QStringLiteral("KAVELO_FAKE_SUMMARY"), QStringLiteral("1"));
    TCalculation calculation(kProject);
    calculation.SetSlurmPollInterval(kPoll);
    QStringList said, captions;
    QObject::connect(&calculation, &TCalculation::CaptionChanged, [&](const QString& aCaption) { captions << aCaption; });
    // The first non-empty reason cancels the calculation; the last Waiting signal must be empty,
    // which tells the user that the wait has ended.
    QObject::connect(&calculation, &TCalculation::Waiting, [&](const QString& aWhy) {
        said << aWhy;
        if (!aWhy.isEmpty()) calculation.Cancel();
    });
    TCalculationOptions options = OnCluster();
    // --begin=now+3600 holds the array for an hour, so the calculation is sure to see a waiting
    // reason.
    options.Slurm.ExtraArguments = {QStringLiteral("--begin=now+3600")};
    const TCalculationResult result = CalculateToEnd(calculation, {1, 2}, options);

    EXPECT_TRUE(result.Cancelled);
    ASSERT_FALSE(said.isEmpty());
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^Job array [0-9]+ waits: its start time \\(--begin\\) has not come\\.$"))
                    .match(said.first())
                    .hasMatch())
        << said.first().toStdString();
    EXPECT_EQ(said.last(), QString()) << "the wait was not said to be over";
    // Some caption must end with the waiting text, so that the progress caption tells of the wait.
    EXPECT_TRUE(std::any_of(captions.cbegin(), captions.cend(), [&](const QString& c) { return c.endsWith(said.first()); }))
        << "the progress caption does not tell the wait";
    EXPECT_EQ(OurArray(), QString()) << "the waiting array was left on the cluster";
    // Run 1 never started, so it has no stored status.
    EXPECT_EQ(Stored(1), "");
}

// The reasons None and an empty one give no text; known reasons are told in words; an unknown
// reason is quoted as Slurm names it.
TEST(SlurmWaitingTest, ReasonsAreToldInWordsAndUnknownOnesAsSlurmNamesThem)
{
    const struct {
        const char* Reason;
        const char* Text;
    } cases[] = {
        {"None", ""},
        {"", ""},
        {"Dependency", "Job array 7 waits: it depends on a job (--dependency) that has not ended."},
        {"DependencyNeverSatisfied", "Job array 7 waits: its dependency (--dependency) can never be met: it never starts, cancel the calculation."},
        {"JobHeldUser", "Job array 7 waits: it is held: release it with \"scontrol release 7\" or cancel the calculation."},
        {"Resources", "Job array 7 waits: the cluster has no free resources for it yet."},
        {"MaxCpuPerAccount", "Job array 7 waits: Slurm gives the reason \"MaxCpuPerAccount\"."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TSlurmArray::WaitingText(QStringLiteral("7"), QString::fromLatin1(c.Reason)), QString::fromLatin1(c.Text)) << c.Reason;
}
