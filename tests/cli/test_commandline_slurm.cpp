// The command line on the one-node Slurm cluster that scripts/local-slurm runs
// on this computer (the test command starts it before these tests).
#include "CommandLineFixture.h"

#include <gmock/gmock.h>

#include <csignal>

using ::testing::HasSubstr;
using namespace commandlinetest;

namespace {

// The job id of the array of the program with process id aPid that the cluster still runs, empty when none.
QString ArrayOf(qint64 aPid)
{
    QProcess squeue;
    squeue.start(QStringLiteral("squeue"),
                 {QStringLiteral("--noheader"), QStringLiteral("--name=kavelo-%1").arg(aPid), QStringLiteral("--format=%F")});
    EXPECT_TRUE(squeue.waitForFinished(30000));
    EXPECT_EQ(squeue.exitCode(), 0) << squeue.readAllStandardError().toStdString();
    return QString::fromLocal8Bit(squeue.readAllStandardOutput()).trimmed();
}

class CommandLineSlurmTest : public CommandLineTest {
public:
    void SetUp() override
    {
        CommandLineTest::SetUp();
        ASSERT_TRUE(QFileInfo::exists(QStringLiteral(KAVELO_SLURM_CONF)))
            << "the local cluster runs: ctest starts it (scripts/local-slurm start)";
        qputenv("SLURM_CONF", KAVELO_SLURM_CONF);
        FEnvironment.insert(QStringLiteral("SLURM_CONF"), QStringLiteral(KAVELO_SLURM_CONF));
        // a run's end is seen within 50 ms instead of the default second
        FEnvironment.insert(QStringLiteral("KAVELO_SLURM_POLL_MS"), QStringLiteral("50"));
    }
};

}  // namespace

TEST_F(CommandLineSlurmTest, CtrlCCancelsTheArrayOnTheClusterAndKeepsFinishedRuns)
{
    UseModel(KAVELO_FAKEMODEL);
    FEnvironment.insert(QStringLiteral("KAVELO_FAKE_SUMMARY"), QStringLiteral("1"));
    FEnvironment.insert(QStringLiteral("KAVELO_FAKE_MS"), QStringLiteral("60000"));
    FEnvironment.insert(QStringLiteral("KAVELO_FAKE_MS_1"), QStringLiteral("10"));
    auto calculation = Start({"calculate", "--project", "Example", "--runs", "3,1,6", "--slurm", "--max-tasks", "2"});
    QString seen;
    const QString line = ErrorLineStartingWith(*calculation, QStringLiteral("Run 1 "), seen);
    ASSERT_THAT(line.toStdString(), HasSubstr("Run 1 D1 ditch drift only: Available (1 of 3 finished)")) << seen.toStdString();
    const qint64 pid = calculation->processId();
    EXPECT_NE(ArrayOf(pid), QString());

    ASSERT_EQ(::kill(static_cast<pid_t>(calculation->processId()), SIGINT), 0);
    const TProgramResult r = Finish(*calculation);
    EXPECT_EQ(r.Code, 130) << (seen + r.Err).toStdString();
    EXPECT_THAT(r.Err.toStdString(), HasSubstr("Cancelling: the job array is cancelled on the cluster"));
    EXPECT_EQ(ArrayOf(pid), QString()) << "a task still runs";
    QMap<int, QString> expected = kNotCalculated;
    expected[1] = "Available";
    EXPECT_EQ(StoredStatuses(), expected);
    for (int run : {3, 6}) EXPECT_FALSE(QFileInfo::exists(RunFile(run, "err"))) << run;
}

TEST_F(CommandLineSlurmTest, ABundlesRunsAreCalculatedAgainAsAJobArrayToTheSameNumbers)
{
    UseModel(KAVELO_MODEL);
    ASSERT_EQ(RunProgram({"calculate", "--project", "Example", "--runs", "1,3", "--cores", "2"}).Code, 0);
    const QString bundle = FDir.filePath(QStringLiteral("dossier.tar.gz"));
    const TProgramResult bundled = RunProgram({"bundle", "--project", "Example", "--runs", "1,3", "--output", bundle});
    ASSERT_EQ(bundled.Code, 0) << bundled.Err.toStdString();
    // the bundle is unpacked into the temporary folder, which the one node sees
    const TProgramResult r = RunProgram({"verify", bundle, "--rerun", "--slurm", "--max-tasks", "2"});
    EXPECT_EQ(r.Code, 0) << r.Out.toStdString() << r.Err.toStdString();
    EXPECT_THAT(r.Out.toStdString(), HasSubstr("Calculated 2 runs again: every summary's numbers are identical."));
    EXPECT_EQ(RunProgram({"verify", bundle, "--slurm"}).Code, 2);
}
