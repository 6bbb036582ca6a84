/*
 * Checks that TRunComparison overlays one quantity of several model runs as series equal to what
 * each run's own graph reads from its files. It also checks that runs it cannot draw are listed
 * with a reason, that its CSV lines up runs of different periods and steps on one date column, and
 * that TfrmCompareGraphs draws and exports that same overlay. The three model runs are calculated
 * once for the suite. Each test then copies their files through Run into folders of its own
 * temporary directory and hands the resulting TCompareRun list to the comparison.
 */
#include "CalculatedRun.h"
#include "QtPrinters.h"
#include "ScriptedDialogs.h"
#include "TGraphSeries.h"
#include "TRunComparison.h"
#include "TfrmCompareGraphs.h"
#include "TfrmGraph01.h"

#include <QComboBox>
#include <QListWidget>
#include <QMap>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

namespace {

// Runs of the stand-in model calculated once for every test: the ditch (daily output,
// 1980 to 1982), the drainage ditch, and the ditch with hourly output of 1980 only.
class RunComparison : public ::testing::Test {
protected:
    // Each run is calculated once and shared by every test through the static pointers; the tests
    // only read its folder, copying files out of it, so one test cannot change another's input.
    static void SetUpTestSuite()
    {
        FDitch = new TCalculatedRun(QStringLiteral("ditch"));
        FDrainage = new TCalculatedRun(QStringLiteral("drainage"));
        // Each pair swaps one input line for another: the end time moves back two years and the
        // print step goes from day to hour, which gives the hourly run of 1980 only.
        FHourly = new TCalculatedRun(QStringLiteral("ditch"), {{"31-Dec-1982 TimEnd", "31-Dec-1980 TimEnd"},
                                                               {"Day         OptDelTimPrn", "Hour        OptDelTimPrn"}});
    }
    // Clearing the pointers after deleting leaves no dangling run for anything else that runs
    // later in the same process.
    static void TearDownTestSuite()
    {
        for (TCalculatedRun** run : {&FDitch, &FDrainage, &FHourly}) {
            delete *run;
            *run = nullptr;
        }
    }

    // Run aID of the comparison: the files of aRun as the model writes them for that run id, in a folder of their own.
    // aWithout: the files of one substance left out ("_m2").
    TCompareRun Run(int aID, const QString& aCaption, const TCalculatedRun& aRun, const QString& aStatus = QStringLiteral("Available"),
                    int aLastYear = 1982, const QString& aWithout = QString())
    {
        // FCopy is a new temporary directory for each test, and each run id gets its own subfolder
        // in it, so runs of different ids never share files.
        const QString dir = FCopy.filePath(QString::number(aID));
        EXPECT_TRUE(QDir().mkpath(dir));
        // Only files named for run id 1 ("1_*" or "1.*") are copied. Their first character is
        // replaced by aID, so with aID 3 a file "1_x.csv" becomes "3_x.csv" and the comparison
        // finds it under the id it is given.
        for (const QString& name : QDir(aRun.Dir()).entryList({QStringLiteral("1_*"), QStringLiteral("1.*")}, QDir::Files)) {
            // A name holding aWithout followed by a dot, e.g. "_m2.", is a file of the left-out
            // substance. Skipping it makes the run lack that substance while its other files stay.
            if (!aWithout.isEmpty() && name.contains(aWithout + QLatin1Char('.'))) continue;
            // mid(1) drops exactly one character, which matches the source id because that id is
            // the single digit 1.
            EXPECT_TRUE(QFile::copy(aRun.File(name), dir + QLatin1Char('/') + QString::number(aID) + name.mid(1)));
        }
        TCompareRun run;
        run.RunID = aID;
        run.Caption = aCaption;
        run.Status = aStatus;
        run.RunDir = dir;
        run.SecondLayer = true;
        // Every run starts in 1980 and only the last year varies; the test of left-out runs relies
        // on this for its period reason.
        run.FirstYear = 1980;
        run.LastYear = aLastYear;
        return run;
    }

    static TCalculatedRun* FDitch;
    static TCalculatedRun* FDrainage;
    static TCalculatedRun* FHourly;
    // Removed with the fixture, so each test's copies disappear after it.
    QTemporaryDir FCopy;
};

TCalculatedRun* RunComparison::FDitch = nullptr;
TCalculatedRun* RunComparison::FDrainage = nullptr;
TCalculatedRun* RunComparison::FHourly = nullptr;

// The fields of a CSV line; quoted fields hold no commas here.
QStringList Fields(const QByteArray& aLine)
{
    // A plain comma split. A quoted field holding a comma would fall apart, so callers pass only
    // data lines: their date and number fields hold no commas.
    return QString::fromUtf8(aLine).split(QLatin1Char(','));
}

}  // namespace

TEST_F(RunComparison, TheOverlaysSeriesEqualEachRunsOwnGraphData)
{
    // the quantity, and how the run's own graph gets the same values from a reader of its files
    using TOwn = std::function<TSeriesValues(TRead_KAVELOCSVFiles&, const QString&, int, const TYearFilter&)>;
    // Each factory gives the reference for one quantity: it reads the run's files for id "1" with
    // a fresh reader and passes them to FillSeries with the same year filter, the way the run's
    // own graph fills it.
    const auto concentration = [](const char* aVariable) -> TOwn {
        return [aVariable](TRead_KAVELOCSVFiles& r, const QString& aDir, int aSubstance, const TYearFilter& aFilter) {
            r.EnsureReadFilesConcentrationsTgt(aDir, QStringLiteral("1"), aSubstance, true);
            return FillSeries(r.GetConcentrationsTgt(), aSubstance, aFilter, QString::fromLatin1(aVariable));
        };
    };
    const auto hydrology = [](const char* aVariable) -> TOwn {
        // The water body's hydrology has no substance, so the substance argument is ignored.
        return [aVariable](TRead_KAVELOCSVFiles& r, const QString& aDir, int, const TYearFilter& aFilter) {
            r.EnsureReadFilesHydrology(aDir, QStringLiteral("1"));
            return FillSeries(r.GetHydrology(), aFilter, QString::fromLatin1(aVariable));
        };
    };
    const auto lateral = [](const char* aVariable, bool aOfParent) -> TOwn {
        return [aVariable, aOfParent](TRead_KAVELOCSVFiles& r, const QString& aDir, int aSubstance, const TYearFilter& aFilter) {
            // With aOfParent the flux is read for substance 0 whatever substance is asked for; the
            // water flow case uses this, while the mass flux takes the asked substance.
            const int substance = aOfParent ? 0 : aSubstance;
            r.EnsureReadFilesLateralFluxes(aDir, QStringLiteral("1"), substance);
            return FillSeries(r.GetLateralFluxes(), substance, aFilter, QString::fromLatin1(aVariable));
        };
    };
    // Pairs each compared quantity with the reader call and column its own graph uses, so one loop
    // covers all six.
    const struct {
        TCompareQuantity Quantity;
        TOwn Own;
    } cases[] = {
        {TCompareQuantity::ConcentrationWater, concentration("Con_diss")}, {TCompareQuantity::ContentSediment, concentration("Cnt_sed1")},
        {TCompareQuantity::WaterDepth, hydrology("Water_depth")},          {TCompareQuantity::Discharge, hydrology("Discharge")},
        {TCompareQuantity::LateralWaterFlow, lateral("Drain_flow", true)}, {TCompareQuantity::MassFlux, lateral("Drain_flux", false)},
    };
    // Before any overlay is drawn, the comparison must report the three substance codes and the
    // three years of the runs.
    TRunComparison comparison({Run(1, "ditch", *FDitch), Run(2, "drainage", *FDrainage)});
    EXPECT_EQ(comparison.SubstanceCodes(), QStringList({"PAR", "MET1", "MET2"}));
    EXPECT_EQ(comparison.Years(), QList<int>({1980, 1981, 1982}));
    for (const auto& c : cases) {
        // Year 0 stands for all years; 1981 checks a single year through the same filter the own
        // graph uses.
        for (int year : {0, 1981}) {
            const QString name = CompareQuantityInfo(c.Quantity).Name;
            SCOPED_TRACE(name.toStdString() + " " + std::to_string(year));
            // MET1 is the first metabolite, substance 1 of both runs
            const TOverlay overlay = comparison.Overlay(c.Quantity, QStringLiteral("MET1"), year);
            // The first left-out reason is printed, so a failing case shows why a run was dropped.
            EXPECT_TRUE(overlay.LeftOut.isEmpty()) << (overlay.LeftOut.isEmpty() ? "" : overlay.LeftOut.first().Reason.toStdString());
            ASSERT_EQ(overlay.Series.size(), 2);
            const TYearFilter filter = year ? TYearFilter::Year(year) : TYearFilter::AllYears();
            for (int i = 0; i < 2; ++i) {
                // The reference reads the suite's original folders under id 1, not the renamed
                // copies, so equal values also show that copying and renaming kept every value.
                const QString dir = i == 0 ? FDitch->Dir() : FDrainage->Dir();  // the model's own files of run 1
                TRead_KAVELOCSVFiles reader;
                // Substance index 1 is MET1, the code passed to Overlay above.
                const TSeriesValues own = c.Own(reader, dir, 1, filter);
                ASSERT_FALSE(own.Dates.isEmpty());
                EXPECT_EQ(overlay.Series.at(i).RunID, i + 1);
                EXPECT_EQ(overlay.Series.at(i).Name, i == 0 ? "Run 1 ditch" : "Run 2 drainage");
                // Dates and values are compared exactly, with no tolerance, so the overlay must
                // take the very points FillSeries gives, not resampled or converted ones.
                EXPECT_EQ(overlay.Series.at(i).Dates, own.Dates);
                EXPECT_EQ(overlay.Series.at(i).Values, own.Values);
            }
        }
    }
    // the two runs are different water bodies: their discharges differ
    const TOverlay discharge = comparison.Overlay(TCompareQuantity::Discharge, QString(), 0);
    // If both series had read the same run's files, every equality above would still pass;
    // differing discharges rule that out.
    EXPECT_NE(discharge.Series.at(0).Values, discharge.Series.at(1).Values);
    EXPECT_EQ(discharge.Title, "Discharge (year=all years)");
    EXPECT_EQ(comparison.Overlay(TCompareQuantity::ConcentrationWater, "PAR", 1981).Title, "Concentration in water of PAR (year=1981)");
}

TEST_F(RunComparison, RunsThatCannotBeDrawnRightAreListedWithTheirReasonNotDrawn)
{
    // All but run 6 are copies of the ditch, each set to be left out in one way. Run 2 lacks the
    // MET2 files, runs 3 to 5 have a status other than "Available", and run 6 ends in 1980.
    TRunComparison comparison({
        Run(1, "ditch", *FDitch),
        Run(2, "no MET2", *FDitch, QStringLiteral("Available"), 1982, QStringLiteral("_m2")),
        Run(3, "outdated", *FDitch, QStringLiteral("Outdated")),
        Run(4, "failed", *FDitch, QStringLiteral("Error")),
        Run(5, "new", *FDitch, QString()),
        Run(6, "hourly 1980", *FHourly, QStringLiteral("Available"), 1980),
    });
    // Drawn lists run ids in series order, and Reasons maps each left-out id to its full text. A
    // run that is drawn and also left out, or neither, fails the check.
    const struct {
        const char* Name;
        TCompareQuantity Quantity;
        const char* Substance;
        int Year;
        QList<int> Drawn;
        QMap<int, QString> Reasons;
    } cases[] = {
        {"a metabolite one run lacks",
         TCompareQuantity::ConcentrationWater,
         "MET2",
         0,
         {1, 6},
         {{2, "no substance MET2 in its results (it has PAR, MET1)"},
          {3, "its results came from other inputs than it has now (\"Outdated\"): calculate again"},
          {4, "no results (\"Error\")"},
          {5, "not calculated"}}},
        {"a year outside one run's period",
         TCompareQuantity::WaterDepth,
         "",
         1982,
         {1, 2},
         {{3, "its results came from other inputs than it has now (\"Outdated\"): calculate again"},
          {4, "no results (\"Error\")"},
          {5, "not calculated"},
          {6, "no results in 1982 (its period is 1980 to 1980)"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // Water depth is a quantity of the water body, so an empty substance is passed.
        const TOverlay overlay = comparison.Overlay(c.Quantity, QString::fromLatin1(c.Substance), c.Year);
        QList<int> drawn;
        for (const TOverlaySeries& s : overlay.Series) drawn << s.RunID;
        // Runs 3 to 5 are left out for their status in both cases. Run 2 is drawn for water depth,
        // since only its MET2 files are missing, and run 6 is drawn for MET2, since that case
        // covers all years.
        EXPECT_EQ(drawn, c.Drawn);
        QMap<int, QString> reasons;
        for (const TLeftOutRun& r : overlay.LeftOut) reasons.insert(r.RunID, r.Reason);
        EXPECT_EQ(reasons, c.Reasons);
    }
}

TEST_F(RunComparison, TheCsvAlignsTheDatesOfRunsOfDifferentPeriodsAndSteps)
{
    // The second caption holds a comma, which the CSV header must quote.
    TRunComparison comparison({Run(1, "daily", *FDitch), Run(2, "hourly, 1980", *FHourly, QStringLiteral("Available"), 1980)});
    const TOverlay overlay = comparison.Overlay(TCompareQuantity::ConcentrationWater, QStringLiteral("PAR"), 0);
    ASSERT_EQ(overlay.Series.size(), 2);
    const TOverlaySeries& daily = overlay.Series.at(0);
    const TOverlaySeries& hourly = overlay.Series.at(1);
    // More points than the hours of a 365-day year show that the hourly run keeps its own step
    // instead of being cut to days.
    ASSERT_GT(hourly.Dates.size(), 24 * 365);

    // Csv ends lines with "\r\n". Splitting at '\n' leaves a '\r' on each line and an empty last
    // piece after the final break, which the loop skips.
    const QList<QByteArray> lines = TRunComparison::Csv(overlay).split('\n');
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines.first(), "Date,Run 1 daily,\"Run 2 hourly, 1980\"\r");
    // every line but the header, by its date
    QMap<QString, QStringList> rows;
    // Rows are keyed by their date text, so a date met twice means points of the two runs at the
    // same moment were not merged into one row.
    for (qsizetype i = 1; i < lines.size(); ++i) {
        if (lines.at(i).isEmpty()) continue;
        ASSERT_TRUE(lines.at(i).endsWith('\r'));
        // chopped(1) removes the '\r' before the fields are split.
        const QStringList fields = Fields(lines.at(i).chopped(1));
        // Every row has all three fields even where a run has no point, so a missing value is an
        // empty field, not a shorter row.
        ASSERT_EQ(fields.size(), 3) << lines.at(i).toStdString();
        EXPECT_FALSE(rows.contains(fields.first())) << "a date twice: " << fields.first().toStdString();
        rows.insert(fields.first(), fields.mid(1));
    }
    // rising dates: the map's order is the file's
    QStringList dates;
    // The first 16 characters are the date text, e.g. "1980-06-01 00:00". This format sorts as
    // text the way it sorts in time, so matching the map's sorted keys proves the file's dates
    // rise without repeats.
    for (qsizetype i = 1; i < lines.size(); ++i)
        if (!lines.at(i).isEmpty()) dates << QString::fromUtf8(lines.at(i).left(16));
    EXPECT_EQ(dates, rows.keys());

    // the midnights of 1980 are in both runs, the other hours only in the hourly one, 1981 on only in the daily one
    const auto value = [](const TOverlaySeries& aSeries, TDateTime aDate) {
        for (qsizetype i = 0; i < aSeries.Dates.size(); ++i)
            if (std::abs(aSeries.Dates[i] - aDate) < 1e-6) return aSeries.Values[i];
        ADD_FAILURE() << "no value on " << aDate;
        return 0.0;
    };
    // A midnight both runs have, the noon of that day only in the hourly run, and a day of 1982,
    // after the hourly run ends, only in the daily run.
    const TDateTime midnight = EncodeDate(1980, 6, 1), noon = midnight + 0.5, later = EncodeDate(1982, 3, 1);
    ASSERT_TRUE(rows.contains("1980-06-01 00:00"));
    EXPECT_DOUBLE_EQ(rows["1980-06-01 00:00"].at(0).toDouble(), value(daily, midnight));
    EXPECT_DOUBLE_EQ(rows["1980-06-01 00:00"].at(1).toDouble(), value(hourly, midnight));
    ASSERT_TRUE(rows.contains("1980-06-01 12:00"));
    // Where a run has no point its cell is empty, not zero.
    EXPECT_EQ(rows["1980-06-01 12:00"].at(0), "");
    EXPECT_DOUBLE_EQ(rows["1980-06-01 12:00"].at(1).toDouble(), value(hourly, noon));
    ASSERT_TRUE(rows.contains("1982-03-01 00:00"));
    EXPECT_DOUBLE_EQ(rows["1982-03-01 00:00"].at(0).toDouble(), value(daily, later));
    EXPECT_EQ(rows["1982-03-01 00:00"].at(1), "");

    // every point of each run is in its column, and nothing else
    int dailyFilled = 0, hourlyFilled = 0;
    // Counting the filled cells of each column against its series size shows no point was dropped
    // or doubled while merging the dates.
    for (const QStringList& r : rows) {
        dailyFilled += r.at(0).isEmpty() ? 0 : 1;
        hourlyFilled += r.at(1).isEmpty() ? 0 : 1;
    }
    EXPECT_EQ(dailyFilled, daily.Dates.size());
    EXPECT_EQ(hourlyFilled, hourly.Dates.size());
}

TEST_F(RunComparison, TheWindowDrawsARunPerSeriesListsTheOthersAndExportsTheAlignedCsv)
{
    // scoped routes the window's dialogs to the scripted object for the test's duration.
    TScriptedDialogs dialogs;
    TScopedDialogs scoped(dialogs);
    QTemporaryDir exports;
    // Exports go to their own temporary folder, which also becomes the base of the export file
    // names.
    TfrmCompareGraphs window(nullptr,
                             {Run(1, "ditch", *FDitch), Run(2, "drainage", *FDrainage),
                              Run(3, "no MET2", *FDitch, QStringLiteral("Available"), 1982, QStringLiteral("_m2"))},
                             exports.path());
    window.show();
    ASSERT_NE(window.Graph(), nullptr);
    // The three substance codes, and all years plus 1980 to 1982 in the year box. The default
    // substance is drawn for all three runs, so none is left out.
    EXPECT_EQ(window.cbxSubstance()->count(), 3);
    EXPECT_EQ(window.cbxYear()->itemText(0), "All years");
    EXPECT_EQ(window.cbxYear()->count(), 4);
    EXPECT_EQ(window.Graph()->SeriesCount(), 3);
    EXPECT_EQ(window.lstLeftOut()->count(), 0);

    window.cbxSubstance()->setCurrentText(QStringLiteral("MET2"));
    // The graph is fetched again after the substance change rather than kept from before it.
    TfrmGraph01* graph = window.Graph();
    ASSERT_NE(graph, nullptr);
    EXPECT_EQ(graph->Title(), "Concentration in water of MET2 (year=all years)");
    ASSERT_EQ(graph->SeriesCount(), 2);
    // The second graph series, the drainage run, must hold the overlay's values for it.
    EXPECT_EQ(graph->SeriesValues(1).Values, window.Overlay().Series.at(1).Values);
    ASSERT_EQ(window.lstLeftOut()->count(), 1);
    EXPECT_EQ(window.lstLeftOut()->item(0)->text(), "Run 3 no MET2: no substance MET2 in its results (it has PAR, MET1)");

    // the water body's quantities take no substance
    window.cbxQuantity()->setCurrentIndex(static_cast<int>(AllCompareQuantities().indexOf(TCompareQuantity::WaterDepth)));
    window.cbxYear()->setCurrentText(QStringLiteral("1981"));
    EXPECT_FALSE(window.cbxSubstance()->isEnabled());
    EXPECT_EQ(window.Graph()->SeriesCount(), 3);
    // The export name joins the folder, the quantity's name and the year.
    EXPECT_EQ(window.Graph()->ExportBaseName(), exports.filePath("Compare_WaterDepth_1981"));
    const QString csv = exports.filePath("depth.csv");
    window.Graph()->ExportCsv(csv);
    QFile file(csv);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The graph's CSV export must write the same bytes that TRunComparison::Csv gives for the
    // window's current overlay.
    EXPECT_EQ(file.readAll(), TRunComparison::Csv(window.Overlay()));
}
