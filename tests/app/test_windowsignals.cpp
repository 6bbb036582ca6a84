// The windowed program under SIGTERM, SIGINT and SIGHUP: a real process of the
// windowed program, offscreen, on a copy of the example database.
#include "CommandLineFixture.h"

#include "CaseName.h"

#include "TDACDatabase.h"

#include <gmock/gmock.h>

#include <csignal>

using namespace commandlinetest;

namespace {

class WindowSignalTest : public CommandLineTest {
public:
    std::unique_ptr<QProcess> StartWindows(const QStringList& aExtra = {})
    {
        auto p = std::make_unique<QProcess>();
        QProcessEnvironment env = FEnvironment;
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        p->setProcessEnvironment(env);
        p->start(QStringLiteral(KAVELO_WINDOWPROBE), QStringList{Executable(), MarkerDir()} + aExtra);
        EXPECT_TRUE(p->waitForStarted());
        return p;
    }
    // Reads the program's output up to the line aLine; false when it ended first.
    static bool WaitForLine(QProcess& aProgram, const QByteArray& aLine, QByteArray& aSeen)
    {
        for (;;) {
            const QByteArray line = NextLine(aProgram);
            if (line.isEmpty() && aProgram.state() == QProcess::NotRunning) return false;
            aSeen += line + '\n';
            if (line == aLine) return true;
        }
    }
    // The exit code, or -1 when the program crashed or did not end within seconds.
    static int EndOf(QProcess& aProgram, QByteArray& aSeen)
    {
        const bool ended = aProgram.waitForFinished(20000);
        aSeen += aProgram.readAllStandardOutput() + aProgram.readAllStandardError();
        if (!ended) {
            aProgram.kill();
            aProgram.waitForFinished();
            return -1;
        }
        return aProgram.exitStatus() == QProcess::NormalExit ? aProgram.exitCode() : -1;
    }
};

struct TSignalCase {
    const char* Name;
    int Signal;
};

class WindowSignalCaseTest : public WindowSignalTest, public ::testing::WithParamInterface<TSignalCase> {};

TEST_P(WindowSignalCaseTest, AStopSignalClosesTheIdleWindowsWithExitZeroAndFreesTheDatabase)
{
    auto program = StartWindows();
    QByteArray seen;
    ASSERT_TRUE(WaitForLine(*program, "SHOWN", seen)) << seen.toStdString();
    ASSERT_EQ(::kill(static_cast<pid_t>(program->processId()), GetParam().Signal), 0);
    EXPECT_EQ(EndOf(*program, seen), 0) << seen.toStdString();
    // the database is free again and holds what it held
    EXPECT_EQ(ReportedStatuses(), kNotCalculated);
}

INSTANTIATE_TEST_SUITE_P(Signals, WindowSignalCaseTest,
                         ::testing::Values(TSignalCase{"SIGTERM", SIGTERM}, TSignalCase{"SIGINT", SIGINT}, TSignalCase{"SIGHUP", SIGHUP}),
                         [](const auto& aInfo) { return CaseName(aInfo.index, aInfo.param.Name); });

TEST_F(WindowSignalTest, AStopSignalDuringACalculationCancelsItKeepsFinishedRunsAndExitsZero)
{
    {
        TDACDatabase db;
        ConnectTestDatabase(db, DatabasePath());
        db.ExecuteDirect(QStringLiteral("UPDATE RUNS SET SELECTED = CASE WHEN RUNID IN (1, 3, 6) THEN 'YES' ELSE 'NO' END"));
        db.Disconnect();
    }
    UseModel(KAVELO_FAKEMODEL);
    FEnvironment.insert(QStringLiteral("KAVELO_FAKE_SUMMARY"), QStringLiteral("1"));
    FEnvironment.insert(QStringLiteral("KAVELO_FAKE_MS"), QStringLiteral("60000"));
    FEnvironment.insert(QStringLiteral("KAVELO_FAKE_MS_1"), QStringLiteral("10"));
    // runs 1 and 3 start on the two cores; when run 1 has ended, runs 3 and 6 work on
    auto program = StartWindows({QStringLiteral("calculate"), QStringLiteral("3")});
    QByteArray seen;
    ASSERT_TRUE(WaitForLine(*program, "STATUS 1 Available", seen)) << seen.toStdString();
    EXPECT_GE(ModelProcesses(), 1);

    ASSERT_EQ(::kill(static_cast<pid_t>(program->processId()), SIGTERM), 0);
    EXPECT_EQ(EndOf(*program, seen), 0) << seen.toStdString();
    EXPECT_EQ(ModelProcesses(), 0);
    // the finished run keeps its result, the stopped ones are left without one, nothing stays "Prepared"
    QMap<int, QString> expected = kNotCalculated;
    expected[1] = "Available";
    EXPECT_EQ(StoredStatuses(), expected);
}

}  // namespace
