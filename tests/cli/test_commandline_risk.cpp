// `risk`: the example's drift, drainage and run-off runs judged against RACs, held against a hand
// computation from the summary files the model wrote; the exit code a script gates on; the
// workbook read back.
#include "CommandLineFixture.h"
#include "ExampleEntryFiles.h"

#include "TSummaryMaxima.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>

#include <algorithm>
#include <cmath>
#include <functional>

#include <gmock/gmock.h>

using namespace commandlinetest;

namespace {

class CommandLineRiskTest : public CommandLineTest {
protected:
    // a RAC of the example project
    void Rac(int aID, const QString& aSubstance, const QString& aGroup, const QString& aKind, int aWindow, double aValue)
    {
        // QString::arg replaces every occurrence of the lowest marker, so .arg(aID) fills both the
        // RACID and the 'test %1' source. The later calls then fill %2 to %7. The unit is µg/kg
        // for the kind "sediment" and µg/L for every other kind.
        Execute(QStringLiteral("INSERT INTO RACS (RACID, PROJECTID, SUBSTANCECODE, ORGANISMGROUP, KIND, WINDOWDAYS, RACVALUE, UNIT, SOURCE) "
                               "VALUES (%1, 3, '%2', '%3', '%4', %5, %6, '%7', 'test %1')")
                    .arg(aID)
                    .arg(aSubstance, aGroup, aKind)
                    .arg(aWindow)
                    .arg(QString::number(aValue, 'g', 17), aKind == QStringLiteral("sediment") ? QStringLiteral("µg/kg") : QStringLiteral("µg/L")));
    }
    // The expected exit code is checked here. Output that is not a JSON object yields an empty
    // object.
    QJsonObject RiskJson(int aExpectedCode)
    {
        const TProgramResult r = RunProgram({"risk", "--project", "Example", "--runs", "1,4,5", "--json"});
        EXPECT_EQ(r.Code, aExpectedCode) << r.Err.toStdString();
        return QJsonDocument::fromJson(r.Out.toUtf8()).object();
    }
};

// The substance's maxima in a run's summary.
const TSubstanceMaxima* Find(const QVector<TSubstanceMaxima>& aSummary, const QString& aName)
{
    // Returns the first substance with that name, or nullptr. The pointer points into aSummary and
    // holds only while that vector lives unchanged.
    for (const TSubstanceMaxima& s : aSummary)
        if (s.Name == aName) return &s;
    return nullptr;
}

}  // namespace

TEST_F(CommandLineRiskTest, EveryCellIsThePecOverTheRacOfTheResultsAndAnOutdatedRunNeverPasses)
{
    UseModel(KAVELO_MODEL);
    ASSERT_NO_FATAL_FAILURE(WriteExampleEntryFiles(FDir.path()));
    // four years used: a temporal percentile has years to choose from
    Execute(QStringLiteral("UPDATE RUNS SET ENDDATE = DATEADD(-1 DAY TO DATEADD(5 YEAR TO STARTDATE)) WHERE RUNID IN (1, 4, 5)"));
    // Runs 1, 4 and 5 are calculated before any RAC exists.
    const TProgramResult calculation = RunProgram({"calculate", "--project", "Example", "--runs", "1,4,5", "--cores", "2"});
    ASSERT_EQ(calculation.Code, 0) << calculation.Err.toStdString();
    QMap<int, QVector<TSubstanceMaxima>> summaries;
    for (const int run : {1, 4, 5}) summaries.insert(run, TSummaryMaxima::Read(RunFile(run, "sum")));
    const auto parent = [&](int aRun) { return Find(summaries.value(aRun), QStringLiteral("Parent-A")); };
    for (const int run : {1, 4, 5}) ASSERT_NE(parent(run), nullptr) << run;
    double highest = 0;
    // The largest parent water maximum over the three runs. It scales the acute RAC, so the run of
    // the highest peak gets a ratio of exactly 2.
    for (const int run : {1, 4, 5}) highest = std::max(highest, parent(run)->Water.Max);

    // without RACs there is nothing to judge
    Execute(QStringLiteral("DELETE FROM RACS"));
    // With no RACs, `risk` refuses with exit 2 instead of judging.
    const TProgramResult none = RunProgram({"risk", "--project", "Example"});
    EXPECT_EQ(none.Code, 2);
    EXPECT_THAT(none.Err.toStdString(), ::testing::HasSubstr("Project \"Example\" has no RACs"));

    // acute on the maximum: the run of the highest peak fails at twice the RAC; chronic on the
    // 7-day TWA passes everywhere; sediment on its maximum exactly at run 1's value passes there
    Rac(1, QStringLiteral("Parent-A"), QStringLiteral("Fish"), QStringLiteral("acute"), 0, highest / 2);
    // A chronic RAC of 1e6 is large enough to pass in every run.
    Rac(2, QStringLiteral("Parent-A"), QStringLiteral("Aquatic invertebrates"), QStringLiteral("chronic"), 7, 1e6);
    Rac(3, QStringLiteral("Parent-A"), QStringLiteral("Sediment dwellers"), QStringLiteral("sediment"), 0, parent(1)->Sediment.Max);
    ASSERT_GT(parent(1)->Sediment.Max, 0);
    // RAC values by id, so each cell's ratio is computed here independently of the program.
    const QMap<int, double> racValue{{1, highest / 2}, {2, 1e6}, {3, parent(1)->Sediment.Max}};

    // Exit code 1, because at least the run of the highest peak fails.
    const QJsonObject doc = RiskJson(1);
    EXPECT_TRUE(doc.value("failed").toBool());
    ASSERT_EQ(doc.value("racs").toArray().size(), 3);
    EXPECT_EQ(doc.value("racs").toArray()[2].toObject().value("unit").toString(), QStringLiteral("µg/kg"));
    const QJsonArray runs = doc.value("runs").toArray();
    ASSERT_EQ(runs.size(), 3);
    int failures = 0;
    for (const QJsonValue& runValue : runs) {
        const QJsonObject run = runValue.toObject();
        const int id = run.value("id").toInt();
        EXPECT_EQ(run.value("status").toString(), "Available");
        EXPECT_EQ(run.value("entry_route").toString(), id == 1 ? "Spray drift only" : id == 4 ? "Drainage" : "Runoff");
        for (const QJsonValue& substanceValue : run.value("substances").toArray()) {
            const QJsonObject substance = substanceValue.toObject();
            const QJsonArray cells = substance.value("cells").toArray();
            // A substance without a RAC has no cells and the verdict "no RAC".
            if (substance.value("name").toString() != QStringLiteral("Parent-A")) {
                EXPECT_TRUE(cells.isEmpty());
                EXPECT_EQ(substance.value("verdict").toString(), "no RAC");
                continue;
            }
            ASSERT_EQ(cells.size(), 3);
            const TSubstanceMaxima* s = parent(id);
            // The PECs in the order of RAC ids 1 to 3: water maximum, 7-day water TWA, sediment
            // maximum.
            const double pecs[] = {s->Water.Max, s->Water.Twa[static_cast<size_t>(TwaWindowIndex(7))], s->Sediment.Max};
            double worst = 0;
            bool failed = false;
            for (int c = 0; c < 3; ++c) {
                const QJsonObject cell = cells[c].toObject();
                // ratio = PEC / RAC. For the run of the highest peak the acute cell gives highest
                // / (highest / 2) = 2.
                const double ratio = pecs[c] / racValue.value(cell.value("rac").toInt());
                EXPECT_EQ(cell.value("rac").toInt(), c + 1);
                EXPECT_DOUBLE_EQ(cell.value("pec").toDouble(), pecs[c]) << id << " " << c;
                EXPECT_DOUBLE_EQ(cell.value("ratio").toDouble(), ratio) << id << " " << c;
                // A ratio equal to 1 passes. The sediment RAC set at run 1's own maximum tests
                // this.
                EXPECT_EQ(cell.value("verdict").toString(), ratio <= 1 ? "pass" : "fail") << id << " " << c;
                worst = std::max(worst, ratio);
                // The substance fails if any cell is above 1, and its worst ratio is the largest
                // of the three.
                failed = failed || ratio > 1;
            }
            failures += failed ? 1 : 0;
            EXPECT_DOUBLE_EQ(substance.value("worst_ratio").toDouble(), worst);
            EXPECT_EQ(substance.value("verdict").toString(), failed ? "fail" : "pass");
            if (s->Water.Max == highest) EXPECT_DOUBLE_EQ(cells[0].toObject().value("ratio").toDouble(), 2.0);
            if (id == 1) EXPECT_EQ(cells[2].toObject().value("verdict").toString(), "pass") << "a ratio of 1 passes";
        }
    }
    EXPECT_GE(failures, 1);

    // the route that drove each parent's peak: the drift of the drift-only run, the run-off of the
    // run-off run; its share of what all routes brought in that day
    for (const QJsonValue& runValue : runs) {
        const QJsonObject run = runValue.toObject();
        const QJsonObject route = run.value("substances").toArray()[0].toObject().value("driving_route").toObject();
        const QJsonObject masses = route.value("masses_g").toObject();
        double total = 0;
        // share = mass of the named route / sum of every route's mass. With drift 2 g and run-off
        // 6 g, the route is run-off and the share is 0.75.
        for (const QJsonValue& m : masses) total += m.toDouble();
        ASSERT_GT(total, 0) << run.value("id").toInt();
        EXPECT_DOUBLE_EQ(route.value("share").toDouble(), masses.value(route.value("route").toString()).toDouble() / total);
        const int id = run.value("id").toInt();
        if (id == 1) {
            EXPECT_EQ(route.value("route").toString(), "spray drift");
            EXPECT_DOUBLE_EQ(route.value("share").toDouble(), 1.0);
        } else {
            // only the routes the run has: drift with drainage, or drift with run-off and erosion
            const QStringList absent = id == 4 ? QStringList{"run-off", "erosion", "upstream", "deposition"}
                                               : QStringList{"drainage", "upstream", "deposition"};
            // Routes the run lacks must be exactly 0.
            for (const QString& name : absent) EXPECT_EQ(masses.value(name).toDouble(), 0.0) << id << " " << name.toStdString();
            double most = 0;
            for (const QJsonValue& m : masses) most = std::max(most, m.toDouble());
            // The named route carries the largest mass of the day.
            EXPECT_EQ(masses.value(route.value("route").toString()).toDouble(), most) << id;
        }
    }

    // a temporal percentile: the cell's PEC is the value of rank ceil(p N / 100) of the run's
    // years sorted ascending, read from the same document's annual values
    const TProgramResult median = RunProgram({"risk", "--project", "Example", "--runs", "1,4,5", "--json", "--percentile", "50"});
    const QJsonObject medianDoc = QJsonDocument::fromJson(median.Out.toUtf8()).object();
    EXPECT_EQ(medianDoc.value("basis").toString(), "percentile");
    EXPECT_EQ(medianDoc.value("percentile").toDouble(), 50.0);
    for (const QJsonValue& runValue : medianDoc.value("runs").toArray()) {
        const QJsonObject substance = runValue.toObject().value("substances").toArray()[0].toObject();
        const QJsonArray years = substance.value("annual").toArray();
        ASSERT_EQ(years.size(), 4);
        const auto rankValue = [&](const std::function<double(const QJsonObject&)>& aValue, int& aYear) {
            QVector<std::pair<double, int>> v;
            for (const QJsonValue& y : years) v.append({aValue(y.toObject()), y.toObject().value("year").toInt()});
            std::stable_sort(v.begin(), v.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
            // The rank is ceil(p N / 100), taken 1-based. For 4 years and p = 50 this is ceil(2) =
            // 2, the second smallest value at index 1. stable_sort keeps tied years in document
            // order, so a tie picks the earlier one.
            const auto& chosen = v[static_cast<int>(std::ceil(50.0 * v.size() / 100)) - 1];
            aYear = chosen.second;
            return chosen.first;
        };
        int year = 0;
        const QJsonArray cells = substance.value("cells").toArray();
        EXPECT_EQ(cells[0].toObject().value("pec").toDouble(),
                  rankValue([](const QJsonObject& y) { return y.value("water").toObject().value("max").toDouble(); }, year));
        // Only the acute cell's year is checked. The year variable is overwritten by the two calls
        // after it.
        EXPECT_EQ(cells[0].toObject().value("year").toInt(), year);
        EXPECT_EQ(cells[1].toObject().value("pec").toDouble(),
                  rankValue([](const QJsonObject& y) { return y.value("water").toObject().value("twa").toObject().value("7").toDouble(); }, year));
        EXPECT_EQ(cells[2].toObject().value("pec").toDouble(),
                  rankValue([](const QJsonObject& y) { return y.value("sediment").toObject().value("max").toDouble(); }, year));
    }
    // the 100th percentile is the highest year: the global values again
    const TProgramResult highestYear = RunProgram({"risk", "--project", "Example", "--runs", "1,4,5", "--json", "--percentile", "100"});
    // globalRuns comes from the first document, calculated without --percentile. At p = 100 the
    // rank is N, the largest year, which should give the same PECs.
    const QJsonArray globalRuns = doc.value("runs").toArray(), topRuns = QJsonDocument::fromJson(highestYear.Out.toUtf8()).object().value("runs").toArray();
    ASSERT_EQ(topRuns.size(), globalRuns.size());
    for (int r = 0; r < topRuns.size(); ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(topRuns[r].toObject().value("substances").toArray()[0].toObject().value("cells").toArray()[c].toObject().value("pec").toDouble(),
                      globalRuns[r].toObject().value("substances").toArray()[0].toObject().value("cells").toArray()[c].toObject().value("pec").toDouble())
                << r << " " << c;
    // 0, 101 and a word are refused with exit 2, and the message quotes the given value.
    for (const char* bad : {"0", "101", "eighty"}) {
        const TProgramResult refused = RunProgram({"risk", "--project", "Example", "--percentile", bad});
        EXPECT_EQ(refused.Code, 2) << bad;
        EXPECT_THAT(refused.Err.toStdString(), ::testing::HasSubstr("--percentile must be a number above 0 and at most 100, not \"" + std::string(bad) + "\""));
    }

    // the report of the run of the highest peak has the same rows
    int peakRun = 1;
    // If several runs share the highest peak, the last of them is taken.
    for (const int run : {1, 4, 5})
        if (parent(run)->Water.Max == highest) peakRun = run;
    const QString page = QDir(FDir.path()).filePath(QStringLiteral("report.htm"));
    const TProgramResult report = RunProgram({"report", QString::number(peakRun), "--output", page});
    ASSERT_EQ(report.Code, 0) << report.Err.toStdString();
    const std::string html = ReadText(page).toStdString();
    EXPECT_THAT(html, ::testing::HasSubstr("<h2>Regulatory acceptable concentrations</h2>"));
    // The RAC is shown with the C locale to 4 significant digits, so the expected text does not
    // depend on the machine's locale.
    EXPECT_THAT(html, ::testing::HasSubstr("<tr class=\"fail\"><td>Parent-A</td><td>Fish acute</td><td class=\"num\">" +
                                           QLocale::c().toString(highest / 2, 'g', 4).toStdString() + " µg/L</td>"));
    // The ratio of 2 on the failing row is shown as "2".
    EXPECT_THAT(html, ::testing::HasSubstr("<td class=\"num\">2</td><td>fail</td><td>test 1</td></tr>"));
    EXPECT_THAT(html, ::testing::HasSubstr("<tr class=\"pass\"><td>Parent-A</td><td>Aquatic invertebrates chronic TWA 7 d</td>"));
    const QJsonObject summary = doc.value("summary").toArray()[0].toObject();
    EXPECT_EQ(summary.value("substance").toString(), "Parent-A");
    // Every run was calculated, and the runs without a failing cell passed.
    EXPECT_EQ(summary.value("calculated").toInt(), 3);
    EXPECT_EQ(summary.value("passed").toInt(), 3 - failures);

    // CSV: one line per run, substance and RAC; a substance without RACs in one line
    const TProgramResult csv = RunProgram({"risk", "--project", "Example", "--runs", "1,4,5", "--csv"});
    // The CSV exits with 1 as the JSON did.
    EXPECT_EQ(csv.Code, 1);
    const QStringList lines = csv.Out.trimmed().split(QLatin1Char('\n'));
    EXPECT_EQ(lines.value(0), "run,caption,location,water_body,entry_route,status,substance,role,organism_group,kind,window_d,pec,rac,unit,"
                              "ratio,verdict,year,driving_route,route_share");
    // Three runs × three RACs gives 9 lines for Parent-A.
    EXPECT_EQ(lines.filter(QStringLiteral(",Parent-A,parent,")).size(), 9);
    // One chronic line per run.
    EXPECT_EQ(lines.filter(QStringLiteral(",Aquatic invertebrates,chronic,7,")).size(), 3);

    // a RAC that every run passes: exit 0; the run calculated from other inputs is never a pass
    Execute(QStringLiteral("UPDATE RACS SET RACVALUE = 1e9 WHERE RACID IN (1, 3)"));
    Execute(QStringLiteral("UPDATE RUNS SET RUNRESULTS = 'Outdated' WHERE RUNID = 4"));
    // Exit 0: an Outdated run is not a pass, but it does not fail the exit code either.
    const QJsonObject passing = RiskJson(0);
    EXPECT_FALSE(passing.value("failed").toBool());
    for (const QJsonValue& runValue : passing.value("runs").toArray()) {
        const QJsonObject run = runValue.toObject();
        const QJsonObject substance = run.value("substances").toArray()[0].toObject();
        const bool outdated = run.value("id").toInt() == 4;
        EXPECT_EQ(run.value("status").toString(), outdated ? "Outdated" : "Available");
        EXPECT_EQ(substance.value("verdict").toString(), outdated ? "not calculated" : "pass");
        for (const QJsonValue& cell : substance.value("cells").toArray()) {
            EXPECT_EQ(cell.toObject().value("verdict").toString(), outdated ? "not calculated" : "pass");
            // An Outdated cell has no ratio, only the verdict "not calculated".
            EXPECT_EQ(cell.toObject().value("ratio").isNull(), outdated);
        }
    }
    const QJsonObject outdatedSummary = passing.value("summary").toArray()[0].toObject();
    // The Outdated run is left out of the calculated count, so 2 calculated and 2 passed.
    EXPECT_EQ(outdatedSummary.value("calculated").toInt(), 2);
    EXPECT_EQ(outdatedSummary.value("passed").toInt(), 2);
}

TEST_F(CommandLineRiskTest, TheWorkbookHoldsTheMatrixWithItsCellsMarkedAndTheRacsWithTheirSources)
{
    UseModel(KAVELO_MODEL);
    // Only run 1 is calculated. Run 2 is requested below with no results.
    ASSERT_EQ(RunProgram({"calculate", "--project", "Example", "--runs", "1"}).Code, 0);
    Execute(QStringLiteral("DELETE FROM RACS"));
    const QVector<TSubstanceMaxima> summary = TSummaryMaxima::Read(RunFile(1, "sum"));
    const TSubstanceMaxima* parent = Find(summary, QStringLiteral("Parent-A"));
    ASSERT_NE(parent, nullptr);
    // A quarter of the maximum makes the acute ratio 4.
    Rac(1, QStringLiteral("Parent-A"), QStringLiteral("Fish"), QStringLiteral("acute"), 0, parent->Water.Max / 4);
    // Ten times the 28-day TWA makes the chronic ratio 0.1.
    Rac(2, QStringLiteral("Parent-A"), QStringLiteral("Algae"), QStringLiteral("chronic"), 28, parent->Water.Twa[static_cast<size_t>(TwaWindowIndex(28))] * 10);
    const QString path = QDir(FDir.path()).filePath(QStringLiteral("risk.xlsx"));
    // Exit 1 because the acute cell fails. The path is the only output.
    const TProgramResult r = RunProgram({"risk", "--project", "Example", "--runs", "1,2", "--xlsx", path});
    EXPECT_EQ(r.Code, 1) << r.Err.toStdString();
    EXPECT_EQ(r.Out.trimmed(), path);

    // For each sheet the script prints the cell values and the fill colour of every cell whose
    // fill has a type. default=str turns dates into text.
    const QString script = QStringLiteral(
        "import json, sys, openpyxl\n"
        "book = openpyxl.load_workbook(sys.argv[1])\n"
        "out = {'sheets': book.sheetnames}\n"
        "for sheet in book.worksheets:\n"
        "    out[sheet.title] = [[c.value for c in row] for row in sheet.iter_rows()]\n"
        "    out[sheet.title + ' fills'] = [[(c.fill.fgColor.rgb if c.fill and c.fill.fill_type else None) for c in row]\n"
        "                                   for row in sheet.iter_rows()]\n"
        "print(json.dumps(out, default=str))\n");
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script, path});
    ASSERT_TRUE(python.waitForFinished(60000));
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    const QJsonObject book = QJsonDocument::fromJson(python.readAllStandardOutput()).object();
    // The sheets must come in this order.
    EXPECT_EQ(book.value("sheets").toArray(), (QJsonArray{"Risk", "Risk summary", "RACs", "Annual values"}));
    const QJsonArray risk = book.value("Risk").toArray();
    const QJsonArray header = risk[0].toArray();
    // One PEC/RAC column per RAC, named by organism group and kind, with "TWA n d" for a chronic
    // window.
    EXPECT_EQ(header[8].toString(), "PEC/RAC Fish acute");
    EXPECT_EQ(header[9].toString(), "PEC/RAC Algae chronic TWA 28 d");
    EXPECT_EQ(header[10].toString(), "Worst PEC/RAC");
    EXPECT_EQ(header[11].toString(), "Verdict");
    bool sawParent = false, sawNotCalculated = false;
    const QJsonArray fills = book.value("Risk fills").toArray();
    for (int row = 1; row < risk.size(); ++row) {
        const QJsonArray cells = risk[row].toArray();
        if (cells[0].toInt() == 2) {
            // run 2 was never calculated: its status in place of numbers
            EXPECT_EQ(cells[7].toString(), "not calculated");
            sawNotCalculated = true;
            continue;
        }
        if (cells[5].toString() != QStringLiteral("Parent-A")) continue;
        sawParent = true;
        EXPECT_EQ(cells[4].toString(), "Spray drift only");
        EXPECT_DOUBLE_EQ(cells[8].toDouble(), 4.0);
        // A tolerance is needed here: TWA × 10 divided back need not give exactly 0.1.
        EXPECT_NEAR(cells[9].toDouble(), 0.1, 1e-15);
        EXPECT_DOUBLE_EQ(cells[10].toDouble(), 4.0);
        EXPECT_EQ(cells[11].toString(), "fail");
        // The driving route is given with its share as a percentage; run 1 is drift only, so 100
        // %.
        EXPECT_EQ(cells[12].toString(), "spray drift (100 %)");
        const QJsonArray marks = fills[row].toArray();
        EXPECT_EQ(marks[8].toString(), "FFFFC7CE") << "a failure is filled red";
        EXPECT_EQ(marks[9].toString(), "FFC6EFCE") << "a pass is filled green";
    }
    EXPECT_TRUE(sawParent);
    EXPECT_TRUE(sawNotCalculated);
    const QJsonArray racs = book.value("RACs").toArray();
    // The RACs sheet has a header and one row per RAC.
    ASSERT_EQ(racs.size(), 3);
    EXPECT_EQ(racs[1].toArray()[6].toString(), "test 1");
    EXPECT_EQ(racs[2].toArray()[3].toInt(), 28);
    EXPECT_EQ(racs[2].toArray()[5].toString(), "µg/L");
    // the years of the calculated run only, each with its maximum and averages
    const QJsonArray annual = book.value("Annual values").toArray();
    // The "Annual values" sheet must hold at least one year after its header.
    ASSERT_GT(annual.size(), 1);
    double highest = 0;
    for (int row = 1; row < annual.size(); ++row) {
        const QJsonArray cells = annual[row].toArray();
        // Every year row belongs to run 1. The uncalculated run 2 has none.
        EXPECT_EQ(cells[0].toInt(), 1);
        if (cells[1].toString() == QStringLiteral("Parent-A")) highest = std::max(highest, cells[3].toDouble());
    }
    // The highest yearly maximum equals the run's global maximum.
    EXPECT_EQ(highest, parent->Water.Max);
}
