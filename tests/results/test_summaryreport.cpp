#include "WriterFixture.h"

#include "CalculationRun.h"
#include "ErrorOf.h"
#include "SpecialEnvUtils.h"
#include "TCalculation.h"
#include "TFileReader.h"
#include "TModel.h"
#include "TRunReport.h"
#include "TSummaryMaxima.h"

#include <cmath>

using namespace writertest;

namespace {

// Runs of the example project calculated by the stand-in model, once for all tests.
class CalculatedRunReportTest : public WriterTest {
public:
    void SetUp() override
    {
        WriterTest::SetUp();
        ASSERT_TRUE(QFile::link(QStringLiteral(KAVELO_MODEL), TModel::ModelProgramPath()));
        // three years after the warming-up one: the exposure table has years to choose from
        DB().ExecuteDirect(ShortRuns(4));
        ASSERT_TRUE(QFile::link(QStringLiteral(KAVELO_MET_ROOT), TApplicationSettings::GetSingleton().DriveRoot() + QStringLiteral("PELKA")));
        FTemp = std::make_unique<TScopedEnvVariable>(QStringLiteral("TMP"), FDir.filePath(QStringLiteral("tmp")));
        ASSERT_TRUE(QDir().mkpath(FDir.filePath(QStringLiteral("tmp"))));
    }
    void Calculate(const QList<int>& aRuns, const char* aEnd = "Finished")
    {
        TCalculation calculation(3);
        FDialogs.Expect("information", aEnd);
        TCalculationOptions options;
        options.Cores = 2;
        CalculateToEnd(calculation, aRuns, options);
    }
    // Run 1 calculated, for tests that change nothing before: the first test to ask runs the
    // model, the others start from a copy of what it left.
    void CalculateRunOne()
    {
        if (FRunOne.Dir) {
            RestoreCalculation(FRunOne);
            return;
        }
        Calculate({1});
        KeepCalculation(FRunOne);
    }
    static void TearDownTestSuite() { FRunOne.Dir.reset(); }
    QString RunFile(int aRunID, const char* aExtension) const
    {
        return RunDir() + QStringLiteral("/%1.%2").arg(aRunID).arg(QString::fromLatin1(aExtension));
    }
    // The page without the moment it was made.
    static QStringList Stable(QStringList aPage)
    {
        aPage.removeIf([](const QString& aLine) { return aLine.contains(QStringLiteral("Report generated on")); });
        return aPage;
    }
    static QString Joined(const QStringList& aPage) { return aPage.join(QLatin1Char('\n')); }

    std::unique_ptr<TScopedEnvVariable> FTemp;
    static TKeptCalculation FRunOne;
};

WriterTest::TKeptCalculation CalculatedRunReportTest::FRunOne;

// The largest value of a column of a concentration file and the date of its first occurrence,
// read here without the program's readers; with aYear only the rows of that year.
std::pair<double, QString> ColumnMaximum(const QString& aFile, int aColumn, int aYear = 0)
{
    QFile f(aFile);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << aFile.toStdString();
    double best = -1;
    QString date;
    for (const QByteArray& line : f.readAll().split('\n')) {
        const QList<QByteArray> cells = line.trimmed().split(',');
        if (cells.size() <= aColumn || line.startsWith('*') || line.startsWith("TIME")) continue;
        if (aYear > 0 && !cells[1].endsWith(QByteArray::number(aYear))) continue;
        const double v = cells[aColumn].toDouble();
        if (v > best) best = v, date = QString::fromLatin1(cells[1]);
    }
    return {best, date};
}

}  // namespace

TEST_F(CalculatedRunReportTest, HeadlineMaximaAreTheMaximaOfTheConcentrationFiles)
{
    ASSERT_NO_FATAL_FAILURE(CalculateRunOne());
    const TSummaryReportRun run = TRunReport::RunOf(1);
    EXPECT_EQ(run.Status, "Available");
    EXPECT_EQ(run.Project, "Example");
    const QVector<TSubstanceHeadline> headlines = TSummaryReport::Headlines(run);
    ASSERT_GE(headlines.size(), 2);
    const QStringList kinds{"p", "m1", "m2", "m3", "m4", "m5"};
    for (const TSubstanceHeadline& h : headlines) {
        SCOPED_TRACE(h.Name.toStdString());
        const QString file = RunDir() + QStringLiteral("/1_ConcentrationsTgt_%1.csv").arg(kinds[h.SubstanceNo]);
        const auto [water, waterDate] = ColumnMaximum(file, 2);
        const auto [sediment, sedimentDate] = ColumnMaximum(file, 4);
        EXPECT_DOUBLE_EQ(h.MaxWater, water);
        EXPECT_DOUBLE_EQ(h.MaxSediment, sediment);
        EXPECT_EQ(QLocale::c().toString(DateTimeToQDateTime(h.MaxWaterDate).date(), "dd-MMM-yyyy"), waterDate);
        EXPECT_GT(h.YearWater, 1900);
        EXPECT_GT(h.YearSediment, 1900);
        // the worst year's annual maximum counts every time step, the file only the printed ones
        // (the file's overall maximum may lie in a warming-up year)
        EXPECT_GE(h.YearWaterValue, ColumnMaximum(file, 2, h.YearWater).first * (1 - 1e-6));
    }
    EXPECT_EQ(headlines[0].Name, "Parent-A");
    const QString page = Joined(TSummaryReport::Page(run, TRunReport::Context()));
    EXPECT_TRUE(page.startsWith("<!DOCTYPE html>"));
    EXPECT_TRUE(page.contains("<meta charset=\"utf-8\">"));
    // one headline: the model's global maxima with their dates, never the printed rows' (which
    // take in the warming-up years)
    const QVector<TSubstanceMaxima> global = TSummaryMaxima::Read(RunFile(1, "sum"));
    ASSERT_FALSE(global.isEmpty());
    const QString parentRow = QStringLiteral("<tr><td>Parent-A</td><td>water (µg/L)</td><td class=\"num\">%1</td><td>%2</td>")
                                  .arg(QLocale::c().toString(global[0].Water.Max, 'g', 4),
                                       QLocale::c().toString(global[0].Water.MaxDate, QStringLiteral("dd-MMM-yyyy HH:mm")));
    EXPECT_TRUE(page.contains(parentRow)) << parentRow.toStdString() << "\n" << page.toStdString();
    EXPECT_FALSE(page.contains(QStringLiteral("the largest printed value")));
    EXPECT_TRUE(page.contains("<span class=\"status-Available\">Available</span>"));
    EXPECT_TRUE(page.contains("<tr class=\"selected\">"));  // the percentile year in the exposure table
    // the model's maxima and time-weighted averages: a table under the headline and their own section
    const QVector<TSubstanceMaxima> maxima = TSummaryMaxima::Read(RunFile(1, "sum"));
    ASSERT_EQ(maxima.size(), headlines.size());
    const qsizetype table = page.indexOf(QStringLiteral("<table class=\"twa\">"));
    ASSERT_GT(table, 0);
    EXPECT_LT(table, page.indexOf(QStringLiteral("<h2>Provenance</h2>")));
    EXPECT_TRUE(page.contains(QStringLiteral("<th class=\"num\">TWA 100 d</th>")));
    // two tables of five windows: an A4 page holds every column
    EXPECT_EQ(page.count(QStringLiteral("<table class=\"twa\">")), 2);
    EXPECT_LT(page.indexOf(QStringLiteral("TWA 14 d")), page.indexOf(QStringLiteral("TWA 21 d")));
    EXPECT_TRUE(page.contains(QStringLiteral("<td class=\"num\">%1</td>").arg(QLocale::c().toString(maxima[0].Water.Twa[3], 'g', 4))));
    EXPECT_TRUE(page.contains(QStringLiteral("<h2>Maxima and time-weighted averages</h2>")));
    EXPECT_TRUE(page.contains("@page{size:A4"));
    EXPECT_FALSE(page.contains("PageBreak"));  // nothing that could print a blank last page
}

TEST_F(CalculatedRunReportTest, ARunThatWarnedQuotesItsWarningsAndLinksTheFile)
{
    // the run-off pond with an entry file of dry hours and an upstream catchment said to be
    // treated: the model warns that a pond has none
    DB().ExecuteDirect(QStringLiteral("UPDATE RUNS SET RATIOUPSTREAMBOUND=0.5 WHERE RUNID=5"));
    const QString entries = FDir.filePath(QStringLiteral("Projects/Example/PRZM/maize/R1_maize.p2t"));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(entries).absolutePath()));
    QByteArray dry = "KAVELO lateral entries 1\r\nRoute RunOff\r\nTime Water(mm/h) Soil(kg/m2/h)\r\n";
    for (int year = 1975; year <= 1994; ++year) dry += QStringLiteral("20-May-%1-15h00 0 0\r\n").arg(year).toLatin1();
    WriteText(entries, dry);
    Calculate({5}, "1 run: 1 Warning (run 5)");
    const TSummaryReportRun run = TRunReport::RunOf(5);
    EXPECT_EQ(run.Status, "Warning");
    const QString page = Joined(TSummaryReport::Page(run, TRunReport::Context()));
    const QStringList warnings = TFileReader::ReadFileAsArray(RunFile(5, "wrn"), true);
    ASSERT_FALSE(warnings.isEmpty());
    EXPECT_TRUE(page.contains("<blockquote>" + warnings.first().toHtmlEscaped())) << page.toStdString();
    EXPECT_TRUE(page.contains("<a href=\"5.wrn.htm\">warning file</a>"));
    EXPECT_TRUE(QFileInfo::exists(FDir.filePath("tmp/5.wrn.htm")));
}

TEST_F(CalculatedRunReportTest, AnLFOnlySummaryGivesTheSameReportAsItsCRLFTwin)
{
    ASSERT_NO_FATAL_FAILURE(CalculateRunOne());
    const TSummaryReportRun run = TRunReport::RunOf(1);
    const QStringList withCRLF = Stable(TSummaryReport::Page(run, TRunReport::Context()));
    QByteArray summary = ReadText(RunFile(1, "sum"));
    ASSERT_TRUE(summary.contains("\r\n"));
    WriteText(RunFile(1, "sum"), summary.replace("\r\n", "\n"));
    EXPECT_EQ(Stable(TSummaryReport::Page(run, TRunReport::Context())), withCRLF);
}

TEST_F(CalculatedRunReportTest, TheChecksumFollowsTheInputFileAndTellsWhenResultsAreOutOfDate)
{
    ASSERT_NO_FATAL_FAILURE(CalculateRunOne());
    const TSummaryReportRun run = TRunReport::RunOf(1);
    const TReportProvenance before = TSummaryReport::Provenance(run);
    EXPECT_EQ(before.InputSha256.size(), 64);
    EXPECT_EQ(before.RecordedSha256, before.InputSha256);
    EXPECT_TRUE(before.ModelLine.startsWith("KAVELO model kavelo_focus_3: run 1")) << before.ModelLine.toStdString();
    EXPECT_FALSE(before.CalculatedOn.isEmpty());
    EXPECT_FALSE(Joined(TSummaryReport::Page(run, TRunReport::Context())).contains("out of date"));

    QByteArray input = ReadText(RunFile(1, "txw"));
    WriteText(RunFile(1, "txw"), input.append("* edited by hand\r\n"));
    const TReportProvenance after = TSummaryReport::Provenance(run);
    EXPECT_NE(after.InputSha256, before.InputSha256);
    EXPECT_TRUE(after.InputChanged());
    EXPECT_TRUE(Joined(TSummaryReport::Page(run, TRunReport::Context())).contains("these results are out of date"));
}

TEST_F(CalculatedRunReportTest, ASummaryWithoutSectionsSaysSoAndAMissingOneIsNamed)
{
    ASSERT_TRUE(QDir().mkpath(RunDir()));
    TSummaryReportRun run = TRunReport::RunOf(2);
    EXPECT_TRUE(Joined(TSummaryReport::Page(run, TRunReport::Context())).contains("Summary file &quot;"));
    WriteText(RunFile(2, "sum"), "* KAVELO model stopped\r\n");
    const QString page = Joined(TSummaryReport::Page(run, TRunReport::Context()));
    EXPECT_TRUE(page.contains("holds no report sections")) << page.toStdString();
    // the page is written where the report pages go, named after the run
    const QString path = TRunReport::Write(2);
    EXPECT_EQ(path, FDir.filePath("tmp/2_D4 pond drift only.htm"));
    EXPECT_TRUE(QFileInfo::exists(path));
}
