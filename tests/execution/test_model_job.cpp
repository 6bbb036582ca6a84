#include "WriterFixture.h"

#include "FileUtils.h"
#include "TModel.h"

using namespace writertest;

namespace {

class TRecordedProgress : public IRunProgress {
public:
    QString Caption() const override { return FCaption; }
    void SetCaption(const QString& aCaption) override
    {
        FCaption = aCaption;
        FCaptions << aCaption;
    }
    QString FCaption = QStringLiteral("Runs");
    QStringList FCaptions;
};

// The model program beside the program and the weather files under the drive root.
class ModelJobTest : public WriterTest {
public:
    void SetUp() override
    {
        WriterTest::SetUp();
        ASSERT_TRUE(QFile::link(QStringLiteral(KAVELO_MODEL), TModel::ModelProgramPath()));
        DB().ExecuteDirect(ShortRuns(2));
        ASSERT_TRUE(QFile::link(QStringLiteral(KAVELO_MET_ROOT), TApplicationSettings::GetSingleton().DriveRoot() + QStringLiteral("PELKA")));
    }
};

TEST_F(ModelJobTest, ThreeExampleRunsOnTwoCoresLeaveTheirSummaryAndCSVFiles)
{
    const QList<int> runs{1, 2, 4};
    WriteEntryFiles();  // run 4 drains
    TModelList list(true, 3);
    list.SetCoresToUseCount(2);
    for (int run : runs) {
        auto model = std::make_unique<TModel>(run);
        model->SetRunWindowMode(TWindowMode::wmHIDE);
        model->PrepareInput();
        EXPECT_EQ(model->KaveloDir(), RunDir() + QLatin1Char('/'));
        list.Add(model.release());
    }
    TRecordedProgress progress;
    ASSERT_TRUE(list.Run(&progress));
    ASSERT_GE(progress.FCaptions.size(), 2);
    EXPECT_THAT(progress.FCaptions[progress.FCaptions.size() - 2].toStdString(),
                ::testing::StartsWith("Runs --> Simulating: 3 finished, 0 busy, 0 to do."));
    EXPECT_EQ(progress.FCaption, QStringLiteral("Runs"));  // given back at the end
    for (int run : runs) {
        const QString base = RunDir() + QLatin1Char('/') + QString::number(run);
        EXPECT_FALSE(QFileInfo::exists(base + QStringLiteral(".err"))) << ReadText(base + QStringLiteral(".err")).toStdString();
        EXPECT_TRUE(QFileInfo::exists(base + QStringLiteral(".sum"))) << run;
        for (const char* csv : {"_ConcentrationsTgt_p.csv", "_MassBalanceWaterLayer_p.csv", "_MassBalanceSediment_p.csv", "_Distribution_p.csv",
                                "_Hydrology.csv"})
            EXPECT_GT(QFileInfo(base + QString::fromLatin1(csv)).size(), 0) << run << csv;
    }
}

// A segment count that fills its field is written whole with a blank after it, so the model
// reads the value the database holds instead of one number glued to the next column.
TEST_F(ModelJobTest, AWholeNumberThatFillsItsFieldReachesTheModelWhole)
{
    DB().ExecuteDirect("UPDATE WATERLAYER SET NUMBEROFSEGMENTS=1234567890 WHERE WATERLAYERID="
                       "(SELECT WATERLAYERID FROM LOCATIONS WHERE LOCATIONID=(SELECT LOCATIONID FROM RUNS WHERE RUNID=1))");
    TModel model(1);
    model.SetRunWindowMode(TWindowMode::wmHIDE);
    model.PrepareInput();
    model.Run();
    EXPECT_THAT(ReadText(RunDir() + QStringLiteral("/1.err")).toStdString(),
                ::testing::HasSubstr("keyword \"NumSeg\": value 1234567890 is not a whole number in [1|1000]"));
}

TEST_F(ModelJobTest, RunBeforePrepareIsRefusedAndOldResultsGoOnlyAsTheModelStarts)
{
    TModel model(6);
    EXPECT_FALSE(model.Prepared());
    try {
        model.Run();
        ADD_FAILURE() << "ran without input";
    } catch (const EAssertionFailed& e) {
        EXPECT_THAT(e.Message().toStdString(), ::testing::HasSubstr("TModel.Run : Input of run 6 not prepared"));
    }
    // the part before the first "." or "_" is the run id, and a name without "." is no run file
    const QStringList mine{"6.err", "6_x.csv", "6.x_y", "6_a_b.c", "6.sum"};
    const QStringList others{"60.txw", "6", "6x.txt", "16.err", "x6.err", "6_x", "06.txw"};
    ASSERT_TRUE(QDir().mkpath(RunDir()));
    for (const QString& name : mine + others) WriteText(RunDir() + QLatin1Char('/') + name, "old");
    WriteText(RunDir() + QStringLiteral("/6.sha256"), "the record of the old results\r\n");
    // folders stay, also behind a link; a link to a file goes, its target stays
    ASSERT_TRUE(QDir().mkpath(RunDir() + QStringLiteral("/6.results")));
    ASSERT_TRUE(QFile::link(RunDir() + QStringLiteral("/6.results"), RunDir() + QStringLiteral("/6.folderlink")));
    ASSERT_TRUE(QFile::link(RunDir() + QStringLiteral("/60.txw"), RunDir() + QStringLiteral("/6.filelink")));
    // preparing writes the input and keeps the old results with their record: a calculation
    // cancelled before this run's model starts loses nothing
    model.PrepareInput();
    EXPECT_TRUE(model.Prepared());
    EXPECT_TRUE(QFileInfo::exists(RunDir() + QStringLiteral("/6.txw")));
    for (const QString& name : mine) EXPECT_EQ(ReadText(RunDir() + QLatin1Char('/') + name), "old") << name.toStdString();
    EXPECT_EQ(ReadText(RunDir() + QStringLiteral("/6.sha256")), "the record of the old results\r\n");
    // as the model starts, the old outputs go and the record is the new input's
    model.StartOutputs();
    for (const QString& name : mine) EXPECT_FALSE(QFileInfo::exists(RunDir() + QLatin1Char('/') + name)) << name.toStdString();
    for (const QString& name : others) EXPECT_EQ(ReadText(RunDir() + QLatin1Char('/') + name), "old") << name.toStdString();
    EXPECT_TRUE(ReadText(RunDir() + QStringLiteral("/6.sha256")).startsWith(Sha256OfFile(RunDir() + QStringLiteral("/6.txw")).toLatin1()));
    EXPECT_TRUE(QFileInfo(RunDir() + QStringLiteral("/6.results")).isDir());
    EXPECT_TRUE(QFileInfo(RunDir() + QStringLiteral("/6.folderlink")).isSymLink());
    EXPECT_FALSE(QFileInfo(RunDir() + QStringLiteral("/6.filelink")).isSymLink());
}

TEST_F(ModelJobTest, TerminateBeforeTheStartKeepsTheModelFromRunning)
{
    TModel model(3);
    model.PrepareInput();
    model.RunTerminate();
    model.Run();
    EXPECT_FALSE(QFileInfo::exists(RunDir() + QStringLiteral("/3.sum")));
    EXPECT_FALSE(QFileInfo::exists(RunDir() + QStringLiteral("/3.log")));
}

}  // namespace
