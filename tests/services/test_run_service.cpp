/*
 * Tests TRunService over the opened runs of project 3, checking each step against what is stored
 * in RUNS and in the run folder. The fixture reads stored columns straight from the database and
 * writes files into the run folder. It can also make the database refuse an update with a named
 * message, through a trigger. Tests that change rows with direct SQL reopen the collection with
 * omReplace before using its items. Project fields are seen only after ReadProject. Where the
 * database refuses a write, the tests check that the items go back to browse state with their
 * stored values.
 */
#include "WriterFixture.h"

#include "ErrorOf.h"
#include "TRunFiles.h"
#include "TRunService.h"
#include "TRunStatuses.h"
#include "TWorkLock.h"

#include <QFileInfo>

using namespace writertest;

namespace {

// The project whose runs the fixture opens; the SQL in the tests names PROJECTID=3 directly, so
// both change together.
constexpr int kProject = 3;

// The run service of the example project over the window's kind of collection: the runs of the
// project, opened.
class RunServiceTest : public WriterTest {
public:
    void SetUp() override
    {
        WriterTest::SetUp();
        FService = std::make_unique<TRunService>(&DB(), kProject);
        FRuns = FService->MakeRuns();
        FRuns->Open(omReplace);
        // The twelve runs are a precondition of every test: StoredSelected and the loops below go
        // through the ids 1 to 12.
        ASSERT_EQ(FRuns->Count(), 12);
    }
    TdciRUNS& Run(int aRunID)
    {
        // Finds the item by its RUNID given as text; an id that is not among the opened runs is
        // reported as a failure that names the id.
        const int index = FRuns->LocateByItemID(InvalidIndex, QString::number(aRunID), false);
        EXPECT_NE(index, InvalidIndex) << aRunID;
        return *FRuns->Item(index);
    }
    QVariant Stored(const QString& aColumn, int aRunID)
    {
        // Reads the column from the database rather than from the item, so a test can tell what
        // was stored apart from what the item shows.
        QVariant value;
        DB().SingleValueFetch(aColumn, QStringLiteral("RUNS"), value, QStringLiteral("RUNID=%1").arg(aRunID));
        return value;
    }
    QList<int> StoredSelected()
    {
        // Ascending ids whose stored SELECTED reads "YES", so the result compares directly with a
        // QList literal.
        QList<int> ids;
        for (int id = 1; id <= 12; ++id)
            if (Stored(QStringLiteral("SELECTED"), id).toString() == QLatin1String("YES")) ids << id;
        return ids;
    }
    int Count(const QString& aTable, const QString& aWhere)
    {
        // Counts the rows of aTable matching aWhere, such as the detail rows of one run.
        QVariant value;
        DB().SingleValueFetch(QStringLiteral("COUNT(*)"), aTable, value, aWhere);
        return value.toInt();
    }
    void Files(const QStringList& aNames, const QByteArray& aContents = "x")
    {
        // The folder is made first because a test may start without it. Every named file gets the
        // same contents, so with 100 bytes each the bytes of a plan are a plain multiple.
        ASSERT_TRUE(QDir().mkpath(RunDir()));
        for (const QString& name : aNames) WriteText(RunDir() + QLatin1Char('/') + name, aContents);
    }
    QStringList FolderFiles() const
    {
        // Only files, sorted, so the comparison does not depend on the order in which the
        // directory lists them.
        QStringList names = QDir(RunDir()).entryList(QDir::Files);
        names.sort();
        return names;
    }
    // The database refuses to update a run where aCondition holds (on NEW), with aMessage.
    void RefuseUpdates(const QString& aCondition, const QString& aMessage)
    {
        // The trigger raises the exception whose text is aMessage, and that text is what the tests
        // look for in the error. Because the trigger runs BEFORE UPDATE, the refused update stores
        // nothing.
        DB().ExecuteDirect(QStringLiteral("CREATE EXCEPTION E_REFUSED '%1'").arg(aMessage));
        DB().ExecuteDirect(QStringLiteral("CREATE TRIGGER T_REFUSED FOR RUNS BEFORE UPDATE AS BEGIN IF (%1) THEN EXCEPTION E_REFUSED; END")
                               .arg(aCondition));
    }

    // Made anew in each SetUp; FRuns is the collection this service builds.
    std::unique_ptr<TRunService> FService;
    std::unique_ptr<TdcRUNS> FRuns;
};

}  // namespace

TEST_F(RunServiceTest, AnUnknownProjectIsNamedAndTheProjectGivesItsRunFolder)
{
    // The constructor itself reads the project, so an unknown id throws at construction.
    EXPECT_EQ(ErrorOf([&] { TRunService(&DB(), 99); }), "Project 99 not found");
    EXPECT_EQ(QDir::cleanPath(FService->RunDir()), RunDir());
    EXPECT_FALSE(FService->ProjectLocked());
    DB().ExecuteDirect("UPDATE PROJECTS SET LOCKED='YES' WHERE PROJECTID=3");
    // The lock is read from the project row, so a change to the table shows only after
    // ReadProject.
    EXPECT_FALSE(FService->ProjectLocked());
    FService->ReadProject();
    EXPECT_TRUE(FService->ProjectLocked());
}

TEST_F(RunServiceTest, TheSelectionIsStoredInOneTransactionOrNotAtAll)
{
    DB().ExecuteDirect("UPDATE RUNS SET SELECTED='NO'");
    DB().ExecuteDirect("UPDATE RUNS SET LOCKED='YES' WHERE RUNID=2");
    FRuns->Open(omReplace);
    // Each change of SELECTED records the transaction it ran in; counting distinct transactions
    // tells how many transactions a save used.
    DB().ExecuteDirect("CREATE TABLE FLAGWRITES (TX BIGINT)");
    DB().ExecuteDirect(
        "CREATE TRIGGER FLAGWRITES_AU FOR RUNS AFTER UPDATE AS BEGIN "
        "IF (NEW.SELECTED IS DISTINCT FROM OLD.SELECTED) THEN INSERT INTO FLAGWRITES (TX) VALUES (CURRENT_TRANSACTION); END");
    const auto transactions = [this] {
        QVariant value;
        DB().SingleValueFetch(QStringLiteral("COUNT(DISTINCT TX)"), QStringLiteral("FLAGWRITES"), value);
        // Emptied after each count, so the next count covers only the calls made since.
        DB().ExecuteDirect("DELETE FROM FLAGWRITES");
        return value.toInt();
    };

    // the locked run 2 is selected too: choosing is no edit
    EXPECT_EQ(TRunService::SaveSelection(*FRuns, [](const TdciRUNS& aRun) { return aRun.RUNID() <= 4; }), 4);
    // Four flags, runs 1 to 4, written in a single transaction.
    EXPECT_EQ(transactions(), 1);
    EXPECT_EQ(StoredSelected(), (QList<int>{1, 2, 3, 4}));
    // only what changes is written; nothing to change writes nothing
    EXPECT_EQ(TRunService::SaveSelection(*FRuns, [](const TdciRUNS& aRun) { return aRun.RUNID() <= 5; }), 1);
    EXPECT_EQ(TRunService::SaveSelection(*FRuns, [](const TdciRUNS& aRun) { return aRun.RUNID() <= 5; }), 0);
    // Only run 5 changed in the first of the two saves, and the second save wrote no flag, so one
    // transaction is still the total.
    EXPECT_EQ(transactions(), 1);

    // one run the database refuses: no flag is stored and every row is as stored
    RefuseUpdates(QStringLiteral("NEW.RUNID = 8 AND NEW.SELECTED = 'YES'"), QStringLiteral("run 8 may not be selected"));
    // Run 8 is refused, so the whole selection is rolled back: runs 6 to 12 are not stored either.
    EXPECT_THAT(ErrorOf([&] { TRunService::SaveSelection(*FRuns, [](const TdciRUNS&) { return true; }); }),
                ::testing::HasSubstr("run 8 may not be selected"));
    EXPECT_EQ(StoredSelected(), (QList<int>{1, 2, 3, 4, 5}));
    for (int id = 1; id <= 12; ++id) {
        EXPECT_EQ(Run(id).ItemState(), isBrowse) << id;
        EXPECT_EQ(Run(id).SELECTED(), id <= 5) << id;
    }

    // one run alone, and its refusal
    EXPECT_TRUE(TRunService::SaveSelected(Run(2), false));
    EXPECT_FALSE(TRunService::SaveSelected(Run(2), false));
    // A refused single run raises, and the item goes back to its stored state, unselected and in
    // browse.
    EXPECT_THAT(ErrorOf([&] { TRunService::SaveSelected(Run(8), true); }), ::testing::HasSubstr("run 8 may not be selected"));
    EXPECT_FALSE(Run(8).SELECTED());
    EXPECT_EQ(Run(8).ItemState(), isBrowse);
    // Run 2's deselection is now stored; run 8 stays out.
    EXPECT_EQ(StoredSelected(), (QList<int>{1, 3, 4, 5}));
}

TEST_F(RunServiceTest, FailedRunsAreThoseWithAnErrorOrResultsOfOtherInputs)
{
    const struct {
        const char* Status;
        bool Failed;
    } cases[] = {{"Error", true},      {"Invalid", true}, {"Outdated", true}, {"Warning", false},
                 {"Available", false}, {"", false},       {"Prepared", false}};
    // Error, Invalid and Outdated count as failed. Warning, Available, Prepared and an empty
    // status do not.
    for (const auto& c : cases) EXPECT_EQ(TRunService::Failed(QString::fromLatin1(c.Status)), c.Failed) << c.Status;
}

TEST_F(RunServiceTest, TheShownStatusIsOutdatedOnlyForStoredResults)
{
    const struct {
        const char* Stored;
        bool Outdated;
        const char* Shown;
    } cases[] = {{"Available", true, "Outdated"},
                 {"Warning", true, "Outdated"},
                 {"Error", true, "Error"},
                 {"Available", false, "Available"},
                 {"", true, ""},
                 {"Prepared", true, "Prepared"}};
    for (const auto& c : cases) {
        // The status is set inside SetUnlocked on run 1 before each case.
        TRunService::SetUnlocked(Run(1), [&] { Run(1).SetRUNRESULTS(QString::fromLatin1(c.Stored)); });
        const QSet<qint64> outdated = c.Outdated ? QSet<qint64>{1} : QSet<qint64>{};
        // Outdated replaces only Available and Warning, and only for an id in the outdated set;
        // Error, Prepared and an empty status are shown as stored.
        EXPECT_EQ(TRunService::ShownStatus(Run(1), outdated), QString::fromLatin1(c.Shown)) << c.Stored << " " << c.Outdated;
    }
}

TEST_F(RunServiceTest, TheResultsFollowTheFilesInTheRunFolder)
{
    DB().ExecuteDirect("UPDATE RUNS SET RUNRESULTS=NULL");
    DB().ExecuteDirect("UPDATE RUNS SET RUNRESULTS='Invalid' WHERE RUNID=5");
    DB().ExecuteDirect("UPDATE RUNS SET RUNRESULTS='Available' WHERE RUNID IN (6, 7)");
    DB().ExecuteDirect("UPDATE RUNS SET LOCKED='YES' WHERE RUNID=3");
    FRuns->Open(omReplace);
    // run 4 has unsaved edits: the user's row is not saved behind their back
    Run(4).SetCAPTION(QStringLiteral("being edited"));
    // Files are matched to runs by the number their name begins with; notes.err and x1.sum begin
    // with no run number and change nothing.
    Files({"1.err", "1.sum", "2.wrn", "2.sum", "3.sum", "4.sum", "5.sum", "6.txw", "7.err", "10.log", "notes.err", "x1.sum"});
    const QList<qint64> changed = FService->RefreshRunResults(*FRuns);
    // Only runs whose stored status changed are listed. An .err wins over a .sum for run 1, and a
    // .wrn wins for run 2. The locked run 3 still gets Available. Run 5 keeps Invalid despite its
    // .sum, run 6 keeps Available with only a .txw, and run 10's .log sets nothing.
    EXPECT_EQ(QSet<qint64>(changed.begin(), changed.end()), (QSet<qint64>{1, 2, 3, 7}));
    const struct {
        int Run;
        const char* Status;
    } expected[] = {{1, "Error"},     {2, "Warning"}, {3, "Available"}, {4, ""}, {5, "Invalid"},
                    {6, "Available"}, {7, "Error"},   {8, ""},          {10, ""}};
    for (const auto& e : expected)
        EXPECT_EQ(Stored(QStringLiteral("RUNRESULTS"), e.Run).toString(), QString::fromLatin1(e.Status)) << e.Run;
    // The edited run 4 is neither written nor reset; its edits are cancelled so the next refresh
    // finds it unchanged.
    EXPECT_EQ(Run(4).ItemState(), isEdited);
    Run(4).CancelChanges();

    // a status the database refuses raises and leaves the row as stored
    WriteText(RunDir() + "/8.sum", "x");
    RefuseUpdates(QStringLiteral("NEW.RUNID = 8"), QStringLiteral("the disk is full"));
    // The refused status raises with the database's message, and run 8 stays in browse with its
    // stored empty status.
    EXPECT_THAT(ErrorOf([&] { FService->RefreshRunResults(*FRuns); }), ::testing::HasSubstr("the disk is full"));
    EXPECT_EQ(Run(8).ItemState(), isBrowse);
    EXPECT_EQ(Run(8).RUNRESULTS(), "");
}

TEST_F(RunServiceTest, NoRunIsOutdatedWithoutResultsAndTheListNamesTheAskedRuns)
{
    const TRunService::TOutdated all = FService->FindOutdated();
    EXPECT_TRUE(all.Outdated.isEmpty());
    // With no stored results every run of the project is current.
    EXPECT_EQ(all.Current.size(), 12);
    const TRunService::TOutdated some = FService->FindOutdated({2, 5});
    EXPECT_EQ(some.Current, (QSet<qint64>{2, 5}));
    // a run of another project is not one of this project's
    EXPECT_TRUE(FService->FindOutdated({4242}).Current.isEmpty());
}

TEST_F(RunServiceTest, DeletingOutputsTakesEveryFileOfTheRunsButLeavesARunningOne)
{
    DB().ExecuteDirect("UPDATE RUNS SET RUNRESULTS=NULL");
    DB().ExecuteDirect("UPDATE RUNS SET RUNRESULTS='Available', LOCKED='YES' WHERE RUNID=1");
    DB().ExecuteDirect("UPDATE RUNS SET RUNRESULTS='Invalid' WHERE RUNID=2");
    FRuns->Open(omReplace);
    // Only 1.txw, 1.sum and 1_Hydrology.csv belong to run 1; 10.sum begins with another run
    // number.
    Files({"1.txw", "1.sum", "1_Hydrology.csv", "10.sum", "3.sum"}, QByteArray(100, 'x'));
    TWorkLock running;
    // Holding run 3's model lock makes run 3 count as still calculating.
    ASSERT_TRUE(running.TryAcquire(TRunFiles::ModelLockFile(3)));

    const TRunService::TOutputPlan plan = FService->PlanOutputDeletion({&Run(1), &Run(2), &Run(3), &Run(4)});
    // run 2 has no files but a result to empty; run 4 has nothing
    QList<qint64> ids;
    for (TdciRUNS* run : plan.Runs) ids << run->RUNID();
    // Run 1 is planned although it is locked: emptying outputs is not refused for a locked run.
    EXPECT_EQ(ids, (QList<qint64>{1, 2}));
    // Run 1's three files of 100 bytes each: 3 × 100 = 300.
    EXPECT_EQ(plan.Bytes, 300);
    // Run 3 is not planned and is named as busy instead.
    EXPECT_EQ(plan.Busy, (QStringList{"Run 3 is still being calculated by a model process: its files were left alone."}));

    // The returned list holds one message for each run that failed; empty means everything in the
    // plan was done.
    EXPECT_TRUE(FService->DeleteOutputs(plan).isEmpty());
    // 3.lck is the lock file still held, and 3.sum stays because run 3 was busy.
    EXPECT_EQ(FolderFiles(), (QStringList{"10.sum", "3.lck", "3.sum"}));
    EXPECT_EQ(Stored(QStringLiteral("RUNRESULTS"), 1).toString(), "");
    EXPECT_EQ(Stored(QStringLiteral("RUNRESULTS"), 2).toString(), "");
    running.Release();

    // a status that cannot be emptied is said, and the other runs are done
    Files({"10.sum", "3.sum"});
    DB().ExecuteDirect("UPDATE RUNS SET RUNRESULTS='Available' WHERE RUNID IN (3, 10)");
    FRuns->Open(omReplace);
    RefuseUpdates(QStringLiteral("NEW.RUNID = 3"), QStringLiteral("run 3 stays"));
    // Run 3's lock is released by now, so both runs are planned.
    const QStringList failed = FService->DeleteOutputs(FService->PlanOutputDeletion({&Run(3), &Run(10)}));
    ASSERT_EQ(failed.size(), 1);
    // The refused run gives one message carrying the database's text, while run 10 is still
    // emptied.
    EXPECT_THAT(failed.first().toStdString(), ::testing::HasSubstr("run 3 stays"));
    EXPECT_EQ(Run(3).ItemState(), isBrowse);
    EXPECT_EQ(Stored(QStringLiteral("RUNRESULTS"), 10).toString(), "");
    // Files are removed even for run 3, whose status stays stored.
    EXPECT_TRUE(FolderFiles().isEmpty());
}

TEST_F(RunServiceTest, ADeletedRunTakesItsFilesAlongButNotThoseOfOtherRuns)
{
    Files({"1.txw", "1.sum", "1.sha256", "1_Hydrology.csv", "10.txw", "11.sum"});
    TWorkLock running;
    ASSERT_TRUE(running.TryAcquire(TRunFiles::ModelLockFile(1)));
    // The check refuses while the run's model lock file is held, and passes once it is released.
    EXPECT_EQ(ErrorOf([] { TRunService::CheckRunDeletable(1); }),
              "Run 1 is still being calculated by a model process: it cannot be deleted now.");
    running.Release();
    EXPECT_NO_THROW(TRunService::CheckRunDeletable(1));

    FService->DeleteRunFiles(1);
    // Every file of run 1 goes, whatever its extension or suffix; files of runs 10 and 11 stay.
    EXPECT_EQ(FolderFiles(), (QStringList{"10.txw", "11.sum"}));
    // a run without files, or without a folder, leaves nothing to do
    EXPECT_NO_THROW(FService->DeleteRunFiles(12));
    ASSERT_TRUE(QDir(RunDir()).removeRecursively());
    EXPECT_NO_THROW(FService->DeleteRunFiles(11));
}

TEST_F(RunServiceTest, ACopyHasNoResultsButTheDetailRowsOfItsSource)
{
    DB().ExecuteDirect("UPDATE RUNS SET RUNRESULTS='Available' WHERE RUNID=1");
    FRuns->Open(omReplace);
    // Sediment rows may be none; the factor count is asserted above zero so the comparison proves
    // that rows were copied.
    const int sediment = Count(QStringLiteral("INITIALCONCSEDIMENT"), QStringLiteral("RUNID=1"));
    const int factors = Count(QStringLiteral("CFMETABOLITEUPSTREAMCATCHMENT"), QStringLiteral("RUNID=1"));
    ASSERT_GT(factors, 0);
    int index = InvalidIndex;
    Run(1).CopyItem(FRuns.get(), index);
    TdciRUNS& copy = *FRuns->Item(index);
    // PrepareCopy works on the copy before it is saved, which is what leaves it without results.
    TRunService::PrepareCopy(copy);
    copy.SetCAPTION(Run(1).CAPTION() + QStringLiteral("_copy"));
    FRuns->Save(index);
    // Detail rows are copied only after Save, once the copy has the RUNID they are stored under.
    TRunService::CopySaved(Run(1), copy);
    const int id = static_cast<int>(copy.RUNID());
    EXPECT_EQ(Stored(QStringLiteral("RUNRESULTS"), id).toString(), "");
    EXPECT_EQ(Count(QStringLiteral("INITIALCONCSEDIMENT"), QStringLiteral("RUNID=%1").arg(id)), sediment);
    EXPECT_EQ(Count(QStringLiteral("CFMETABOLITEUPSTREAMCATCHMENT"), QStringLiteral("RUNID=%1").arg(id)), factors);
}

TEST_F(RunServiceTest, CorrectionFactorsThatNoLongerMatchAreFoundAndRebuiltForUnlockedRunsOnly)
{
    // run 3 lacks a factor; run 1 has one per water metabolite; run 6 lacks them all but is locked
    DB().ExecuteDirect("DELETE FROM CFMETABOLITEUPSTREAMCATCHMENT WHERE RUNID=6");
    DB().ExecuteDirect("UPDATE RUNS SET LOCKED='YES' WHERE RUNID=6");
    FRuns->Open(omReplace);
    // A run counts as stale when its factors no longer match. Run 3 in the example data lacks one,
    // run 1 has all of them, and the locked run 6 is not reported.
    const QSet<qint64> stale = FService->StaleCorrectionFactors(*FRuns);
    EXPECT_TRUE(stale.contains(3));
    EXPECT_FALSE(stale.contains(1));
    EXPECT_FALSE(stale.contains(6));

    // in a locked project nothing is rebuilt
    DB().ExecuteDirect("UPDATE PROJECTS SET LOCKED='YES' WHERE PROJECTID=3");
    FService->ReadProject();
    // ReadProject first, since the service only sees the project lock after reading it.
    EXPECT_TRUE(FService->SyncAllCorrectionFactors(*FRuns).isEmpty());
    DB().ExecuteDirect("UPDATE PROJECTS SET LOCKED='NO' WHERE PROJECTID=3");
    FService->ReadProject();

    const QList<qint64> rebuilt = FService->SyncAllCorrectionFactors(*FRuns);
    // Exactly the stale runs are rebuilt; run 3 then has as many factors as run 1, and the locked
    // run 6 still has none.
    EXPECT_EQ(QSet<qint64>(rebuilt.begin(), rebuilt.end()), stale);
    EXPECT_TRUE(FService->StaleCorrectionFactors(*FRuns).isEmpty());
    EXPECT_EQ(Count(QStringLiteral("CFMETABOLITEUPSTREAMCATCHMENT"), QStringLiteral("RUNID=3")),
              Count(QStringLiteral("CFMETABOLITEUPSTREAMCATCHMENT"), QStringLiteral("RUNID=1")));
    EXPECT_EQ(Count(QStringLiteral("CFMETABOLITEUPSTREAMCATCHMENT"), QStringLiteral("RUNID=6")), 0);
}

TEST_F(RunServiceTest, ASavedRunGetsItsFactorsAndTellsWhatItsEntriesDoNotUse)
{
    DB().ExecuteDirect("DELETE FROM CFMETABOLITEUPSTREAMCATCHMENT WHERE RUNID=3");
    // drainage entries under the drift-only model: told, not refused
    DB().ExecuteDirect("UPDATE RUNS SET LATERALENTRYTYPEID=1, OPTLATENTRYMODEL=4 WHERE RUNID=3");
    FRuns->Open(omReplace);
    // The save fills in run 3's missing factors and returns a notice of the entries the chosen
    // model leaves unused.
    EXPECT_EQ(FService->AfterSave(Run(3)).toStdString(),
              "Type Drainage: its entries are ignored, Model DriftOnly calculates spray drift entries only (tab Entries).");
    EXPECT_GT(Count(QStringLiteral("CFMETABOLITEUPSTREAMCATCHMENT"), QStringLiteral("RUNID=3")), 0);

    // a locked run keeps what it has
    DB().ExecuteDirect("DELETE FROM CFMETABOLITEUPSTREAMCATCHMENT WHERE RUNID=3");
    DB().ExecuteDirect("UPDATE RUNS SET LOCKED='YES' WHERE RUNID=3");
    FRuns->Open(omReplace);
    // Run 1 has nothing to tell, so the text is empty.
    EXPECT_TRUE(FService->AfterSave(Run(1)).isEmpty());
    FService->AfterSave(Run(3));
    // A locked run gets no factors from AfterSave.
    EXPECT_EQ(Count(QStringLiteral("CFMETABOLITEUPSTREAMCATCHMENT"), QStringLiteral("RUNID=3")), 0);
}

TEST_F(RunServiceTest, ANewRunBelongsToTheProjectAndTakesThePeriodOfItsLastRun)
{
    DB().ExecuteDirect("UPDATE RUNS SET STARTDATE='1980-03-01', ENDDATE='1985-02-28' WHERE RUNID=12");
    const struct {
        const char* Name;
        const char* Statement;
        QDate Start, End;
    } cases[] = {{"the last run's period", "UPDATE RUNS SET PROJECTID=3 WHERE RUNID=12", QDate(1980, 3, 1), QDate(1985, 2, 28)},
                 {"twenty years without a run of a period", "UPDATE RUNS SET ENDDATE=STARTDATE", QDate(1975, 1, 1), QDate(1994, 12, 31)}};
    // The cases run in order, so the second also has the first's statement applied.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        DB().ExecuteDirect(QString::fromLatin1(c.Statement));
        // A fresh collection for each case, so the inserted run is set from the rows as they now
        // are.
        const std::unique_ptr<TdcRUNS> runs = FService->MakeRuns();
        runs->Open(omReplace);
        TdciRUNS& run = *runs->Item(runs->Insert());
        TRunService::SetNewRunDefaults(run);
        // The new run takes the service's project.
        EXPECT_EQ(run.PROJECTID(), kProject);
        EXPECT_EQ(run.Value(QStringLiteral("STARTDATE")).toDate(), c.Start);
        // In the second case no run has a period, since each ends on its start, so the new run
        // gets the default 1975-01-01 to 1994-12-31.
        EXPECT_EQ(run.Value(QStringLiteral("ENDDATE")).toDate(), c.End);
        // daily rows of the concentrations only
        EXPECT_EQ(run.Value(QStringLiteral("OPTDELTIMPRN")).toInt(), 2);
        EXPECT_TRUE(run.CONCENTRATIONSTGT());
        EXPECT_FALSE(run.MASSBALWATERLAYER() || run.MASSBALSEDIMENT() || run.DISTRIBUTION() || run.HYDROLOGY() || run.LATERALFLUXES());
    }
}
