/*
 * Checks that the program notices when a calculated run's inputs change: each change to the
 * database, or to the substance in the plug-in's store, makes the run Outdated or Invalid in the
 * reported status and in its HTML report, while the stored status is left as it was. `calculate
 * --outdated` must then recalculate exactly the runs reported so, and bring them back to
 * Available. The fixture copies the KORA_STANDIN library and its kora_store.json into the test
 * directory, points a registry value at the copy and selects the fake model, so each test may edit
 * its own store. Further tests cover a run whose input file cannot be written ending in Error, and
 * the options that --outdated excludes.
 */
#include "CommandLineFixture.h"

#include "TRegistryKey.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gmock/gmock.h>

#include <functional>

using ::testing::HasSubstr;
using ::testing::Not;

using namespace commandlinetest;

namespace {

// A report shows this sentence only for an Outdated run. The test checks that it is present after
// each change and gone after recalculation.
const char* const kOutdatedSentence = "These results were calculated from other inputs than the run has now: calculate again";

// The program over the example project with a substance store of this test's own, which the test changes.
class OutdatedCommandLineTest : public CommandLineTest {
public:
    void SetUp() override
    {
        CommandLineTest::SetUp();
        const QString kora = FDir.filePath(QStringLiteral("kora"));
        ASSERT_TRUE(QDir().mkpath(kora));
        // The library is copied under the name libkora.so in the test's own kora directory.
        ASSERT_TRUE(QFile::copy(QStringLiteral(KORA_STANDIN), kora + QStringLiteral("/libkora.so")));
        // The store is copied next to the library copy, so ChangeSubstanceProperty edits this copy
        // and never the file beside KORA_STANDIN.
        ASSERT_TRUE(QFile::copy(QFileInfo(QStringLiteral(KORA_STANDIN)).absolutePath() + QStringLiteral("/kora_store.json"), StorePath()));
        // The kora_dll value names the copied library.
        TRegistryKey(TRegistryRoot::CurrentUser, QStringLiteral("SOFTWARE\\Velderwerk\\KORA"))
            .WriteString(QStringLiteral("kora_dll"), kora + QStringLiteral("/libkora.so"));
        UseModel(KAVELO_FAKEMODEL);
        FEnvironment.insert(QStringLiteral("KAVELO_FAKE_SUMMARY"), QStringLiteral("1"));
        FEnvironment.insert(QStringLiteral("KAVELO_FAKE_MS"), QStringLiteral("10"));
    }
    QString StorePath() const { return FDir.filePath(QStringLiteral("kora/kora_store.json")); }
    // Each statement opens its own connection and disconnects right after, so no connection stays
    // open while the program runs.
    void Sql(const QString& aStatement) const
    {
        TDACDatabase db;
        ConnectTestDatabase(db, DatabasePath());
        db.ExecuteDirect(aStatement);
        db.Disconnect();
    }
    // Every substance whose Code matches gets the property set, as a string. With no match, the
    // store is still written back unchanged.
    void ChangeSubstanceProperty(const QString& aCode, const QString& aProperty, const QString& aValue) const
    {
        // Qt's JSON objects and arrays are values, not references. Each nested level is therefore
        // changed in a copy and then put back into its parent: properties into the substance, the
        // substance into the array, the array into the store.
        QJsonObject store = QJsonDocument::fromJson(ReadText(StorePath())).object();
        QJsonArray substances = store.value(QStringLiteral("Substances")).toArray();
        for (int i = 0; i < substances.size(); ++i) {
            QJsonObject s = substances.at(i).toObject();
            if (s.value(QStringLiteral("Code")).toString() != aCode) continue;
            QJsonObject properties = s.value(QStringLiteral("Properties")).toObject();
            properties.insert(aProperty, aValue);
            s.insert(QStringLiteral("Properties"), properties);
            substances.replace(i, s);
        }
        store.insert(QStringLiteral("Substances"), substances);
        WriteText(StorePath(), QJsonDocument(store).toJson());
    }
    // Renders run aRunID's report to report/run<id>.htm and returns the page text. A nonzero exit
    // code is recorded as a failure, but the file is still read.
    QString ReportPage(int aRunID)
    {
        const QString page = FDir.filePath(QStringLiteral("report/run%1.htm").arg(aRunID));
        QDir().mkpath(QFileInfo(page).absolutePath());
        const TProgramResult r = RunProgram({"report", QString::number(aRunID), "--output", page});
        EXPECT_EQ(r.Code, 0) << r.Err.toStdString();
        return QString::fromUtf8(ReadText(page));
    }
};

}  // namespace

TEST_F(OutdatedCommandLineTest, ChangedInputsShowInStatusAndReportAndCalculateOutdatedTakesExactlyThoseRuns)
{
    // Runs 1 and 6 are calculated first, so both have results that the changes below can make
    // outdated.
    const TProgramResult first = RunProgram({"calculate", "--project", "Example", "--runs", "1,6", "--cores", "2"});
    ASSERT_EQ(first.Code, 0) << first.Err.toStdString();

    struct TCase {
        const char* Name;
        int Run;
        // a change of the substance in the plug-in is caught by its checksum first
        const char* Status;
        std::function<void()> Change;
    };
    // The changes build on each other and are never undone. Each case starts from the state left
    // by the previous case's `calculate --outdated`.
    const QList<TCase> cases{
        {"scheme application rate", 1, "Outdated",
         [&] {
             // The rates of run 1's application scheme are multiplied by 1.5.
             Sql("UPDATE ABSOLUTEAPPLICATIONS SET RATE=RATE*1.5 WHERE APPLICATIONSSCHEMEID=(SELECT APPLICATIONSCHEMEID FROM RUNS WHERE "
                 "RUNID=1)");
         }},
        {"run end date", 1, "Outdated", [&] { Sql("UPDATE RUNS SET ENDDATE=ENDDATE-31 WHERE RUNID=1"); }},
        {"water-layer depth", 1, "Outdated",
         [&] { Sql("UPDATE WATERLAYER SET HEIGHTEXCHPERIM=HEIGHTEXCHPERIM*0.9 WHERE WATERLAYERID=1"); }},
        {"sediment building block", 1, "Outdated",
         [&] {
             // This changes the porosity of the building blocks in the sediment of location 1.
             Sql("UPDATE BUILDINGBLOCKS SET POROSITY=POROSITY*0.98 WHERE BUILDINGBLOCKID IN (SELECT X.BUILDINGBLOCKID FROM "
                 "SEDIMENTXBUILDINGBLOCK X JOIN LOCATIONS L ON L.SEDIMENTID=X.SEDIMENTID WHERE L.LOCATIONID=1)");
         }},
        {"initial content", 6, "Outdated",
         [&] { Sql("UPDATE INITIALCONCSEDIMENT SET CONCENTRATION=CONCENTRATION*2+0.001 WHERE RUNID=6"); }},
        {"substance in the plug-in", 1, "Invalid", [&] { ChangeSubstanceProperty("Parent-A", "DT50WatRef", "33.3"); }},
        {"output choice", 1, "Outdated", [&] { Sql("UPDATE RUNS SET MASSBALSEDIMENT='NO' WHERE RUNID=1"); }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        c.Change();
        // The statuses are taken before recalculating. They are the list against which the
        // `--outdated` output is checked.
        QMap<int, QString> statuses = ReportedStatuses();
        EXPECT_EQ(statuses.value(c.Run), c.Status);
        const std::string page = ReportPage(c.Run).toStdString();
        EXPECT_THAT(page, HasSubstr(QStringLiteral("<span class=\"status-%1\">%1</span>").arg(c.Status).toStdString()));
        // Only an Outdated page must carry the sentence. An Invalid page only shows its status
        // span.
        if (QLatin1String(c.Status) == QLatin1String("Outdated")) EXPECT_THAT(page, HasSubstr(kOutdatedSentence));
        // the stored status is not touched by looking
        EXPECT_EQ(StoredStatuses().value(c.Run), QLatin1String(c.Status) == QLatin1String("Invalid") ? "Invalid" : "Available");

        // No --runs is given: --outdated alone has to pick the runs.
        const TProgramResult again = RunProgram({"calculate", "--project", "Example", "--outdated"});
        EXPECT_EQ(again.Code, 0) << again.Err.toStdString();
        QStringList recalculated;
        // QMap iterates in ascending key order. The program must therefore print the recalculated
        // ids in ascending order for the lists to be equal.
        for (auto it = statuses.cbegin(); it != statuses.cend(); ++it)
            if (it.value() == "Outdated" || it.value() == "Invalid") recalculated << QString::number(it.key());
        QStringList printed;
        for (const QString& line : again.Out.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            // Each output line is "id<TAB>status", and every recalculated run must come back
            // Available.
            EXPECT_EQ(line.section(QLatin1Char('\t'), 1, 1), "Available") << line.toStdString();
            printed << line.section(QLatin1Char('\t'), 0, 0);
        }
        EXPECT_EQ(printed, recalculated);
        // Statuses are reported again, so the test checks what the program sees now, not the copy
        // taken before recalculating.
        statuses = ReportedStatuses();
        EXPECT_EQ(statuses.value(1), "Available");
        EXPECT_EQ(statuses.value(6), "Available");
        // The recalculated run's report no longer carries the outdated sentence.
        EXPECT_THAT(ReportPage(c.Run).toStdString(), Not(HasSubstr(kOutdatedSentence)));
    }

    // a comment is not in the input file: nothing to calculate again
    Sql("UPDATE RUNS SET COMMENT='checked by hand' WHERE RUNID=1");
    // A change to the comment only leaves run 1 Available.
    EXPECT_EQ(ReportedStatuses().value(1), "Available");
    const TProgramResult nothing = RunProgram({"calculate", "--project", "Example", "--outdated"});
    EXPECT_EQ(nothing.Code, 0) << nothing.Err.toStdString();
    EXPECT_THAT(nothing.Err.toStdString(), HasSubstr("No run of project \"Example\" has outdated results."));
    // With nothing to recalculate, the message goes to standard error and standard output stays
    // empty.
    EXPECT_TRUE(nothing.Out.isEmpty()) << nothing.Out.toStdString();
}

TEST_F(OutdatedCommandLineTest, ARunWhoseInputFileCannotBeWrittenEndsErrorAndSaysWhyInTheUsersWords)
{
    const TProgramResult first = RunProgram({"calculate", "--project", "Example", "--runs", "1,4"});
    ASSERT_EQ(first.Code, 0) << first.Err.toStdString();
    // An empty drainage file name for run 4 already turns its reported status to Outdated before
    // any calculation.
    Sql("UPDATE RUNS SET LATENTRYFILE='' WHERE RUNID=4");
    EXPECT_EQ(ReportedStatuses().value(4), "Outdated");

    // Exit code 1 here: run 1 still calculates, but run 4 cannot, and the summary line names it
    // with its new status.
    const TProgramResult r = RunProgram({"calculate", "--project", "Example", "--runs", "1,4"});
    EXPECT_EQ(r.Code, 1) << r.Err.toStdString();
    const char* reason = "Run 4: the drainage file name is empty (tab Entries, Drainage or Runoff, File name) [RUNS.LATENTRYFILE]";
    EXPECT_THAT(r.Err.toStdString(), HasSubstr(reason));
    EXPECT_THAT(r.Err.toStdString(), HasSubstr("Runs not \"Available\": 4 (Error)"));
    EXPECT_EQ(ReportedStatuses().value(4), "Error");
    EXPECT_EQ(ReportedStatuses().value(1), "Available");
    // The run's err file holds exactly the same reason, ended by CRLF.
    EXPECT_EQ(ReadText(RunFile(4, "err")), QByteArray(reason) + "\r\n");
    // the old results stay on disk, but the status and the report say what happened
    EXPECT_THAT(ReportPage(4).toStdString(), HasSubstr("<span class=\"status-Error\">Error</span>"));
}

TEST_F(OutdatedCommandLineTest, OutdatedExcludesTheOtherChoicesAndIsInTheHelp)
{
    // Two run selections together are refused with exit 2.
    const TProgramResult both = RunProgram({"calculate", "--project", "Example", "--outdated", "--failed"});
    EXPECT_EQ(both.Code, 2);
    EXPECT_THAT(both.Err.toStdString(), HasSubstr("--runs, --all, --failed and --outdated exclude each other"));
    const TProgramResult help = RunProgram({"--help"});
    EXPECT_THAT(help.Out.toStdString(), HasSubstr("--outdated"));
    // `status` does not take --outdated and exits with 2.
    const TProgramResult status = RunProgram({"status", "--project", "Example", "--outdated"});
    EXPECT_EQ(status.Code, 2);
}
