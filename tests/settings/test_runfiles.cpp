/*
 * Checks how TRunFiles builds a run's folder and file names from its project's PATH, and which
 * files its delete and size helpers touch. Before each test the fixture installs a map-backed
 * project source and restores the replaced one afterwards, so the path functions resolve runs 7, 8
 * and 9 against a temporary folder. Run 7's PATH has no trailing delimiter, run 8's has one and
 * run 9's is empty. Together they cover joining the path once and refusing a run that has no
 * folder.
 */
#include "AppTestSupport.h"
#include "TRunFiles.h"

#include <QHash>

namespace {
// Runs and the PATH of their projects, as the tables would answer.
class TMapSource : public IRunProjectSource {
public:
    // Works like a table lookup: an unknown run returns false and leaves aProjectPath as it was,
    // while a known run copies the stored PATH, which may be empty.
    bool FindProjectPath(qint64 aRunID, QString& aProjectPath) const override
    {
        if (!Paths.contains(aRunID)) return false;
        aProjectPath = Paths.value(aRunID);
        return true;
    }
    QHash<qint64, QString> Paths;
};
}  // namespace

class RunFilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Runs 7 and 8 differ only in the trailing delimiter, so the RunDir expectations show it
        // is added once and not doubled; run 9 is found but its PATH is empty.
        FSource.Paths = {{7, FDir.filePath("Example")}, {8, FDir.filePath("Other") + "/"}, {9, ""}};
        // SetProjectSource hands back the source it replaces, and TearDown puts that one back so
        // later tests see the global state unchanged.
        FPrevious = TRunFiles::SetProjectSource(&FSource);
    }
    void TearDown() override { TRunFiles::SetProjectSource(FPrevious); }

    TMapSource FSource;
    const IRunProjectSource* FPrevious = nullptr;
    QTemporaryDir FDir;
};

TEST_F(RunFilesTest, EveryFileOfARunLiesInItsRunFolder)
{
    const QString run7 = FDir.filePath("Example") + "/KAVELO/";
    EXPECT_EQ(TRunFiles::ProjectDir(7), FDir.filePath("Example") + "/");
    EXPECT_EQ(TRunFiles::RunDir(7), run7) << "a PATH without delimiter gets one before KAVELO";
    EXPECT_EQ(TRunFiles::RunDir(8), FDir.filePath("Other") + "/KAVELO/");
    const std::pair<QString, QString> files[] = {
        {TRunFiles::InputFile(7), "7.txw"},   {TRunFiles::OutputFile(7), "7.out"}, {TRunFiles::ErrorFile(7), "7.err"},
        {TRunFiles::WarningFile(7), "7.wrn"}, {TRunFiles::LogFile(7), "7.log"},    {TRunFiles::SummaryFile(7), "7.sum"},
    };
    // Each file is the run id plus an extension inside the run folder, so run 7's input is the run
    // folder followed by 7.txw.
    for (const auto& [path, name] : files) EXPECT_EQ(path, run7 + name);
}

TEST_F(RunFilesTest, LateralEntryFoldersFollowTheCrop)
{
    const QString project = FDir.filePath("Example") + "/";
    // Drainage folders use the crop name as given. Runoff folders add a suffix for some crops
    // only: winter_cereals with 1 gets none, while Vegetables_Leafy with 1 gets _1, so the crop
    // decides and not the number.
    EXPECT_EQ(TRunFiles::DrainageDir(7, "winter_cereals"), project + "MACRO/winter_cereals/");
    EXPECT_EQ(TRunFiles::RunoffDir(7, "winter_cereals", "1"), project + "PRZM/winter_cereals/");
    EXPECT_EQ(TRunFiles::RunoffDir(7, "vegetables_root", "2"), project + "PRZM/vegetables_root_2/");
    EXPECT_EQ(TRunFiles::RunoffDir(7, "Vegetables_Leafy", "1"), project + "PRZM/Vegetables_Leafy_1/");
}

TEST_F(RunFilesTest, AnUnknownRunOrAnEmptyProjectPathIsRefused)
{
    // An unknown run raises EAssertionFailed from the ProjectDir lookup, so RunDir fails before it
    // builds any path.
    try {
        TRunFiles::RunDir(42);
        ADD_FAILURE() << "unknown run accepted";
    } catch (const EAssertionFailed& e) {
        EXPECT_EQ(e.Message(), "ProjectDir; Runs has no items");
    }
    // A run that is found but has an empty PATH fails with a separate message naming the run.
    EXPECT_EQ(ErrorOf([] { TRunFiles::InputFile(9); }), "The project of run 9 has no folder (its PATH is empty)");
}

TEST_F(RunFilesTest, DeletingARunsFilesKeepsOtherRunsAndOtherNames)
{
    const QString dir = TRunFiles::RunDir(7);
    // the comma-separated outputs and a lock a killed model left are the run's too
    const QStringList gone{"7.txw", "7.out", "7.sum", "7.tar.gz", "7_ConcentrationsTgt_p.csv", "7_Hydrology.csv", "7.lck"};
    // Matching is by whole run id: names starting with 7. or 7_ belong to run 7, while 70, 17, a
    // bare 7, 7x and 70_ do not.
    const QStringList kept{"70.txw", "17.txw", "7", "7x.txt", "7_notes", "70_Hydrology.csv"};
    for (const QString& name : gone + kept) WriteText(dir + name, "x");
    // A folder with a run-like name must survive, so deletion touches files only.
    QDir().mkpath(dir + "7.d");
    TRunFiles::DeleteRunFiles(7);
    for (const QString& name : gone) EXPECT_FALSE(QFile::exists(dir + name)) << name.toStdString();
    for (const QString& name : kept) EXPECT_TRUE(QFile::exists(dir + name)) << name.toStdString();
    EXPECT_TRUE(QFileInfo(dir + "7.d").isDir());
    // Run 8's folder was never made, so the call has to cope with a missing folder and not throw.
    TRunFiles::DeleteRunFiles(8);  // a run folder that does not exist yet
}

TEST_F(RunFilesTest, AStoppedRunLosesEveryOutputButKeepsItsInputFile)
{
    const QString dir = TRunFiles::RunDir(7);
    const QStringList outputs{"7.log", "7.lck", "7_ConcentrationsTgt_p.csv", "7_MassBalWaterLayer_m1.csv"};
    for (const QString& name : outputs + QStringList{"7.txw", "7.sha256", "70.log"}) WriteText(dir + name, "12345");
    // Only run 7's files count here: the four outputs plus 7.txw and 7.sha256 make six files of
    // five bytes each, which gives 30; 70.log is left out.
    EXPECT_EQ(TRunFiles::RunFilesSizeIn(dir, 7), 6 * 5);
    // The outputs go, while the input 7.txw and 7.sha256 stay, which leaves two files and 10
    // bytes.
    TRunFiles::DeleteRunOutputsIn(dir, 7);
    QStringList left = QDir(dir).entryList(QDir::Files);
    left.sort();
    EXPECT_EQ(left, (QStringList{"7.sha256", "7.txw", "70.log"}));
    EXPECT_EQ(TRunFiles::RunFilesSizeIn(dir, 7), 2 * 5);
}
