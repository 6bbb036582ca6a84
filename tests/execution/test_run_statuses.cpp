#include "CalculationFixture.h"

#include "CalculationRun.h"
#include "SpecialEnvUtils.h"
#include "FileUtils.h"
#include "TApplicationSettings.h"
#include "TCalculation.h"
#include "TInputRecord.h"
#include "TRunFiles.h"
#include "TRunReport.h"
#include "TOutdatedCheck.h"
#include "TRunStatuses.h"
#include "TStatusCheck.h"
#include "WatchedConnection.h"
#include "TSummaryReport.h"

#include <QDirIterator>
#include <QEventLoop>
#include <QRegularExpression>

#include <algorithm>
#include <functional>

using namespace calculationtest;

namespace {

class RunStatusesTest : public CalculationTest {
public:
    void Sql(const QString& aStatement) { DB().ExecuteDirect(aStatement); }
    // Calculates the runs with the model that only leaves a summary; every run must end "Available".
    void Calculate(const QList<int>& aRunIDs, const TCalculationOptions& aOptions)
    {
        FDialogs.Expect("information", TCalculation::FinishedText(static_cast<int>(aRunIDs.size())));
        TCalculation calculation(kProject);
        ASSERT_TRUE(calculation.CheckHighKoc(aRunIDs));
        const TCalculationResult result = CalculateToEnd(calculation, aRunIDs, aOptions);
        ASSERT_TRUE(result.Error.isEmpty()) << result.Error.toStdString();
        for (int id : aRunIDs) ASSERT_EQ(result.Statuses.value(id), "Available") << id;
    }
    void Calculate(const QList<int>& aRunIDs) { Calculate(aRunIDs, Options()); }
    // The runs whose effective status says their results came from other inputs.
    static QList<int> Outdated()
    {
        QList<int> ids;
        const QMap<int, QString> statuses = TRunStatuses::Effective(kProject, {});
        for (auto it = statuses.cbegin(); it != statuses.cend(); ++it)
            if (it.value() == TRunStatuses::OutdatedText()) ids << it.key();
        return ids;
    }
    // Every file of the run folder with its bytes.
    QMap<QString, QByteArray> RunFolder() const
    {
        QMap<QString, QByteArray> files;
        for (QDirIterator it(RunDir(), QDir::Files); it.hasNext();) {
            const QString path = it.next();
            files.insert(QFileInfo(path).fileName(), ReadText(path));
        }
        return files;
    }
};

// Fails the rest of the test when the plug-in refused the import.
void ChangeSubstance(const QString& aDir, const char* aCode, const char* aProperty, const char* aValue)
{
    const QString csv = aDir + QStringLiteral("/change.csv");
    WriteText(csv, QStringLiteral("SubstanceCode;%1\n%2;%3\n").arg(aProperty, aCode, aValue).toLatin1());
    ASSERT_TRUE(TKORAInterface::ImportSubstances(csv, ";", ".", "\"", false, false));
}

const char* const kRunOneWaterLayer = "(SELECT L.WATERLAYERID FROM LOCATIONS L JOIN RUNS R ON R.LOCATIONID=L.LOCATIONID WHERE R.RUNID=1)";
const char* const kRunOneSediment = "(SELECT L.SEDIMENTID FROM LOCATIONS L JOIN RUNS R ON R.LOCATIONID=L.LOCATIONID WHERE R.RUNID=1)";

}  // namespace

TEST_F(RunStatusesTest, EveryKindOfInputChangeMakesResultsOutdatedUntilTheyAreCalculatedAgain)
{
    UseModel(QStringLiteral(KAVELO_FAKEMODEL));
    TScopedEnvVariable summary(QStringLiteral("KAVELO_FAKE_SUMMARY"), QStringLiteral("1"));
    Calculate({1, 6});
    EXPECT_TRUE(Outdated().isEmpty());
    EXPECT_EQ(TRunStatuses::Effective(kProject, {1, 2, 3, 4, 5, 6}),
              (QMap<int, QString>{{1, "Available"}, {2, ""}, {3, ""}, {4, ""}, {5, ""}, {6, "Available"}}));

    struct TCase {
        const char* Name;
        int Run;
        std::function<void()> Change;
    };
    const QString dir = FDir.path();
    const QList<TCase> cases{
        {"scheme application rate", 1,
         [&] {
             Sql("UPDATE ABSOLUTEAPPLICATIONS SET RATE=RATE*1.5 WHERE APPLICATIONSSCHEMEID=(SELECT APPLICATIONSCHEMEID FROM RUNS WHERE "
                 "RUNID=1)");
         }},
        {"run end date", 1, [&] { Sql("UPDATE RUNS SET ENDDATE=ENDDATE-31 WHERE RUNID=1"); }},
        {"water-layer depth", 1,
         [&] {
             Sql(QStringLiteral("UPDATE WATERLAYER SET HEIGHTEXCHPERIM=HEIGHTEXCHPERIM*0.9 WHERE WATERLAYERID=%1").arg(kRunOneWaterLayer));
         }},
        {"sediment building block", 1,
         [&] {
             Sql(QStringLiteral("UPDATE BUILDINGBLOCKS SET POROSITY=POROSITY*0.98 WHERE BUILDINGBLOCKID IN "
                                "(SELECT BUILDINGBLOCKID FROM SEDIMENTXBUILDINGBLOCK WHERE SEDIMENTID=%1)")
                     .arg(kRunOneSediment));
         }},
        {"initial content", 6, [&] { Sql("UPDATE INITIALCONCSEDIMENT SET CONCENTRATION=CONCENTRATION*2+0.001 WHERE RUNID=6"); }},
        {"substance in the plug-in", 1, [&] { ChangeSubstance(dir, "Parent-A", "DT50WatRef", "33.3"); }},
        {"output choice", 1, [&] { Sql("UPDATE RUNS SET MASSBALSEDIMENT='NO' WHERE RUNID=1"); }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const QMap<QString, QByteArray> before = RunFolder();
        c.Change();
        const QList<int> outdated = Outdated();
        EXPECT_TRUE(outdated.contains(c.Run)) << outdated.size();
        // looking does not touch a file of a run
        EXPECT_EQ(RunFolder(), before);
        EXPECT_EQ(Stored(c.Run), "Available");
        // the results stay readable
        EXPECT_TRUE(QFileInfo::exists(RunFile(c.Run, "sum")));
        Calculate(outdated);
        EXPECT_TRUE(Outdated().isEmpty());
        EXPECT_EQ(TRunStatuses::Effective(c.Run), "Available");
    }

    // what the input file does not hold leaves the results as they are
    Sql("UPDATE RUNS SET COMMENT='checked by hand', DESCRIPTION='another description', SELECTED='NO' WHERE RUNID=1");
    EXPECT_TRUE(Outdated().isEmpty());
}

TEST_F(RunStatusesTest, ChoicesOfTheCalculationThatAreNoRunInputsKeepResultsAvailable)
{
    UseModel(QStringLiteral(KAVELO_FAKEMODEL));
    TScopedEnvVariable summary(QStringLiteral("KAVELO_FAKE_SUMMARY"), QStringLiteral("1"));
    // a FOCUS project sends run 2 (a metabolite of high sorption) to the thinner sediment
    Sql("UPDATE PROJECTS SET FOCUS='YES' WHERE PROJECTID=3");
    FDialogs.Expect("question", "MetKoc-C1", QStringLiteral("OK"));
    Calculate({1, 2});
    // every output asked for, whatever the runs choose
    TCalculationOptions all = Options();
    all.OutputOption = TOutputOption::AllGraphs;
    Calculate({3}, all);
    EXPECT_EQ(TRunStatuses::Effective(kProject, {1, 2, 3}), (QMap<int, QString>{{1, "Available"}, {2, "Available"}, {3, "Available"}}));

    // with every output asked for the run's own choice is not in its input file
    Sql("UPDATE RUNS SET DISTRIBUTION='NO' WHERE RUNID=3");
    EXPECT_EQ(TRunStatuses::Effective(3), "Available");
    // run 2 is "Available" because its file is written again as the calculation wrote it: with its own sediment it differs
    TSaveToKaveloMFile ownSediment;
    ownSediment.CreateInputFile(2, false, false);
    EXPECT_NE(ownSediment.InputSha256(), TInputRecord::Read(RunFile(2, "sha256")).InputSha256);
    // the project's FOCUS flag is in the files of all its runs
    Sql("UPDATE PROJECTS SET FOCUS='NO' WHERE PROJECTID=3");
    EXPECT_EQ(Outdated(), (QList<int>{1, 2, 3}));
}

TEST_F(RunStatusesTest, OnlyResultsWithARecordOfTheirInputAreCompared)
{
    // a run with results and a record of its input, but whose status says otherwise, and one without a record
    WriteText(RunFile(1, "sum"), "a result");
    WriteText(RunFile(1, "sha256"), "0000");
    WriteText(RunFile(3, "sum"), "a result without a record");
    Sql("UPDATE RUNS SET RUNRESULTS='Error' WHERE RUNID=1");
    Sql("UPDATE RUNS SET RUNRESULTS='Available' WHERE RUNID=3");
    Sql("UPDATE RUNS SET RUNRESULTS='Invalid' WHERE RUNID=6");
    EXPECT_EQ(TRunStatuses::Effective(kProject, {1, 3, 6}), (QMap<int, QString>{{1, "Error"}, {3, "Available"}, {6, "Invalid"}}));
    Sql("UPDATE RUNS SET RUNRESULTS='Warning' WHERE RUNID=1");
    EXPECT_EQ(TRunStatuses::Effective(1), "Outdated");
    EXPECT_EQ(TRunStatuses::Effective(999), "");
    EXPECT_TRUE(TRunStatuses::FromOtherInputs("Invalid"));
    EXPECT_FALSE(TRunStatuses::FromOtherInputs("Error"));
}

// Results are there only while their summary is: a run whose summary was deleted is no longer
// "Available" (nor "Warning"), with or without a record of its input.
TEST_F(RunStatusesTest, ARunWhoseSummaryIsGoneHasNoResults)
{
    WriteText(RunFile(1, "sum"), "a result");
    WriteText(RunFile(3, "sum"), "a result");
    Sql("UPDATE RUNS SET RUNRESULTS='Available' WHERE RUNID IN (1, 3, 5)");
    Sql("UPDATE RUNS SET RUNRESULTS='Warning' WHERE RUNID=6");
    EXPECT_EQ(TRunStatuses::Effective(kProject, {1, 3, 5, 6}),
              (QMap<int, QString>{{1, "Available"}, {3, "Available"}, {5, "Error"}, {6, "Error"}}));
    QFile::remove(RunFile(3, "sum"));
    EXPECT_EQ(TRunStatuses::Effective(3), "Error");
}

// The results belong to the files the input names for the model as well as to the input: the
// drainage run's weather file and lateral-entry file. A record of the input alone (an older
// calculation's) still reads and compares the input alone.
TEST_F(RunStatusesTest, TheFilesTheInputNamesForTheModelAreComparedAsTheInputIs)
{
    UseModel(QStringLiteral(KAVELO_MODEL));
    // weather files of the test's own in place of the link to the build's
    const QString weatherDir = TApplicationSettings::GetSingleton().DriveRoot() + QStringLiteral("PELKA/DATA/D_MET/");
    ASSERT_TRUE(QFile::remove(TApplicationSettings::GetSingleton().DriveRoot() + QStringLiteral("PELKA")));
    ASSERT_TRUE(QDir().mkpath(weatherDir));
    const QDir shared(QStringLiteral(KAVELO_MET_ROOT "/DATA/D_MET"));
    for (const QString& name : shared.entryList(QDir::Files)) ASSERT_TRUE(QFile::copy(shared.filePath(name), weatherDir + name));
    WriteEntryFiles();
    Calculate({4});

    const QString entry = QDir::cleanPath(FDir.filePath(QStringLiteral("Projects/Example/MACRO/maize/D3_maize.m2t")));
    const QString recordFile = RunFile(4, "sha256");
    const TInputRecord record = TInputRecord::Read(recordFile);
    EXPECT_EQ(record.InputSha256, Sha256OfFile(RunFile(4, "txw")));
    ASSERT_EQ(record.Files.size(), 2);
    const QString weather = record.Files[0].Path;
    EXPECT_TRUE(weather.startsWith(QDir::cleanPath(weatherDir) + QLatin1Char('/'))) << weather.toStdString();
    EXPECT_EQ(record.Files[0].Sha256, Sha256OfFile(weather));
    EXPECT_EQ(record.Files[1], (TInputRecord::TFile{entry, Sha256OfFile(entry)}));
    EXPECT_EQ(TRunStatuses::Effective(4), "Available");
    const QByteArray entryBytes = ReadText(entry), weatherBytes = ReadText(weather);
    // one byte of a number changed
    const auto oneByte = [](QByteArray aBytes) {
        aBytes[aBytes.lastIndexOf('.') - 1] = aBytes[aBytes.lastIndexOf('.') - 1] == '1' ? '2' : '1';
        return aBytes;
    };

    const struct {
        const char* Name;
        std::function<void()> Change;
        const char* Status;
        QStringList ChangedInReport;
    } cases[] = {
        {"one byte of the entry file changed", [&] { WriteText(entry, oneByte(entryBytes)); }, "Outdated", {entry}},
        {"the entry file restored", [&] { WriteText(entry, entryBytes); }, "Available", {}},
        {"one byte of the weather file changed", [&] { WriteText(weather, oneByte(weatherBytes)); }, "Outdated", {weather}},
        {"the weather file restored", [&] { WriteText(weather, weatherBytes); }, "Available", {}},
        {"the entry file deleted", [&] { QFile::remove(entry); }, "Outdated", {entry}},
        {"a record of the input alone", [&] { WriteText(recordFile, record.InputSha256.toLatin1() + "\r\n"); }, "Available", {}},
        {"a record of the input alone, the input changed", [&] { Sql("UPDATE RUNS SET ENDDATE=ENDDATE-31 WHERE RUNID=4"); }, "Outdated", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        c.Change();
        EXPECT_EQ(TRunStatuses::Effective(4), c.Status);
        EXPECT_EQ(TRunStatuses::Effective(kProject, {}).value(4), c.Status);
        EXPECT_EQ(TSummaryReport::Provenance(TRunReport::RunOf(4)).ChangedFiles, c.ChangedInReport);
    }
    // the report lists what the record names
    WriteText(recordFile, record.Text());
    WriteText(entry, entryBytes);
    const QString page = TSummaryReport::Page(TRunReport::RunOf(4), TRunReport::Context()).join(QLatin1Char('\n'));
    for (const TInputRecord::TFile& file : record.Files)
        EXPECT_TRUE(page.contains(file.Sha256 + QStringLiteral("  ") + file.Path)) << file.Path.toStdString();
}

TEST_F(RunStatusesTest, AnInputFileThatCannotBeWrittenTurnsItsRunIntoErrorWithAReadableReason)
{
    UseModel(QStringLiteral(KAVELO_MODEL));
    Calculate({1});
    FDialogs.Expect("information", "Finished the run.");
    WriteEntryFiles();
    TCalculation first(kProject);
    ASSERT_EQ(CalculateToEnd(first, {4}, Options()).Statuses.value(4), "Available");

    Sql("UPDATE RUNS SET LATENTRYFILE='' WHERE RUNID=4");
    // the results came from a file the run can no longer get
    EXPECT_EQ(TRunStatuses::Effective(4), "Outdated");
    const QString reason = "Run 4: the drainage file name is empty (tab Entries, Drainage or Runoff, File name) [RUNS.LATENTRYFILE]";
    // said when it happens, and again at the end with the count
    FDialogs.Expect("error", reason).Expect("error", "2 runs: 1 Available, 1 Error (run 4)\r" + reason);
    TCalculation calculation(kProject);
    const TCalculationResult result = CalculateToEnd(calculation, {4, 1}, Options());
    EXPECT_TRUE(result.Error.isEmpty()) << result.Error.toStdString();
    EXPECT_EQ(result.InputFailures, QList<int>{4});
    EXPECT_EQ(result.Statuses, (QMap<int, QString>{{1, "Available"}, {4, "Error"}}));
    EXPECT_EQ(Stored(4), "Error");
    EXPECT_EQ(TRunStatuses::Effective(4), "Error");
    EXPECT_EQ(QString::fromLatin1(ReadText(RunFile(4, "err"))), reason + "\r\n");
}

TEST_F(RunStatusesTest, TheWritersRefusalsNameTheFieldAsTheWindowsShowIt)
{
    const struct {
        const char* Name;
        const char* Change;
        const char* Undo;
        const char* Reason;
    } cases[] = {
        {"a run number", "UPDATE RUNS SET TIMESTEPHYDROLOGY=NULL WHERE RUNID=1", "UPDATE RUNS SET TIMESTEPHYDROLOGY=600 WHERE RUNID=1",
         "Run 1: the hydrology time step is empty (tab Simulation Control, Hydrology time step (s)) [RUNS.TIMESTEPHYDROLOGY]"},
        {"a run flag", "UPDATE RUNS SET PRINTCUMULATIVES=NULL WHERE RUNID=1", "UPDATE RUNS SET PRINTCUMULATIVES='NO' WHERE RUNID=1",
         "Run 1: the printing of cumulatives is not set (grid column PrintCumulatives) [RUNS.PRINTCUMULATIVES]"},
        {"a water layer", "UPDATE WATERLAYER SET SIDESLOPE=NULL WHERE WATERLAYERID=1",
         "UPDATE WATERLAYER SET SIDESLOPE=1E-5 WHERE WATERLAYERID=1",
         "Run 1: the side slope of the water layer is empty (water layer D1_Ditch, Side slope (hor/ver)) [WATERLAYER.SIDESLOPE]"},
        {"an application", "UPDATE ABSOLUTEAPPLICATIONS SET RATE=NULL WHERE APPLICATIONSSCHEMEID=1",
         "UPDATE ABSOLUTEAPPLICATIONS SET RATE=0.5 WHERE APPLICATIONSSCHEMEID=1",
         "Run 1: the dosage of an application is empty (application scheme Example two sprays, Dosage (kg/ha)) "
         "[ABSOLUTEAPPLICATIONS.RATE]"},
        {"a run-off file", "UPDATE RUNS SET LATENTRYFILE=NULL WHERE RUNID=5", "UPDATE RUNS SET LATENTRYFILE='R1_maize.p2t' WHERE RUNID=5",
         "Run 5: the run-off file name is empty (tab Entries, Drainage or Runoff, File name) [RUNS.LATENTRYFILE]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Sql(QString::fromLatin1(c.Change));
        const int run = QString::fromLatin1(c.Reason).section(QLatin1Char(' '), 1, 1).chopped(1).toInt();
        try {
            Write(run, false);
            ADD_FAILURE() << "written";
        } catch (const Exception& e) {
            EXPECT_EQ(TCalculation::InputErrorText(run, e).toStdString(), c.Reason);
        }
        Sql(QString::fromLatin1(c.Undo));
        EXPECT_FALSE(Write(run, false).isEmpty());
    }
    // other refusals keep the writer's words on one line
    EXPECT_EQ(TCalculation::InputErrorText(7, Exception("first\n\rsecond")), "Run 7: first second");
}

namespace {

// One check of every run of the project to its end: the input files it wrote and the statuses it found.
struct TChecked {
    int Written = 0;
    QHash<int, QString> Statuses;
};
TChecked CheckAll()
{
    TChecked checked;
    checked.Statuses = TStatusCheck::AtOnce(kProject, {}, &checked.Written);
    return checked;
}

}  // namespace

// A run whose rows, shared rows and substance did not change since the last check is not written
// again; a change of its own rows writes it alone, a change of a shared row every run with results.
TEST_F(RunStatusesTest, OnlyRunsWhoseInputsMayHaveChangedAreWrittenAgain)
{
    UseModel(QStringLiteral(KAVELO_FAKEMODEL));
    TScopedEnvVariable summary(QStringLiteral("KAVELO_FAKE_SUMMARY"), QStringLiteral("1"));
    Calculate({1, 6});
    struct TCase {
        const char* Name;
        std::function<void()> Change;
        int Written;
        QList<int> Outdated;
    };
    const QString stamps = TStatusCheck::StampsFile(RunDir());
    const QList<TCase> cases{
        {"no check before", [&] { QFile::remove(stamps); }, 2, {}},
        {"nothing changed", [] {}, 0, {}},
        {"a status and a selection", [&] { Sql("UPDATE RUNS SET SELECTED='NO', RUNRESULTS='Warning' WHERE RUNID=6"); }, 0, {}},
        {"the run's own row", [&] { Sql("UPDATE RUNS SET ENDDATE=ENDDATE-31 WHERE RUNID=1"); }, 1, {1}},
        {"a detail row of the run", [&] { Sql("UPDATE INITIALCONCSEDIMENT SET CONCENTRATION=CONCENTRATION*2+0.001 WHERE RUNID=6"); }, 1,
         {1, 6}},
        {"a shared row not in the input", [&] { Sql("UPDATE LOCATIONS SET COUNTRY='Elsewhere'"); }, 2, {1, 6}},
        {"a broken stamps file", [&] { WriteText(stamps, "kavelo input stamps 1\nnonsense\n1 zz\n"); }, 2, {1, 6}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        c.Change();
        const TChecked checked = CheckAll();
        EXPECT_EQ(checked.Written, c.Written);
        QList<int> outdated;
        for (auto it = checked.Statuses.cbegin(); it != checked.Statuses.cend(); ++it)
            if (it.value() == TRunStatuses::OutdatedText()) outdated << it.key();
        std::sort(outdated.begin(), outdated.end());
        EXPECT_EQ(outdated, c.Outdated);
        // the same as the check that writes every input file
        QFile::copy(stamps, stamps + ".kept");
        QFile::remove(stamps);
        EXPECT_EQ(CheckAll().Statuses, checked.Statuses);
        QFile::remove(stamps);
        QFile::rename(stamps + ".kept", stamps);
    }
}

// The check off the calling thread tells every run's status once, in batches, then ends.
TEST_F(RunStatusesTest, TheCheckOffTheWindowThreadTellsWhatTheCheckAtOnceFinds)
{
    UseModel(QStringLiteral(KAVELO_FAKEMODEL));
    TScopedEnvVariable summary(QStringLiteral("KAVELO_FAKE_SUMMARY"), QStringLiteral("1"));
    Calculate({1, 6});
    Sql("UPDATE RUNS SET ENDDATE=ENDDATE-31 WHERE RUNID=1");
    const QMap<int, QString> expected = TRunStatuses::Effective(kProject, {});
    ASSERT_EQ(expected.value(1), TRunStatuses::OutdatedText());
    for (bool stamped : {true, false}) {
        SCOPED_TRACE(stamped ? "stamped before" : "no stamps");
        if (!stamped) QFile::remove(TStatusCheck::StampsFile(RunDir()));
        TOutdatedCheck check(kProject, {});
        QMap<int, QString> told;
        int twice = 0;
        QObject::connect(&check, &TOutdatedCheck::StatusesKnown, [&](const QHash<int, QString>& aStatuses) {
            for (auto it = aStatuses.cbegin(); it != aStatuses.cend(); ++it) {
                twice += told.contains(it.key()) ? 1 : 0;
                told.insert(it.key(), it.value());
            }
        });
        QEventLoop loop;
        QObject::connect(&check, &TOutdatedCheck::Finished, &loop, &QEventLoop::quit);
        check.Start();
        EXPECT_TRUE(told.isEmpty()) << "told before the events ran";
        loop.exec();
        EXPECT_TRUE(check.Error().isEmpty()) << check.Error().toStdString();
        EXPECT_FALSE(check.Running());
        EXPECT_EQ(told, expected);
        EXPECT_EQ(twice, 0);
    }
}

// A table the writer reads that the stamps do not cover would leave a change of it unseen: every
// statement the input files of the example's runs (every entry route) prepare reads covered tables.
TEST_F(RunStatusesTest, TheStampsCoverEveryTableTheWriterReads)
{
    TDriverWatch watch;
    TDACDatabase& db = DB();
    const QString path = db.DBPath(), clientDir = db.ClientDir(), user = db.UserName();
    const TDACServerDBType type = db.DBType();
    db.Disconnect();
    // a new connection prepares every statement anew
    db.SetConnectionWrapper(
        [&watch](std::unique_ptr<IDACConnection> aInner) { return std::make_unique<TWatchedConnection>(std::move(aInner), watch); });
    db.Connect(type, QString(), path, user, TApplicationSettings::GetSingleton().DatabasePassword(), false, clientDir);
    // what connecting itself reads
    watch.Prepared.clear();
    TCurrentInputs inputs(RunDir());
    for (int id = 1; id <= 6; ++id) inputs.Lines(id, TOutputOption::SelectedPerRun);
    db.SetConnectionWrapper({});

    const QStringList covered = TStatusCheck::InputTables();
    const QRegularExpression read(QStringLiteral("\\b(?:FROM|JOIN)\\s+([A-Z_0-9$]+)"), QRegularExpression::CaseInsensitiveOption);
    QStringList tables;
    for (const QString& sql : watch.Prepared)
        for (auto it = read.globalMatch(sql); it.hasNext();) {
            const QString table = it.next().captured(1).toUpper();
            // the engine's own tables describe columns, they hold no input
            if (!table.contains(QLatin1Char('$')) && !tables.contains(table)) tables << table;
        }
    ASSERT_GE(tables.size(), 10) << tables.join(", ").toStdString();
    for (const QString& table : tables) EXPECT_TRUE(covered.contains(table)) << table.toStdString();
}
