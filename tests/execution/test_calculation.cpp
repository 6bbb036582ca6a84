/*
 * Drives TCalculation through calculations of project 3's runs with the real model or the fake one
 * and checks what each leaves. It checks the status signals and their order, the statuses stored
 * in RUNS, the files in the run folder and the dialogs, which FDialogs must expect in order
 * beforehand. CalculateToEnd runs a calculation to its result, while some tests start one and turn
 * their own event loop to act while models run. Environment variables set the fake model's
 * duration, summary, failure and partial output, per run where needed. Texts for the end and for a
 * cancel, and the settling of runs a dead calculation left, are tested without models.
 */
#include "CalculationFixture.h"

#include "CalculationRun.h"
#include "ErrorOf.h"
#include "SpecialEnvUtils.h"
#include "TCalculation.h"
#include "TModel.h"
#include "TRunChecks.h"
#include "TRunFiles.h"
#include "TSubstanceChanges.h"
#include "TWorkLock.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

using namespace calculationtest;

// Six runs on two cores: at most two models are busy at once, each run goes Preparing then
// Prepared and ends Available, and the caption shows the progress while running and goes back to
// the caption set before.
TEST_F(CalculationTest, SixRunsOfTheModelOnTwoCoresGetTheirStatuses)
{
    UseModel(QStringLiteral(KAVELO_MODEL));
    DB().ExecuteDirect(ShortRuns(2));
    TCalculation calculation(kProject);
    QMap<int, QStringList> seen;
    QObject::connect(&calculation, &TCalculation::RunStatusChanged, [&](int aRun, const QString& aStatus) { seen[aRun] << aStatus; });
    int lastFinished = -1, mostBusy = 0;
    QObject::connect(&calculation, &TCalculation::Progress, [&](int aFinished, int aBusy, int aTotal) {
        EXPECT_EQ(aTotal, 6);
        lastFinished = aFinished;
        mostBusy = std::max(mostBusy, aBusy);
    });
    calculation.SetProgressCaption(QStringLiteral("Runs"));
    QStringList captions;
    QObject::connect(&calculation, &TCalculation::CaptionChanged, [&](const QString& aCaption) { captions << aCaption; });

    FDialogs.Expect("information", "Finished all 6 runs.");
    WriteEntryFiles();  // for the drainage and run-off runs
    const TCalculationResult result = CalculateToEnd(calculation, {1, 2, 3, 4, 5, 6}, Options());

    EXPECT_TRUE(result.Error.isEmpty()) << result.Error.toStdString();
    EXPECT_EQ(result.Jobs, 6);
    EXPECT_FALSE(result.Cancelled);
    EXPECT_EQ(lastFinished, 6);
    // Options() asks for 2 cores, which caps the busy count at 2.
    EXPECT_EQ(mostBusy, 2);
    ASSERT_FALSE(captions.isEmpty());
    // The first caption comes once two runs are busy: 0 finished, 2 busy, 6 − 2 = 4 to do.
    EXPECT_TRUE(captions.first().startsWith("Runs --> Simulating: 0 finished, 2 busy, 4 to do.")) << captions.first().toStdString();
    EXPECT_EQ(captions.last(), "Runs");
    // with their entry files the drainage and run-off runs finish like the others, and the
    // stream's treated upstream catchment is simulated: no run warns
    const QMap<int, QString> expected{{1, "Available"}, {2, "Available"}, {3, "Available"},
                                      {4, "Available"}, {5, "Available"}, {6, "Available"}};
    EXPECT_EQ(result.Statuses, expected);
    for (int run = 1; run <= 6; ++run) {
        EXPECT_EQ(Stored(run), expected[run]) << run;
        // At least Preparing, Prepared and the end status; what comes between them is not checked.
        ASSERT_GE(seen[run].size(), 3) << run;
        EXPECT_EQ(seen[run].mid(0, 2), (QStringList{"Preparing", "Prepared"})) << run;
        EXPECT_EQ(seen[run].last(), expected[run]) << run;
    }
}

// The checksum a calculation stores for run 1 replaces the stale one, so the following check for
// changed substances invalidates nothing and run 1 stays Available.
TEST_F(CalculationTest, ACalculatedRunRecordsItsSubstanceSoTheNextLookKeepsItAvailable)
{
    UseModel(QStringLiteral(KAVELO_MODEL));
    DB().ExecuteDirect(ShortRuns(2));
    // a checksum left by an older program or another path than this calculation
    DB().ExecuteDirect(QStringLiteral("UPDATE RUNS SET SUBSTANCECHECKSUM='stale' WHERE RUNID=1"));
    FDialogs.Expect("information", "Finished the run.");
    TCalculation calculation(kProject);
    ASSERT_EQ(CalculateToEnd(calculation, {1}, Options()).Statuses.value(1), "Available");
    QVariant checksum;
    DB().SingleValueFetch(QStringLiteral("SUBSTANCECHECKSUM"), QStringLiteral("RUNS"), checksum, QStringLiteral("RUNID=1"));
    EXPECT_NE(checksum.toString(), "stale");
    EXPECT_TRUE(TSubstanceChanges::InvalidateChangedSubstances(kProject).isEmpty());
    EXPECT_EQ(Stored(1), "Available");
}

TEST_F(CalculationTest, TheCallingThreadsEventLoopKeepsRunningWhileTheModelsRun)
{
    // models that only wait: what is measured is the calling thread, not the machine's load
    UseModel(QStringLiteral(KAVELO_FAKEMODEL));
    TScopedEnvVariable summary(QStringLiteral("KAVELO_FAKE_SUMMARY"), QStringLiteral("1"));
    // Each fake model waits 300 ms and leaves a summary, so every run ends Available.
    TScopedEnvVariable work(QStringLiteral("KAVELO_FAKE_MS"), QStringLiteral("300"));
    TCalculation calculation(kProject);
    QElapsedTimer clock;
    qint64 last = -1, longestGap = 0;
    int ticks = 0;
    QTimer timer;
    timer.setInterval(10);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        // With a 10 ms timer, a gap of 100 ms or more between two ticks means the calling thread
        // stopped handling events.
        if (last >= 0) longestGap = std::max(longestGap, now - last);
        last = now;
        ++ticks;
    });
    QObject::connect(&calculation, &TCalculation::RunStatusChanged, [&](int aRun, const QString& aStatus) {
        if (aRun == 6 && aStatus == "Prepared") {  // the models start now
            clock.start();
            timer.start();
        }
    });
    FDialogs.Expect("information", "Finished all 6 runs.");
    WriteEntryFiles();  // for the drainage and run-off runs
    const TCalculationResult result = CalculateToEnd(calculation, {1, 2, 3, 4, 5, 6}, Options());
    timer.stop();
    EXPECT_EQ(result.Statuses.values(), QList<QString>(6, QStringLiteral("Available")));
    // Six 300 ms models on two cores take about three rounds, so a running loop fires well over 20
    // ticks.
    EXPECT_GT(ticks, 20);
    EXPECT_LT(longestGap, 100) << "the event loop stood still";
}

TEST_F(CalculationTest, ACancelBeforeTheModelStartsIsKept)
{
    UseModel(QStringLiteral(KAVELO_FAKEMODEL));
    TScopedEnvVariable summary(QStringLiteral("KAVELO_FAKE_SUMMARY"), QStringLiteral("1"));
    {
        // before anything was prepared
        TCalculation calculation(kProject);
        // Cancelled before Start: no job, and no input file written.
        calculation.Cancel();
        const TCalculationResult result = CalculateToEnd(calculation, {1, 2}, Options());
        EXPECT_TRUE(result.Cancelled);
        EXPECT_EQ(result.Jobs, 0);
        EXPECT_FALSE(QFileInfo::exists(RunFile(1, "txw")));
    }
    // while the input files are written: the prepared runs never start
    TCalculation calculation(kProject);
    QObject::connect(&calculation, &TCalculation::RunStatusChanged, [&](int aRun, const QString& aStatus) {
        // Cancelled once run 2 is prepared: runs 1 and 2 have inputs, run 3 is never prepared, and
        // no model starts.
        if (aRun == 2 && aStatus == "Prepared") calculation.Cancel();
    });
    const TCalculationResult result = CalculateToEnd(calculation, {1, 2, 3}, Options());
    EXPECT_TRUE(result.Cancelled);
    // Jobs counts the two prepared runs though neither started.
    EXPECT_EQ(result.Jobs, 2);
    EXPECT_EQ(result.Statuses, (QMap<int, QString>{{1, ""}, {2, ""}}));
    for (int run : {1, 2}) {
        EXPECT_TRUE(QFileInfo::exists(RunFile(run, "txw"))) << run;
        EXPECT_FALSE(QFileInfo::exists(RunFile(run, "times"))) << "run " << run << " was started";
        EXPECT_EQ(Stored(run), "") << run;
    }
    EXPECT_FALSE(QFileInfo::exists(RunFile(3, "txw")));
}

TEST_F(CalculationTest, ACancelWhileTheModelRunsEndsItsProcessesAndKeepsFinishedRuns)
{
    UseModel(QStringLiteral(KAVELO_FAKEMODEL));
    TScopedEnvVariable summary(QStringLiteral("KAVELO_FAKE_SUMMARY"), QStringLiteral("1"));
    TScopedEnvVariable partial(QStringLiteral("KAVELO_FAKE_PARTIAL"), QStringLiteral("1"));
    // Every model takes 60 s except run 1 at 10 ms, so run 1 finishes while runs 2 and 3 are still
    // busy.
    TScopedEnvVariable slow(QStringLiteral("KAVELO_FAKE_MS"), QStringLiteral("60000"));
    TScopedEnvVariable quick(QStringLiteral("KAVELO_FAKE_MS_1"), QStringLiteral("10"));
    TCalculation calculation(kProject);
    // busyAfterFirst makes the cancel happen on the first matching Progress only.
    int busyAfterFirst = 0;
    QObject::connect(&calculation, &TCalculation::Progress, [&](int aFinished, int aBusy, int) {
        // run 1 has ended by itself and the next two are running: cancel
        if (aFinished == 1 && aBusy == 2 && busyAfterFirst++ == 0) calculation.Cancel();
    });
    // results of an earlier calculation of a run whose model this one never starts
    ASSERT_TRUE(QDir().mkpath(RunDir()));
    WriteText(RunFile(5, "sum"), "an old result");
    const TCalculationResult result = CalculateToEnd(calculation, {1, 2, 3, 4, 5, 6}, Options());
    EXPECT_TRUE(result.Cancelled);
    EXPECT_TRUE(result.Error.isEmpty()) << result.Error.toStdString();
    // Jobs is 6: every run was prepared before the cancel.
    EXPECT_EQ(result.Jobs, 6);
    EXPECT_EQ(Stored(1), "Available");
    EXPECT_TRUE(Times(1).contains("end"));
    EXPECT_TRUE(QFileInfo::exists(RunFile(1, "sum")));
    // the two that ran were ended: their lock, their partial outputs and their
    // start are gone with them, and nothing of theirs reads as a result; the three that never
    // started have their input and nothing else of this calculation
    for (int run = 2; run <= 6; ++run) {
        // A started run keeps its outputs, sha256 and txw files; a run that never started keeps
        // only its txw.
        const QStringList started{QStringLiteral("%1.outputs").arg(run), QStringLiteral("%1.sha256").arg(run), QStringLiteral("%1.txw").arg(run)};
        // Run 5 has its old summary and is checked after the loop.
        if (run == 5) continue;
        // Runs 2 and 3 were running when cancelled; 4 and 6 never started.
        EXPECT_EQ(RunFilesLeft(run), run <= 3 ? started : QStringList{QStringLiteral("%1.txw").arg(run)}) << run;
        EXPECT_EQ(TRunChecks::ResultFromFiles(run), "") << run;
        EXPECT_EQ(Stored(run), "") << run;
    }
    // the cancel lost no result of a run that never started
    EXPECT_EQ(RunFilesLeft(5), (QStringList{"5.sum", "5.txw"}));
    EXPECT_EQ(ReadText(RunFile(5, "sum")), "an old result");
    EXPECT_EQ(Stored(5), "Available");
    // No lock file is left, not even those of the ended models.
    EXPECT_TRUE(QDir(RunDir()).entryList({"*.lck"}, QDir::Files).isEmpty()) << QDir(RunDir()).entryList().join(" ").toStdString();
}

TEST_F(CalculationTest, RunsLeftPreparedByACalculationThatDiedGetTheStatusOfTheirFiles)
{
    struct Case {
        int Run;
        const char* Status;       // as the dead calculation left it
        const char* Files;        // what its model left
        // True: a work lock is held on the run's model lock file, as a model that still runs would
        // hold it.
        bool ModelStillRuns;
        const char* Settled;      // the status afterwards
        const char* FilesLeft;
    };
    const Case cases[] = {
        {1, "Prepared", "txw sha256 sum log", false, "Available", "1.log 1.sha256 1.sum 1.txw"},
        // killed while it ran: no result, and its lock and partial output go
        {2, "Prepared", "txw sha256 lck _Hydrology.csv", false, "Error", "2.err 2.sha256 2.txw"},
        // killed before its input file was written
        {3, "Preparing", "", false, "Error", "3.err"},
        // a model process still works on it: not ours to touch
        {4, "Prepared", "txw lck", true, "Prepared", "4.lck 4.txw"},
        // not left by a calculation
        {5, "Available", "txw sum", false, "Available", "5.sum 5.txw"},
        {6, "", "_Hydrology.csv", false, "", "6_Hydrology.csv"},
    };
    ASSERT_TRUE(QDir().mkpath(RunDir()));
    // Holds run 4's model lock until it is released after the first settle.
    TWorkLock running;
    for (const Case& c : cases) {
        DB().ExecuteDirect(QStringLiteral("UPDATE RUNS SET RUNRESULTS='%1' WHERE RUNID=%2").arg(c.Status).arg(c.Run));
        for (const QString& file : QString::fromLatin1(c.Files).split(' ', Qt::SkipEmptyParts))
            WriteText(RunDir() + QStringLiteral("/%1%2%3").arg(c.Run).arg(file.startsWith('_') ? "" : ".", file), "x");
        if (c.ModelStillRuns) ASSERT_TRUE(running.TryAcquire(TRunFiles::ModelLockFile(c.Run)));
    }
    // the batch script of a dead calculation's array that was never submitted, and one of a living calculation
    WriteText(RunDir() + "/kavelo-array-1-0.sh", "#!/bin/sh\n");
    WriteText(RunDir() + "/kavelo-array-1-1.sh", "#!/bin/sh\n");
    TWorkLock living;
    // Locked through its own .lck file, as a living calculation's script would be.
    ASSERT_TRUE(living.TryAcquire(RunDir() + "/kavelo-array-1-1.sh.lck"));

    QStringList messages;
    // Returns the runs it changed: 1 to 3, those left Preparing or Prepared whose model no longer
    // runs.
    QList<int> settled = TCalculation::SettleLeftRuns(kProject, &messages);
    std::sort(settled.begin(), settled.end());
    EXPECT_EQ(settled, (QList<int>{1, 2, 3}));
    EXPECT_TRUE(messages.isEmpty()) << messages.join("\n").toStdString();
    for (const Case& c : cases) {
        EXPECT_EQ(Stored(c.Run), c.Settled) << c.Run;
        EXPECT_EQ(RunFilesLeft(c.Run).join(' '), c.FilesLeft) << c.Run;
    }
    // A killed run's error file holds LeftRunError followed by CRLF.
    EXPECT_EQ(ReadText(RunFile(2, "err")), TCalculation::LeftRunError(2).toLatin1() + "\r\n");
    EXPECT_FALSE(QFileInfo::exists(RunDir() + "/kavelo-array-1-0.sh"));
    // Only the dead calculation's script goes; the locked one stays.
    EXPECT_TRUE(QFileInfo::exists(RunDir() + "/kavelo-array-1-1.sh"));

    // the failed runs are the ones a calculation of the failed runs takes
    running.Release();
    // Once its lock is released, run 4 is settled too, to Error since it left no summary.
    EXPECT_EQ(TCalculation::SettleLeftRuns(kProject), QList<int>{4});
    EXPECT_EQ(Stored(4), "Error");
}

TEST_F(CalculationTest, AnUnknownSubstanceFailsItsRunAndTheOthersRunAfterYes)
{
    UseModel(QStringLiteral(KAVELO_FAKEMODEL));
    TScopedEnvVariable summary(QStringLiteral("KAVELO_FAKE_SUMMARY"), QStringLiteral("1"));
    // Run 2 now names a substance that is not found.
    DB().ExecuteDirect(QStringLiteral("UPDATE RUNS SET SUBSTANCEGUID='{00000000-0000-0000-0000-000000000000}' WHERE RUNID=2"));
    // The dialogs come in this order: the substance error, the question answered Yes, then the end
    // naming run 2 and its cause.
    FDialogs.Expect("error", "Substance not found: {00000000-0000-0000-0000-000000000000}")
        .Expect("question", "One or more runs contain an invalid or incomplete substance and cannot run. Continue with the other runs?",
                QStringLiteral("Yes"))
        .Expect("error", "3 runs: 2 Available, 1 Error (run 2)\rRun 2: Substance not found: {00000000-0000-0000-0000-000000000000}");
    TCalculation calculation(kProject);
    const TCalculationResult result = CalculateToEnd(calculation, {1, 2, 3}, Options());
    EXPECT_EQ(result.InvalidRuns, QList<int>{2});
    EXPECT_EQ(result.Statuses, (QMap<int, QString>{{1, "Available"}, {2, "Error"}, {3, "Available"}}));
    EXPECT_EQ(ReadText(RunFile(2, "err")), "Substance not found: {00000000-0000-0000-0000-000000000000}\r\n");
}

TEST_F(CalculationTest, ADeclinedCalculationLeavesEveryRunAsItWas)
{
    UseModel(QStringLiteral(KAVELO_FAKEMODEL));
    TScopedEnvVariable summary(QStringLiteral("KAVELO_FAKE_SUMMARY"), QStringLiteral("1"));
    FDialogs.Expect("information", "Finished all 3 runs.");
    TCalculation calculation(kProject);
    // A first calculation leaves files and statuses for the declined one to be compared against.
    ASSERT_EQ(CalculateToEnd(calculation, {1, 2, 3}, Options()).Statuses,
              (QMap<int, QString>{{1, "Available"}, {2, "Available"}, {3, "Available"}}));
    // run 2's substance is gone from the plug-in since, run 4 had failed before
    DB().ExecuteDirect(QStringLiteral("UPDATE RUNS SET SUBSTANCEGUID='{00000000-0000-0000-0000-000000000000}' WHERE RUNID=2"));
    WriteText(RunFile(4, "err"), "an earlier failure");
    DB().ExecuteDirect(QStringLiteral("UPDATE RUNS SET RUNRESULTS='Error' WHERE RUNID=4"));
    // Each file's contents in the run folder, by name.
    const auto files = [this] {
        QMap<QString, QByteArray> contents;
        for (const QString& name : QDir(RunDir()).entryList(QDir::Files)) contents.insert(name, ReadText(RunDir() + "/" + name));
        return contents;
    };
    const auto statuses = [] {
        QMap<int, QString> stored;
        for (int run = 1; run <= 6; ++run) stored.insert(run, Stored(run));
        return stored;
    };
    const QMap<QString, QByteArray> filesBefore = files();
    const QMap<int, QString> statusesBefore = statuses();
    ASSERT_TRUE(filesBefore.contains("1.sum"));

    QStringList seen;
    QObject::connect(&calculation, &TCalculation::RunStatusChanged, [&](int aRun, const QString& aStatus) {
        seen << QStringLiteral("%1 %2").arg(aRun).arg(aStatus);
    });
    // Answering No stops before any run is prepared: no status signal, no job, and files and
    // statuses as they were, run 4's error included.
    FDialogs.Expect("error", "Substance not found").Expect("question", "Continue with the other runs?", QStringLiteral("No"));
    const TCalculationResult declined = CalculateToEnd(calculation, {1, 2, 3, 4}, Options());
    EXPECT_TRUE(declined.Declined);
    EXPECT_EQ(declined.Jobs, 0);
    EXPECT_EQ(declined.InvalidRuns, QList<int>{2});
    EXPECT_TRUE(declined.Statuses.isEmpty());
    EXPECT_TRUE(seen.isEmpty()) << seen.join(", ").toStdString();
    EXPECT_EQ(statuses(), statusesBefore);
    EXPECT_EQ(files(), filesBefore);
}

// Input files alone: no model starts, so the old results stay and say what they are.
TEST_F(CalculationTest, GenerateOnlyWritesInputFilesAndKeepsTheOldResults)
{
    UseModel(QStringLiteral(KAVELO_FAKEMODEL));
    WriteText(RunFile(1, "sum"), "an old result");
    TCalculationOptions options = Options();
    // Execute false writes the input files and starts no model.
    options.Execute = false;
    FDialogs.Expect("information", "Finished all 2 runs.");
    TCalculation calculation(kProject);
    const TCalculationResult result = CalculateToEnd(calculation, {1, 3}, options);
    // Run 1 reads Available from its old summary; run 3 has no result files and stays empty.
    EXPECT_EQ(result.Statuses, (QMap<int, QString>{{1, "Available"}, {3, ""}}));
    for (int run : {1, 3}) {
        EXPECT_TRUE(QFileInfo::exists(RunFile(run, "txw"))) << run;
        EXPECT_FALSE(QFileInfo::exists(RunFile(run, "times"))) << run;
    }
    EXPECT_EQ(ReadText(RunFile(1, "sum")), "an old result");
}

TEST_F(CalculationTest, HighSorptionRunsAreListedAndTheUserMayStop)
{
    TCalculation calculation(kProject);
    // the substance itself sorbs below the bound, its metabolite above it
    FDialogs.Expect("question", "MetKoc-C1", QStringLiteral("OK"));
    EXPECT_TRUE(calculation.CheckHighKoc({1, 2}));
    ASSERT_EQ(FDialogs.Log.size(), 1);
    // The list names the metabolite, with its CRLF-style line breaks.
    EXPECT_TRUE(FDialogs.Log[0].contains(" - D4 pond drift only with the following Substance(s):\n\r   - MetKoc-C1\n\r"))
        << FDialogs.Log[0].toStdString();
    EXPECT_TRUE(FDialogs.Log[0].endsWith("Continue with calculation ?  (warning, default OK)")) << FDialogs.Log[0].toStdString();

    // With FOCUS set, the question for runs 1 to 3 is answered Cancel, and the check returns
    // false.
    DB().ExecuteDirect(QStringLiteral("UPDATE PROJECTS SET FOCUS='YES' WHERE PROJECTID=3"));
    FDialogs.Expect("question", "MetKoc-C1", QStringLiteral("Cancel"));
    EXPECT_FALSE(calculation.CheckHighKoc({1, 2, 3}));
    EXPECT_TRUE(calculation.CheckHighKoc({1, 3}));  // no question without such a run
}

TEST_F(CalculationTest, ARunOfAnotherProjectIsRefused)
{
    TCalculation calculation(kProject);
    // One foreign run refuses the whole start, and run 1's status stays as it was.
    EXPECT_EQ(ErrorOf([&] { CalculateToEnd(calculation, {1, 99}, Options()); }), "TCalculation.Start : Run 99 is not a run of project 3");
    EXPECT_EQ(Stored(1), "");
}

TEST_F(CalculationTest, TheStatusFromFilesNeedsTheSummary)
{
    struct Case {
        const char* Files;
        const char* Status;
    };
    // a model killed between its warning file and its summary left no result
    const Case cases[] = {{"", ""},          {"sum", "Available"}, {"wrn sum", "Warning"}, {"wrn", ""},
                          {"err", "Error"}, {"err sum", "Error"},  {"wrn log", ""}};
    ASSERT_TRUE(QDir().mkpath(RunDir()));
    for (const Case& c : cases) {
        // The four result files are cleared before each case, so only that case's files count.
        for (const char* ext : {"err", "wrn", "sum", "log"}) QFile::remove(RunFile(5, ext));
        for (const QString& ext : QString::fromLatin1(c.Files).split(' ', Qt::SkipEmptyParts)) WriteText(RunFile(5, ext.toLatin1().constData()), "x");
        EXPECT_EQ(TRunChecks::ResultFromFiles(5), c.Status) << c.Files;
    }
    // ResultFromFiles does not delete the warning file.
    EXPECT_TRUE(QFileInfo::exists(RunFile(5, "wrn")));  // left to be read
}

TEST_F(CalculationTest, ARunWhoseModelStillRunsIsNeitherPreparedNorStarted)
{
    UseModel(QStringLiteral(KAVELO_FAKEMODEL));
    TScopedEnvVariable summary(QStringLiteral("KAVELO_FAKE_SUMMARY"), QStringLiteral("1"));
    ASSERT_TRUE(QDir().mkpath(RunDir()));
    WriteText(RunFile(3, "sum"), "written by the model that still runs");
    DB().ExecuteDirect(QStringLiteral("UPDATE RUNS SET RUNRESULTS='Available' WHERE RUNID=3"));
    TWorkLock earlierModel;
    // Holding run 3's model lock makes it look as if an earlier model still runs.
    ASSERT_TRUE(earlierModel.TryAcquire(TRunFiles::ModelLockFile(3)));

    // PrepareInput refuses such a run on its own, with the message TRunChecks words.
    EXPECT_EQ(ErrorOf([] { TModel(3).PrepareInput(); }), TRunChecks::ModelStillRunsMessage(3).toStdString());
    FDialogs.Expect("error", "Run 3 is still being calculated by an earlier model process; it was not started again.")
        .Expect("information", "Finished the run.");
    TCalculation calculation(kProject);
    // Run 3 is reported busy and left out of Statuses; its status and summary stay, and neither
    // input nor times file is written for it.
    const TCalculationResult result = CalculateToEnd(calculation, {1, 3}, Options());
    EXPECT_EQ(result.BusyRuns, QList<int>{3});
    EXPECT_EQ(result.Statuses, (QMap<int, QString>{{1, "Available"}}));
    EXPECT_EQ(Stored(3), "Available");
    EXPECT_EQ(ReadText(RunFile(3, "sum")), "written by the model that still runs");
    EXPECT_FALSE(QFileInfo::exists(RunFile(3, "txw")));
    EXPECT_FALSE(QFileInfo::exists(RunFile(3, "times")));

    // once it has ended, the run is calculated again
    earlierModel.Release();
    FDialogs.Expect("information", "Finished the run.");
    // With the lock gone, run 3 is prepared and its model writes its times file.
    EXPECT_EQ(CalculateToEnd(calculation, {3}, Options()).Statuses, (QMap<int, QString>{{3, "Available"}}));
    EXPECT_TRUE(QFileInfo::exists(RunFile(3, "times")));
}

namespace {

// The database refuses one status of run 2 as a failing disk or a lost
// connection would: the save of that status throws.
struct TRefusedStatus {
    const char* Status;
    // what reached the model
    int Jobs;
};

// Parameterised by the status of run 2 the database refuses; Jobs is how many runs reach the
// model.
class RefusedStatusTest : public CalculationTest, public ::testing::WithParamInterface<TRefusedStatus> {
public:
    void RefuseStatusOfRun2(const QString& aStatus)
    {
        DB().ExecuteDirect(QStringLiteral("CREATE EXCEPTION E_STATUS_REFUSED 'the disk is full'"));
        // The trigger raises the named exception on any update that sets run 2 to the given
        // status, whatever the other columns.
        DB().ExecuteDirect(QStringLiteral("CREATE TRIGGER T_REFUSE_STATUS FOR RUNS BEFORE UPDATE AS BEGIN "
                                          "IF (NEW.RUNID = 2 AND NEW.RUNRESULTS = '%1') THEN EXCEPTION E_STATUS_REFUSED; END")
                               .arg(aStatus));
    }
};

}  // namespace

TEST_P(RefusedStatusTest, ARefusedSaveMakesItsRunErrorWithTheReasonAndTheOthersGoOn)
{
    UseModel(QStringLiteral(KAVELO_FAKEMODEL));
    TScopedEnvVariable summary(QStringLiteral("KAVELO_FAKE_SUMMARY"), QStringLiteral("1"));
    const QString status = QString::fromLatin1(GetParam().Status);
    RefuseStatusOfRun2(status);
    TCalculation calculation(kProject);
    // the end tells the refusal as its run's cause, once
    FDialogs.Expect("error",
                    QStringLiteral("3 runs: 2 Available, 1 Error (run 2)\rRun 2: the status \"%1\" could not be saved: ").arg(status));
    const TCalculationResult result = CalculateToEnd(calculation, {1, 2, 3}, Options());

    EXPECT_FALSE(calculation.Running());
    EXPECT_TRUE(result.Error.isEmpty()) << result.Error.toStdString();
    // Refusing Preparing or Prepared keeps run 2 from its model, 2 jobs; Available is refused only
    // after run 2's model ran, 3 jobs.
    EXPECT_EQ(result.Jobs, GetParam().Jobs);
    EXPECT_EQ(result.Statuses, (QMap<int, QString>{{1, "Available"}, {2, "Error"}, {3, "Available"}}));
    EXPECT_EQ(Stored(1), "Available");
    EXPECT_EQ(Stored(2), "Error");
    EXPECT_EQ(Stored(3), "Available");
    // the next look at the run tells why
    const QString error = QString::fromLatin1(ReadText(RunFile(2, "err")));
    // The error file leads with the refused status, and the database's reason follows.
    EXPECT_TRUE(error.startsWith(QStringLiteral("Run 2: the status \"%1\" could not be saved: ").arg(status))) << error.toStdString();
    EXPECT_TRUE(error.contains("the disk is full")) << error.toStdString();

    // once the database takes it again, the run is calculated as any other
    DB().ExecuteDirect(QStringLiteral("DROP TRIGGER T_REFUSE_STATUS"));
    FDialogs.Expect("information", "Finished the run.");
    EXPECT_EQ(CalculateToEnd(calculation, {2}, Options()).Statuses, (QMap<int, QString>{{2, "Available"}}));
    EXPECT_EQ(Stored(2), "Available");
}

// Each test is named after its refused status.
INSTANTIATE_TEST_SUITE_P(Statuses, RefusedStatusTest,
                         ::testing::Values(TRefusedStatus{"Preparing", 2}, TRefusedStatus{"Prepared", 2},
                                           // while the models run, from the report of a finished one
                                           TRefusedStatus{"Available", 3}),
                         [](const auto& aInfo) { return std::string(aInfo.param.Status); });

TEST_F(CalculationTest, ACalculationThatGoesWhileItsModelsRunEndsThemAndLeavesNoRunPrepared)
{
    UseModel(QStringLiteral(KAVELO_FAKEMODEL));
    TScopedEnvVariable summary(QStringLiteral("KAVELO_FAKE_SUMMARY"), QStringLiteral("1"));
    TScopedEnvVariable slow(QStringLiteral("KAVELO_FAKE_MS"), QStringLiteral("60000"));
    TScopedEnvVariable quick(QStringLiteral("KAVELO_FAKE_MS_1"), QStringLiteral("10"));
    auto calculation = std::make_unique<TCalculation>(kProject);
    QEventLoop loop;
    // Quit the loop once run 1 has finished and the next two are busy.
    QObject::connect(calculation.get(), &TCalculation::Progress, &loop, [&](int aFinished, int aBusy, int) {
        if (aFinished == 1 && aBusy == 2) loop.quit();
    });
    calculation->Start({1, 2, 3, 4}, Options());
    loop.exec();
    ASSERT_TRUE(calculation->Running());

    // as when the program quits: nothing waits for the slow models
    calculation.reset();
    EXPECT_EQ(Stored(1), "Available");
    for (int run : {2, 3, 4}) {
        EXPECT_EQ(Stored(run), "") << run;
        EXPECT_FALSE(TRunChecks::ModelStillRuns(run)) << run;
    }
    EXPECT_TRUE(QDir(RunDir()).entryList({"*.lck"}, QDir::Files).isEmpty()) << QDir(RunDir()).entryList().join(" ").toStdString();
}

TEST(CalculationTexts, TheEndOfACalculationIsToldInTheRightNumber)
{
    EXPECT_EQ(TCalculation::FinishedText(1), "Finished the run.");
    EXPECT_EQ(TCalculation::FinishedText(3), "Finished all 3 runs.");
    TCalculationResult result;
    result.Statuses = {{1, "Available"}, {2, ""}, {5, "Error"}};
    result.StoppedRuns = {2};
    EXPECT_EQ(TCalculation::CancelledText(result),
              "The calculation was cancelled. Stopped without a result: run 2. Kept with their status: runs 1, 5.");
    result.NotStartedRuns = {6, 7};
    result.Statuses = {{1, "Available"}, {2, ""}, {6, "Available"}, {7, ""}};
    // Not-started runs get their own sentence, and run 6 is also kept because it is Available.
    EXPECT_EQ(TCalculation::CancelledText(result), "The calculation was cancelled. Stopped without a result: run 2. Not started, earlier "
                                                   "results kept: runs 6, 7. Kept with their status: runs 1, 6.");
    result.StoppedRuns = {};
    result.NotStartedRuns = {};
    result.Statuses = {{4, ""}};
    // With no stopped run and no status, both lists read "none".
    EXPECT_EQ(TCalculation::CancelledText(result),
              "The calculation was cancelled. Stopped without a result: none. Kept with their status: none.");
}

TEST(CalculationTexts, TheEndCountsTheStatusesAndNamesTheRunsNotAvailableWithTheirCause)
{
    struct TCase {
        const char* Name;
        QList<int> Runs;
        QMap<int, QString> Statuses;
        QMap<int, QString> Causes;
        QString Expected;
    };
    // A cause that already starts with "Run N:" is used as is; others get that prefix.
    const QList<TCase> cases = {
        {"every run available", {1, 2, 3}, {{1, "Available"}, {2, "Available"}, {3, "Available"}}, {}, "Finished all 3 runs."},
        {"the one run available", {4}, {{4, "Available"}}, {}, "Finished the run."},
        {"two errors, a cause that names its run and one that does not",
         {1, 2, 3, 4, 5, 6},
         {{1, "Available"}, {2, "Available"}, {3, "Available"}, {4, "Error"}, {5, "Error"}, {6, "Available"}},
         {{4, "Entry file D3_maize.m2t not found"}, {5, "Run 5: File name cannot be empty"}},
         "6 runs: 4 Available, 2 Error (runs 4, 5)\rRun 4: Entry file D3_maize.m2t not found\rRun 5: File name cannot be empty"},
        {"a warning, a run without a result and an error without a cause",
         {3, 1, 2},
         {{1, "Warning"}, {2, ""}, {3, "Error"}},
         {},
         "3 runs: 1 Warning (run 1), 1 Error (run 3), 1 without a result (run 2)"},
        {"the one run failed", {7}, {{7, "Error"}}, {{7, "Model stopped"}}, "1 run: 1 Error (run 7)\rRun 7: Model stopped"},
    };
    for (const TCase& c : cases) EXPECT_EQ(TCalculation::EndText(c.Runs, c.Statuses, c.Causes), c.Expected) << c.Name;
}

// A listener that fails (a window that cannot refresh its grid) is not the calculation's failure:
// every status stands as stored, the end comes once, and the listener's error is told once at the end.
TEST_F(CalculationTest, AListenerThatThrowsNeitherFailsARunNorBreaksTheEnd)
{
    UseModel(QStringLiteral(KAVELO_FAKEMODEL));
    TScopedEnvVariable summary(QStringLiteral("KAVELO_FAKE_SUMMARY"), QStringLiteral("1"));
    TScopedEnvVariable work(QStringLiteral("KAVELO_FAKE_MS"), QStringLiteral("20"));
    // Thrown from the one listener each round connects.
    const auto fail = [] { throw Exception(QStringLiteral("The grid could not be refreshed")); };
    struct TCase {
        const char* Listener;
        bool Execute;
    };
    for (const TCase c : {TCase{"RunStatusChanged", true}, TCase{"Progress", true}, TCase{"Finished", true},
                          TCase{"RunStatusChanged", false}, TCase{"Finished", false}}) {
        SCOPED_TRACE(std::string(c.Listener) + (c.Execute ? ", models run" : ", input files only"));
        // Earlier outputs of runs 1 and 3 go, so every round starts without results.
        for (int run : {1, 3}) TRunFiles::DeleteRunOutputsIn(RunDir(), run);
        TCalculation calculation(kProject);
        QEventLoop loop;
        int ends = 0;
        // the test's own listeners first: a throwing listener keeps those after it from hearing
        QObject::connect(&calculation, &TCalculation::Finished, &loop, [&] {
            ++ends;
            loop.quit();
        });
        const QString listener = QString::fromLatin1(c.Listener);
        if (listener == "RunStatusChanged") QObject::connect(&calculation, &TCalculation::RunStatusChanged, fail);
        if (listener == "Progress") QObject::connect(&calculation, &TCalculation::Progress, fail);
        if (listener == "Finished") QObject::connect(&calculation, &TCalculation::Finished, fail);
        // The end is told once, followed by one error with the listener's message.
        FDialogs.Expect("information", "Finished all 2 runs.").Expect("error", "The grid could not be refreshed");
        TCalculationOptions options = Options();
        options.Execute = c.Execute;
        calculation.Start({1, 3}, options);
        loop.exec();
        // a second end would come with the events after the first
        QCoreApplication::processEvents();

        // Finished reached this test's listener once, though the throwing one was called too.
        EXPECT_EQ(ends, 1);
        EXPECT_FALSE(calculation.Running());
        // Without models the statuses stay empty.
        const QString expected = c.Execute ? QStringLiteral("Available") : QString();
        EXPECT_EQ(calculation.Result().Statuses, (QMap<int, QString>{{1, expected}, {3, expected}}));
        for (int run : {1, 3}) {
            EXPECT_EQ(Stored(run), expected) << run;
            EXPECT_FALSE(QFileInfo::exists(RunFile(run, "err"))) << run;
        }
        // Each round must have shown both expected dialogs before the next round adds its own.
        FDialogs.Verify();
    }
}
