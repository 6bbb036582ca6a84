/*
 * Drives the kavelo program as a separate process through the CommandLineTest fixture and checks
 * its exit code, its standard error and output, and the run statuses it stores in the database.
 * Each test picks a model with UseModel and may set variables in FEnvironment before it runs
 * commands with RunProgram. When a signal must reach a program while it works, the test uses
 * Start, ErrorLineStartingWith and Finish instead. The tests expect these exit codes: 0 for
 * success, 1 when a run fails or a check finds problems, 2 for bad usage or a refused question, 3
 * when another program holds the lock, and 130 when a stop signal cancels. Parameterised suites
 * cover usage errors, stop signals, cluster poll intervals and the run list parser, and a last
 * test checks which argument lists choose commands over windows.
 */
#include "CommandLineFixture.h"
#include "ExampleEntryFiles.h"

#include "CaseName.h"

#include "TCommandLine.h"
#include "TDACDatabase.h"

#include <QDeadlineTimer>
#include <QDirIterator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>

#include <gmock/gmock.h>

#include <csignal>

using ::testing::HasSubstr;

using namespace commandlinetest;

TEST_F(CommandLineTest, ThreeRunsOnTwoCoresAreAvailableInTheDatabaseAndInTheStatus)
{
    UseModel(KAVELO_MODEL);
    // Runs 1, 3 and 6 go to two cores without --yes, because none of these runs asks a question
    // before calculating.
    const TProgramResult r = RunProgram({"calculate", "--project", "Example", "--runs", "1,3,6", "--cores", "2"});
    EXPECT_EQ(r.Code, 0) << r.Err.toStdString();
    // one line per finished run when standard error is no terminal
    for (const char* line : {"Run 1 D1 ditch drift only: Available", "Run 3 R1 stream drift only: Available",
                             "Run 6 D6 ditch initial contents: Available", "Finished all 3 runs."})
        EXPECT_THAT(r.Err.toStdString(), HasSubstr(line));
    // Each finished run's line ends in a count such as "(1 of 3 finished)". Exactly three such
    // endings therefore means one line per run, with no run reported twice.
    EXPECT_EQ(r.Err.count(QStringLiteral(" finished)")), 3) << r.Err.toStdString();
    // The expected map starts from kNotCalculated, so a change to any run outside 1, 3 and 6 also
    // fails the comparison.
    QMap<int, QString> expected = kNotCalculated;
    expected[1] = expected[3] = expected[6] = "Available";
    EXPECT_EQ(StoredStatuses(), expected);
    EXPECT_EQ(ReportedStatuses(), expected);

    // the summary page of a calculated run, written where it is asked for and not opened
    const QString page = FDir.filePath(QStringLiteral("report/run1.htm"));
    // The folder of the requested page is made before the report command runs.
    QDir().mkpath(QFileInfo(page).absolutePath());
    const TProgramResult report = RunProgram({"report", "1", "--output", page});
    EXPECT_EQ(report.Code, 0) << report.Err.toStdString();
    // report prints the path of the page it wrote, and nothing else, on standard output.
    EXPECT_EQ(report.Out.trimmed(), page);
    const QString html = QString::fromUtf8(ReadText(page));
    EXPECT_THAT(html.toStdString(), HasSubstr("Summary report: D1 ditch drift only"));
    EXPECT_THAT(html.toStdString(), HasSubstr("<span class=\"status-Available\">Available</span>"));
    EXPECT_THAT(html.toStdString(), HasSubstr("<h2>Run identification</h2>"));
}

namespace {
// The parent's value of a balance item of a summary file ("  DRAINAGE   : 1.2e+00"), -1 when missing.
double SummaryItem(const QByteArray& aSummary, const char* aItem)
{
    // Compares the trimmed text before the first colon of each trimmed line with aItem. For "
    // DRAINAGE   : 1.2e+00" the name is "DRAINAGE" and the value is 1.2. A line that starts with a
    // colon is skipped.
    for (const QByteArray& line : aSummary.split('\n')) {
        const QByteArray t = line.trimmed();
        const int colon = t.indexOf(':');
        if (colon > 0 && t.left(colon).trimmed() == aItem) return t.mid(colon + 1).trimmed().toDouble();
    }
    // The tests expect values of 0 or more, so -1 fails them when the item is absent.
    return -1;
}
}  // namespace

// The example's drainage and run-off runs with the synthetic entry files the build writes beside
// the example project: both finish without a warning, their entries in the balance.
TEST_F(CommandLineTest, TheExampleDrainageAndRunOffRunsCalculateWithTheirEntries)
{
    UseModel(KAVELO_MODEL);
    // ASSERT_NO_FATAL_FAILURE stops the test here if writing the entry files failed, rather than
    // calculating without them.
    ASSERT_NO_FATAL_FAILURE(WriteEntryFiles());

    const TProgramResult r = RunProgram({"calculate", "--project", "Example", "--runs", "4,5", "--cores", "2"});
    EXPECT_EQ(r.Code, 0) << r.Err.toStdString();
    EXPECT_THAT(r.Err.toStdString(), HasSubstr("Run 4 D3 ditch drainage: Available"));
    EXPECT_THAT(r.Err.toStdString(), HasSubstr("Run 5 R1 pond run-off: Available"));
    QMap<int, QString> expected = kNotCalculated;
    expected[4] = expected[5] = "Available";
    EXPECT_EQ(StoredStatuses(), expected);
    // A .wrn file would hold the model's warnings. The failure message prints it if it exists.
    EXPECT_FALSE(QFileInfo::exists(RunFile(4, "wrn"))) << ReadText(RunFile(4, "wrn")).toStdString();
    EXPECT_FALSE(QFileInfo::exists(RunFile(5, "wrn"))) << ReadText(RunFile(5, "wrn")).toStdString();

    const QByteArray drainage = ReadText(RunFile(4, "sum")), runoff = ReadText(RunFile(5, "sum"));
    // Each run must show only its own entry route: the drainage run has drainage but no run-off,
    // and the run-off run has run-off and erosion but no drainage.
    EXPECT_GT(SummaryItem(drainage, "DRAINAGE"), 0) << drainage.toStdString();
    EXPECT_EQ(SummaryItem(drainage, "RUNOFF"), 0);
    EXPECT_GT(SummaryItem(runoff, "RUNOFF"), 0) << runoff.toStdString();
    EXPECT_GT(SummaryItem(runoff, "EROSION"), 0);
    EXPECT_EQ(SummaryItem(runoff, "DRAINAGE"), 0);
    // A missing residual line reads as -1 and fails the first check. A present one must be between
    // 0 and 1e-9.
    for (const QByteArray* sum : {&drainage, &runoff}) {
        const double residual = SummaryItem(*sum, "Largest relative residual");
        EXPECT_GE(residual, 0);
        EXPECT_LT(residual, 1e-9);
    }
    // The summary names the entry file the model read for run 4, in the example project's MACRO
    // folder.
    EXPECT_THAT(drainage.toStdString(), HasSubstr("PelkaProjects/Example/MACRO/maize/D3_maize.m2t"));
}

TEST_F(CommandLineTest, FailedRecalculatesOnlyTheRunThatFailed)
{
    UseModel(KAVELO_FAKEMODEL);
    // KAVELO_FAKEMODEL takes its behaviour from the KAVELO_FAKE_* variables. KAVELO_FAKE_FAIL_3
    // gives run 3 the failure text that appears later on standard error.
    FEnvironment.insert(QStringLiteral("KAVELO_FAKE_SUMMARY"), QStringLiteral("1"));
    FEnvironment.insert(QStringLiteral("KAVELO_FAKE_MS"), QStringLiteral("10"));
    FEnvironment.insert(QStringLiteral("KAVELO_FAKE_FAIL_3"), QStringLiteral("the model failed"));
    // The range 1-3 takes in run 2, whose question (see AQuestionIsRefusedWithoutYes) would end
    // the program with 2 unless --yes answers it.
    const TProgramResult first = RunProgram({"calculate", "--project", "3", "--runs", "1-3,6", "--cores", "2", "--yes"});
    // One run in Error makes the whole calculation end with 1, even though the other three
    // succeeded.
    EXPECT_EQ(first.Code, 1) << first.Err.toStdString();
    // the end counts what happened, as the window's message does, with the failed run's cause
    EXPECT_THAT(first.Err.toStdString(), HasSubstr("\n4 runs: 3 Available, 1 Error (run 3)\nRun 3: the model failed\n"));
    // "Finished all" is written only when every run ends Available.
    EXPECT_THAT(first.Err.toStdString(), ::testing::Not(HasSubstr("Finished all")));
    EXPECT_THAT(first.Err.toStdString(), HasSubstr("Runs not \"Available\": 3 (Error)"));
    QMap<int, QString> expected = kNotCalculated;
    expected[1] = expected[2] = expected[6] = "Available";
    expected[3] = "Error";
    EXPECT_EQ(StoredStatuses(), expected);
    // Run 1's .times file is kept so the second calculation can prove it left run 1 alone.
    const QByteArray firstTimes = ReadText(RunFile(1, "times"));
    ASSERT_FALSE(firstTimes.isEmpty());

    // Without the failure variable, run 3 now succeeds when it is calculated again.
    FEnvironment.remove(QStringLiteral("KAVELO_FAKE_FAIL_3"));
    // --failed takes only the runs stored as Error, here run 3 alone.
    const TProgramResult again = RunProgram({"calculate", "--project", "Example", "--failed", "--cores", "2"});
    EXPECT_EQ(again.Code, 0) << again.Err.toStdString();
    // Standard output lists each calculated run as id, status and caption, separated by tabs.
    EXPECT_EQ(again.Out.trimmed(), "3\tAvailable\tR1 stream drift only");
    expected[3] = "Available";
    EXPECT_EQ(StoredStatuses(), expected);
    EXPECT_EQ(ReadText(RunFile(1, "times")), firstTimes) << "run 1 ran again";
}

TEST_F(CommandLineTest, AQuestionIsRefusedWithoutYes)
{
    UseModel(KAVELO_FAKEMODEL);
    // run 2's substance has a metabolite of high sorption: the warning asks OK or Cancel
    const TProgramResult r = RunProgram({"calculate", "--project", "Example", "--runs", "2"});
    // The refused question ends the program with 2, the same code as bad usage.
    EXPECT_EQ(r.Code, 2);
    EXPECT_THAT(r.Err.toStdString(), HasSubstr("Continue with calculation ?  (answered Cancel: no windows)"));
    EXPECT_THAT(r.Err.toStdString(), HasSubstr("nothing was calculated"));
    EXPECT_THAT(r.Err.toStdString(), HasSubstr("--yes"));
    // No .txw input file for run 2 shows the question came before anything was written.
    EXPECT_FALSE(QFileInfo::exists(RunFile(2, "txw")));
    EXPECT_EQ(StoredStatuses(), kNotCalculated);
}

TEST_F(CommandLineTest, ListJsonHoldsEveryRun)
{
    // list needs no model, so no UseModel call is made.
    const TProgramResult r = RunProgram({"list", "--json"});
    EXPECT_EQ(r.Code, 0) << r.Err.toStdString();
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(r.Out.toUtf8(), &error);
    ASSERT_EQ(error.error, QJsonParseError::NoError) << r.Out.toStdString();
    // The JSON object holds "database" and an array "projects". Each project has a "caption" and a
    // "runs" array of objects with "id" and "caption".
    EXPECT_EQ(doc.object().value("database").toString(), DatabasePath());
    QMap<int, QString> runs;
    QStringList projects;
    for (const QJsonValue& p : doc.object().value("projects").toArray()) {
        projects << p.toObject().value("caption").toString();
        for (const QJsonValue& run : p.toObject().value("runs").toArray())
            runs.insert(run.toObject().value("id").toInt(), run.toObject().value("caption").toString());
    }
    // The test database holds one project, so the list must name exactly that one.
    EXPECT_EQ(projects, QStringList{"Example"});
    const QMap<int, QString> expected{{1, "D1 ditch drift only"}, {2, "D4 pond drift only"},  {3, "R1 stream drift only"},
                                      {4, "D3 ditch drainage"},   {5, "R1 pond run-off"}, {6, "D6 ditch initial contents"}};
    EXPECT_EQ(runs, expected);
}

TEST_F(CommandLineTest, CheckTellsTheProblemsOfRunsAndWritesNoFiles)
{
    StoredStatuses();  // the database exists before the program changes it
    TDACDatabase db;
    ConnectTestDatabase(db, DatabasePath());
    // Run 4 is pointed at a substance GUID the database does not hold, which check must report by
    // name.
    db.ExecuteDirect(QStringLiteral("UPDATE RUNS SET SUBSTANCEGUID='{00000000-0000-0000-0000-00000000DEAD}' WHERE RUNID=4"));
    db.Disconnect();
    const TProgramResult r = RunProgram({"check", "--project", "Example", "--runs", "2,4"});
    // One run with a problem makes check end with 1. Run 2 still reads OK, with its note about the
    // metabolite's Koc.
    EXPECT_EQ(r.Code, 1) << r.Err.toStdString();
    EXPECT_EQ(r.Out,
              "2\tOK\tD4 pond drift only (Koc >= 30.000 L/kg: MetKoc-C1)\n"
              "4\tSubstance not found: {00000000-0000-0000-0000-00000000DEAD}\tD3 ditch drainage\n");
    // check writes nothing to the run folder, not even an .err file for the run it finds faulty.
    EXPECT_FALSE(QFileInfo::exists(RunFile(4, "err")));
}

// ---- bad usage: exit 2 and a message that names what is wrong

struct TUsageCase {
    // Suffix for the test name, made unique by CaseName with the case index.
    const char* Name;
    QStringList Args;
    // Text the program's standard error must contain.
    const char* Message;
};

class CommandLineUsageTest : public CommandLineTest, public ::testing::WithParamInterface<TUsageCase> {};

TEST_P(CommandLineUsageTest, EndsWithTwoAndNamesTheFault)
{
    // The program starts without UseModel: each case must be refused before any model is needed.
    const TProgramResult r = RunProgram(GetParam().Args);
    EXPECT_EQ(r.Code, 2) << r.Err.toStdString();
    EXPECT_THAT(r.Err.toStdString(), HasSubstr(GetParam().Message));
    // Bad usage writes only to standard error, never to standard output.
    EXPECT_TRUE(r.Out.isEmpty()) << r.Out.toStdString();
}

// The run list "40-50" is valid by syntax but holds no run of the project, so it is refused
// separately from a syntax error. The cases also cover options that clash, such as --failed with
// --all, --cores with --slurm, and --partition without --slurm.
INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLineUsageTest,
    ::testing::Values(
        TUsageCase{"BadRunSpec", {"status", "--project", "Example", "--runs", "1,4-x"}, "Bad run list \"1,4-x\": \"4-x\" is not a run id"},
        TUsageCase{"DescendingRange", {"calculate", "--project", "Example", "--runs", "5-2"}, "\"5-2\" is not a run id or a range"},
        TUsageCase{"UnknownProject", {"calculate", "--project", "Nowhere", "--all"}, "Project \"Nowhere\" not found in the database"},
        TUsageCase{"UnknownRun", {"calculate", "--project", "Example", "--runs", "1,99"}, "Run 99 is not a run of project \"Example\""},
        TUsageCase{"EmptyRange", {"status", "--project", "Example", "--runs", "40-50"}, "No run of project \"Example\" lies in 40-50"},
        TUsageCase{"UnknownReportRun", {"report", "77"}, "Run 77 not found in the database"},
        TUsageCase{"UnknownCommand", {"simulate"}, "Unknown command \"simulate\""},
        TUsageCase{"MissingProject", {"calculate", "--all"}, "calculate needs --project"},
        TUsageCase{"OptionOfAnotherCommand", {"list", "--cores", "2"}, "--cores is not an option of list"},
        TUsageCase{"NoCores", {"calculate", "--project", "Example", "--all", "--cores", "0"}, "--cores \"0\" is not a number of cores"},
        TUsageCase{"TwoChoices", {"calculate", "--project", "Example", "--all", "--failed"}, "exclude each other"},
        TUsageCase{"PartitionWithoutSlurm", {"calculate", "--project", "Example", "--all", "--partition", "short"}, "--partition needs --slurm"},
        TUsageCase{"CoresOnTheCluster", {"calculate", "--project", "Example", "--all", "--slurm", "--cores", "2"},
                   "--cores and --slurm exclude each other"},
        TUsageCase{"NoTasks", {"calculate", "--project", "Example", "--all", "--slurm", "--max-tasks", "0"},
                   "--max-tasks \"0\" is not a number of tasks of 1 or more"},
        TUsageCase{"MissingDatabase", {"list", "--database", "/nonexistent/k.fdb"}, "Database file \"/nonexistent/k.fdb\" does not exist"},
        TUsageCase{"ResultsInTwoForms", {"results", "--project", "Example", "--json", "--csv"}, "--json and --csv exclude each other"},
        TUsageCase{"ResultsWithoutProject", {"results", "--json"}, "results needs --project"}),
    [](const auto& aInfo) { return CaseName(aInfo.index, aInfo.param.Name); });

TEST_F(CommandLineTest, AStopSignalCancelsAsTheWindowsCancelAndASecondProgramIsRefused)
{
    UseModel(KAVELO_FAKEMODEL);
    FEnvironment.insert(QStringLiteral("KAVELO_FAKE_SUMMARY"), QStringLiteral("1"));
    // Every run lasts 60000 ms except run 1, which lasts 10 ms. Run 1 therefore ends by itself
    // while run 3 is still working.
    FEnvironment.insert(QStringLiteral("KAVELO_FAKE_MS"), QStringLiteral("60000"));
    FEnvironment.insert(QStringLiteral("KAVELO_FAKE_MS_1"), QStringLiteral("10"));
    // run 3 starts first: when run 1 has ended by itself, run 3 works on
    auto calculation = Start({"calculate", "--project", "Example", "--runs", "3,1,6", "--cores", "2"});
    QString seen;
    // Reads standard error until the first line that begins "Run 1 ". seen is printed whenever a
    // later assertion fails.
    const QString line = ErrorLineStartingWith(*calculation, QStringLiteral("Run 1 "), seen);
    ASSERT_THAT(line.toStdString(), HasSubstr("Run 1 D1 ditch drift only: Available (1 of 3 finished)")) << seen.toStdString();
    // Run 3 has 60000 ms to go, so a model is still running at this point.
    EXPECT_TRUE(ModelAtWork());

    // a command that only reads works beside it and sees what it stored
    const TProgramResult status = RunProgram({"status", "--project", "Example", "--runs", "1"});
    EXPECT_EQ(status.Code, 0) << status.Err.toStdString();
    EXPECT_THAT(status.Out.toStdString(), HasSubstr("Available"));
    // a second writer says why not and what to do, and does not wait
    const TProgramResult second = RunProgram({"calculate", "--project", "Example", "--runs", "2"});
    // The second calculation ends at once with 3, naming the lock and the commands that can still
    // run.
    EXPECT_EQ(second.Code, 3);
    EXPECT_THAT(second.Err.toStdString(), HasSubstr("Kavelo cannot start:"));
    EXPECT_THAT(second.Err.toStdString(), HasSubstr("is currently locked"));
    EXPECT_THAT(second.Err.toStdString(), HasSubstr("The commands that only read (list, status, results, risk, diff, report, bundle) work beside it."));

    // kill sends SIGINT to the program's own process id, as Ctrl+C on a terminal would.
    ASSERT_EQ(::kill(static_cast<pid_t>(calculation->processId()), SIGINT), 0);
    const TProgramResult r = Finish(*calculation);
    EXPECT_EQ(r.Code, 130) << (seen + r.Err).toStdString();
    EXPECT_THAT(r.Err.toStdString(), HasSubstr("cancelled"));
    // The cancel ends every model process the program started, as well as the program itself.
    EXPECT_EQ(ModelProcesses(), 0);
    QMap<int, QString> expected = kNotCalculated;
    expected[1] = "Available";
    // Runs 3 and 6 return to their kNotCalculated values, and only run 1 keeps Available.
    EXPECT_EQ(StoredStatuses(), expected);
    // what the stopped runs' models wrote went with them
    for (int run : {3, 6}) EXPECT_FALSE(QFileInfo::exists(RunFile(run, "times"))) << run;
    // the lock is gone with the program
    EXPECT_EQ(ReportedStatuses(), expected);
}

// Every signal that ends a program on a terminal cancels the calculation: the
// terminal closed (SIGHUP), standard error's reader ended (SIGPIPE), a stop.
class StopSignalTest : public CommandLineTest, public ::testing::WithParamInterface<int> {};

TEST_P(StopSignalTest, CancelsTheCalculationAndLeavesNoRunPrepared)
{
    UseModel(KAVELO_FAKEMODEL);
    FEnvironment.insert(QStringLiteral("KAVELO_FAKE_SUMMARY"), QStringLiteral("1"));
    // With KAVELO_FAKE_PARTIAL set, the file check below shows that the cancel removed the output
    // the stopped runs had begun.
    FEnvironment.insert(QStringLiteral("KAVELO_FAKE_PARTIAL"), QStringLiteral("1"));
    FEnvironment.insert(QStringLiteral("KAVELO_FAKE_MS"), QStringLiteral("60000"));
    FEnvironment.insert(QStringLiteral("KAVELO_FAKE_MS_1"), QStringLiteral("10"));
    auto calculation = Start({"calculate", "--project", "Example", "--runs", "3,1,6", "--cores", "2"});
    QString seen;
    const QString line = ErrorLineStartingWith(*calculation, QStringLiteral("Run 1 "), seen);
    ASSERT_THAT(line.toStdString(), HasSubstr("Available (1 of 3 finished)")) << seen.toStdString();
    // Each parameter value is sent in turn. The expected exit code is 130 for SIGHUP, SIGPIPE and
    // SIGTERM alike.
    ASSERT_EQ(::kill(static_cast<pid_t>(calculation->processId()), GetParam()), 0);
    const TProgramResult r = Finish(*calculation);
    EXPECT_EQ(r.Code, 130) << (seen + r.Err).toStdString();
    EXPECT_EQ(ModelProcesses(), 0);
    QMap<int, QString> expected = kNotCalculated;
    expected[1] = "Available";
    EXPECT_EQ(StoredStatuses(), expected);
    // QMap keys come sorted, so the joined list of names is the same on every run of the test.
    QStringList left = RunFolderFiles().keys();
    // the stopped runs keep their input files only: no lock, no partial output (run 6 may have
    // started before the signal or not: without a start it has its new input alone)
    const QString stopped = "1.outputs 1.sha256 1.sum 1.times 1.txw 1_Hydrology.csv 3.outputs 3.sha256 3.txw ";
    // Run 6 either never started, leaving only 6.txw, or started and left the same three files as
    // run 3.
    EXPECT_THAT(left.join(' ').toStdString(), ::testing::AnyOf((stopped + "6.txw").toStdString(),
                                                               (stopped + "6.outputs 6.sha256 6.txw").toStdString()));
}

INSTANTIATE_TEST_SUITE_P(Signals, StopSignalTest, ::testing::Values(SIGHUP, SIGPIPE, SIGTERM), [](const auto& aInfo) {
    // Gives each case a readable name, since the signal numbers alone differ between platforms.
    return std::string(aInfo.param == SIGHUP ? "SIGHUP" : aInfo.param == SIGPIPE ? "SIGPIPE" : "SIGTERM");
});

TEST_F(CommandLineTest, RunsLeftPreparedByAKilledCalculationGetTheirFilesStatusAtTheNextStart)
{
    UseModel(KAVELO_FAKEMODEL);
    FEnvironment.insert(QStringLiteral("KAVELO_FAKE_SUMMARY"), QStringLiteral("1"));
    FEnvironment.insert(QStringLiteral("KAVELO_FAKE_PARTIAL"), QStringLiteral("1"));
    FEnvironment.insert(QStringLiteral("KAVELO_FAKE_MS"), QStringLiteral("60000"));
    FEnvironment.insert(QStringLiteral("KAVELO_FAKE_MS_1"), QStringLiteral("10"));
    // Four runs with --yes, because run 2 asks a question. Two cores mean runs 3 and 1 start
    // first.
    auto calculation = Start({"calculate", "--project", "Example", "--runs", "3,1,6,2", "--cores", "2", "--yes"});
    QString seen;
    const QString line = ErrorLineStartingWith(*calculation, QStringLiteral("Run 1 "), seen);
    ASSERT_THAT(line.toStdString(), HasSubstr("Available (1 of 4 finished)")) << seen.toStdString();
    // run 1 ends within milliseconds: run 3's model may not have taken its lock yet
    for (QDeadlineTimer deadline(10000); !QFileInfo::exists(RunFile(3, "lck")) && !deadline.hasExpired();) QThread::msleep(5);
    // SIGKILL cannot be caught, so the program gets no chance to cancel its runs or tidy up after
    // them.
    ASSERT_EQ(::kill(static_cast<pid_t>(calculation->processId()), SIGKILL), 0);
    // The exit result of a killed program is not checked.
    Finish(*calculation);
    // its models die with it, by a signal of their own
    for (QDeadlineTimer deadline(10000); ModelProcesses() > 0 && !deadline.hasExpired();) QThread::msleep(20);
    ASSERT_EQ(ModelProcesses(), 0);
    QMap<int, QString> expected = kNotCalculated;
    expected[1] = "Available";
    // The runs given to the killed program but not finished stay stored as Prepared.
    expected[2] = expected[3] = expected[6] = "Prepared";
    ASSERT_EQ(StoredStatuses(), expected);
    // the models died with the program and left their locks and partial outputs
    EXPECT_TRUE(QFileInfo::exists(RunFile(3, "lck")));

    // Any next start, even a command that only reads, turns the Prepared runs into Error. It
    // removes their locks and .times files and writes an .err file with the cause.
    const TProgramResult status = RunProgram({"status", "--project", "Example"});
    EXPECT_EQ(status.Code, 0) << status.Err.toStdString();
    expected[2] = expected[3] = expected[6] = "Error";
    EXPECT_EQ(StoredStatuses(), expected);
    for (int run : {2, 3, 6}) {
        EXPECT_FALSE(QFileInfo::exists(RunFile(run, "lck"))) << run;
        EXPECT_FALSE(QFileInfo::exists(RunFile(run, "times"))) << run;
        EXPECT_THAT(ReadText(RunFile(run, "err")).toStdString(), HasSubstr("the calculation ended before the model finished")) << run;
    }

    // --failed takes them, and only them
    FEnvironment.insert(QStringLiteral("KAVELO_FAKE_MS"), QStringLiteral("10"));
    const QByteArray firstTimes = ReadText(RunFile(1, "times"));
    // --failed takes runs 2, 3 and 6, which are now in Error, and leaves run 1 as it is.
    const TProgramResult again = RunProgram({"calculate", "--project", "Example", "--failed", "--cores", "2", "--yes"});
    EXPECT_EQ(again.Code, 0) << again.Err.toStdString();
    expected[2] = expected[3] = expected[6] = "Available";
    EXPECT_EQ(StoredStatuses(), expected);
    EXPECT_EQ(ReadText(RunFile(1, "times")), firstTimes) << "run 1 ran again";
}

TEST_F(CommandLineTest, WithoutYesADeclinedCalculationLeavesEveryRunAsItWas)
{
    UseModel(KAVELO_FAKEMODEL);
    FEnvironment.insert(QStringLiteral("KAVELO_FAKE_SUMMARY"), QStringLiteral("1"));
    FEnvironment.insert(QStringLiteral("KAVELO_FAKE_MS"), QStringLiteral("10"));
    const TProgramResult first = RunProgram({"calculate", "--project", "Example", "--runs", "1,3,6", "--cores", "2"});
    ASSERT_EQ(first.Code, 0) << first.Err.toStdString();
    // Changing run 3's substance makes its stored results no longer match its input.
    Execute(QStringLiteral("UPDATE RUNS SET SUBSTANCEGUID='{00000000-0000-0000-0000-000000000000}' WHERE RUNID=3"));
    // the changed substance invalidates run 3's results before anything is asked
    ASSERT_EQ(RunProgram({"status", "--project", "Example"}).Code, 0);
    // Snapshot of every file's contents and every status, which the declined calculation must
    // leave unchanged.
    const QMap<QString, QByteArray> filesBefore = RunFolderFiles();
    const QMap<int, QString> statusesBefore = StoredStatuses();

    // Without --yes, the question about calculating the other runs is answered no, so the program
    // ends with 2.
    const TProgramResult declined = RunProgram({"calculate", "--project", "Example", "--runs", "1,3,6", "--cores", "2"});
    EXPECT_EQ(declined.Code, 2) << declined.Err.toStdString();
    EXPECT_THAT(declined.Err.toStdString(), HasSubstr("Continue with the other runs?"));
    EXPECT_THAT(declined.Err.toStdString(), HasSubstr("nothing was calculated"));
    // The run folders match the snapshot file for file and byte for byte, and the statuses match
    // too.
    EXPECT_EQ(RunFolderFiles(), filesBefore);
    EXPECT_EQ(StoredStatuses(), statusesBefore);
}

// ---- how often the calculation on the cluster asks about its array

class SlurmPollTest : public CommandLineTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(SlurmPollTest, AnIntervalThatIsNotMillisecondsInRangeIsBadUsageOfTheClusterCalculationOnly)
{
    // The values tested are a word, 0, 9, 60001, a number with a unit, and a negative number. Only
    // 10 to 60000 is accepted.
    FEnvironment.insert(QStringLiteral("KAVELO_SLURM_POLL_MS"), QString::fromLatin1(GetParam()));
    // With --slurm, the program reads the interval before it changes anything and refuses with 2.
    const TProgramResult cluster = RunProgram({"calculate", "--project", "Example", "--all", "--slurm"});
    EXPECT_EQ(cluster.Code, 2) << cluster.Err.toStdString();
    EXPECT_THAT(cluster.Err.toStdString(),
                HasSubstr(std::string("KAVELO_SLURM_POLL_MS \"") + GetParam() + "\" is not a number of milliseconds from 10 to 60000"));
    // No status changed, because the refusal comes before any run is prepared.
    EXPECT_EQ(StoredStatuses(), kNotCalculated);
    // the commands that do not use the cluster never read it
    const TProgramResult status = RunProgram({"status", "--project", "Example", "--runs", "1"});
    // status never reads KAVELO_SLURM_POLL_MS, so the same bad value does not stop it.
    EXPECT_EQ(status.Code, 0) << status.Err.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Values, SlurmPollTest, ::testing::Values("fast", "0", "9", "60001", "50ms", "-50"),
                         [](const auto& aInfo) { return CaseName(aInfo.index, aInfo.param); });

// ---- the run list

struct TSpecCase {
    const char* Name;
    const char* Text;
    QList<TRunSpec::TRange> Ranges;  // empty: refused
};

class RunSpecTest : public ::testing::TestWithParam<TSpecCase> {};

TEST_P(RunSpecTest, ReadsIdsAndRanges)
{
    TRunSpec spec;
    QString error;
    // Parse returns false and fills error on a bad list. On success it fills spec.Ranges with
    // closed ranges, in the order written.
    const bool ok = TRunSpec::Parse(QString::fromLatin1(GetParam().Text), spec, error);
    EXPECT_EQ(ok, !GetParam().Ranges.isEmpty()) << error.toStdString();
    if (ok)
        EXPECT_EQ(spec.Ranges, GetParam().Ranges);
    else
        EXPECT_THAT(error.toStdString(), HasSubstr(std::string("Bad run list \"") + GetParam().Text + "\""));
}

INSTANTIATE_TEST_SUITE_P(Cases, RunSpecTest,
                         ::testing::Values(TSpecCase{"Example", "1,4,10-20", {{1, 1}, {4, 4}, {10, 20}}},
                                           TSpecCase{"Blanks", " 2 , 3 - 5 ", {{2, 2}, {3, 5}}},
                                           TSpecCase{"OneRunRange", "7-7", {{7, 7}}},
                                           TSpecCase{"Empty", "", {}},
                                           TSpecCase{"EmptyPart", "1,,2", {}},
                                           TSpecCase{"Descending", "9-3", {}},
                                           TSpecCase{"Zero", "0", {}},
                                           TSpecCase{"Negative", "-4", {}},
                                           TSpecCase{"Open", "3-", {}},
                                           TSpecCase{"TwoDashes", "1-2-3", {}},
                                           TSpecCase{"Word", "all", {}},
                                           TSpecCase{"Plus", "+3", {}}),
                         [](const auto& aInfo) { return CaseName(aInfo.index, aInfo.param.Name); });

// ---- windows or commands

TEST(CommandLineChoice, TheWindowSystemsOwnOptionsKeepTheWindowedProgram)
{
    // Command tells whether IsCommandLine must choose the command program for Args.
    const struct {
        QStringList Args;
        bool Command;
    } cases[] = {
        {{}, false},
        {{"-platform", "offscreen"}, false},
        {{"-platform", "offscreen", "-style=fusion", "-reverse"}, false},
        {{"-display", ":99", "-qwindowgeometry", "800x600"}, false},
        {{"list"}, true},
        {{"-platform", "offscreen", "list"}, true},
        {{"--help"}, true},
        {{"-unknown"}, true},
        {{"report", "-platform"}, true},
    };
    for (const auto& c : cases) {
        // argv[0] is the program name, as in a real start, so IsCommandLine sees the arguments
        // from index 1.
        QList<QByteArray> bytes{"kavelo"};
        for (const QString& a : c.Args) bytes << a.toLocal8Bit();
        std::vector<char*> argv;
        // bytes is complete before the pointers are taken, and it holds the argument text for as
        // long as argv is in use.
        for (QByteArray& b : bytes) argv.push_back(b.data());
        EXPECT_EQ(IsCommandLine(static_cast<int>(argv.size()), argv.data()), c.Command) << c.Args.join(' ').toStdString();
    }
}
