// Lateral entries: the entry files read strictly, drainage, run-off, erosion and the upstream
// catchment in the simulation against closed forms.
#include "EntryFiles.h"
#include "ModelFixtures.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>

using namespace model_test;

namespace {

const char* const kDrainageFile =
    "* synthetic test entries\r\n"
    "KAVELO lateral entries 1\r\n"
    "Route Drainage\r\n"
    "Time Water(mm/h) PAR(mg/m2/h) MET(mg/m2/h)\r\n"
    "01-Jan-1980-05h00 0.5 0.01 0\r\n"
    "01-Jan-1980-06h00 0.25 0.02 1e-3\r\n";

const char* const kRunOffFile =
    "KAVELO lateral entries 1\r\n"
    "Route RunOff\r\n"
    "Time Water(mm/h) PAR(mg/m2/h) Soil(kg/m2/h) Eroded:PAR(mg/m2/h)\r\n"
    "02-Jan-1980-14h00 2 0.1 0.01 0.3\r\n";

// MET is a copy of PAR with twice the molar mass, placed second, so per-hour arrays hold PAR at h
// * 2 and MET at h * 2 + 1.
ModelInput TwoSubstances(EntryRoute aRoute)
{
    ModelInput in = QuietInput();
    Compound met = in.Compounds[0];
    met.Code = "MET";
    met.MolMas = 600;
    in.Compounds.push_back(met);
    in.Route = aRoute;
    return in;
}

// Only the first match is replaced; without a match the text comes back unchanged, which the
// malformed-file test checks for.
std::string Replaced(std::string s, const std::string& aFrom, const std::string& aTo)
{
    const size_t p = s.find(aFrom);
    if (p != std::string::npos) s.replace(p, aFrom.size(), aTo);
    return s;
}

void ExpectClosed(const RunResult& r)
{
    // The streamed message is built only when the assertion fails, so Errors[0] exists when it is
    // read. Every residual below 1e-9 means the mass balance of each substance closes.
    ASSERT_TRUE(r.Diag.Errors.empty()) << r.Diag.Errors[0].Text;
    for (double res : r.Residual) EXPECT_LT(res, 1e-9);
}

}  // namespace

TEST(LateralEntryFiles, AWellFormedFileGivesItsRowsInModelUnits)
{
    const ModelInput in = TwoSubstances(EntryRoute::Drainage);
    LateralEntries e;
    Diagnostics d;
    // The 40 is the input line naming the file; errors carry it as their Line. Hours count from
    // the run's first day, so 05h00 on 01-Jan-1980 is hour 5.
    ASSERT_TRUE(ParseEntryFile(kDrainageFile, "d.m2t", 40, in, e, d)) << d.Errors[0].Text;
    ASSERT_EQ(e.Hour, (std::vector<long long>{5, 6}));
    EXPECT_DOUBLE_EQ(e.Water[1], 0.25e-3);
    EXPECT_DOUBLE_EQ(e.Dissolved[0 * 2 + 0], 0.01e-3);
    // Row 1, substance 1 (MET): 1e-3 mg/m2/h becomes 1e-6 g/m2/h.
    EXPECT_DOUBLE_EQ(e.Dissolved[1 * 2 + 1], 1e-6);
    EXPECT_EQ(e.HasDissolved, (std::vector<char>{1, 1}));

    const ModelInput ro = TwoSubstances(EntryRoute::RunOff);
    LateralEntries r;
    ASSERT_TRUE(ParseEntryFile(kRunOffFile, "r.p2t", 40, ro, r, d)) << d.Errors[0].Text;
    // 14h00 on 02-Jan-1980 is one day plus 14 hours after the run starts: hour 38.
    ASSERT_EQ(r.Hour, (std::vector<long long>{24 + 14}));
    EXPECT_DOUBLE_EQ(r.Soil[0], 0.01);
    EXPECT_DOUBLE_EQ(r.Eroded[0], 0.3e-3);
    // MET has no eroded column, so its value stays 0.
    EXPECT_DOUBLE_EQ(r.Eroded[1], 0.0);
}

TEST(LateralEntryFiles, RowsOutsideTheRunAreCountedNotKept)
{
    ModelInput in = TwoSubstances(EntryRoute::Drainage);
    in.StartDay += 1;  // the run starts on 2 January 1980
    in.EndDay = in.StartDay + 400;
    // With the run moved to 2 January, both 01-Jan rows fall before it. The 03-Jan-1980 row and
    // the 01-Feb-1981 row (day 396 of 0..400) fall inside, so two rows are kept, two are counted
    // and no warning is given.
    const std::string text = std::string(kDrainageFile) + "03-Jan-1980-06h00 0.25 0.02 1e-3\r\n01-Feb-1981-06h00 0.25 0.02 1e-3\r\n";
    LateralEntries e;
    Diagnostics d;
    ASSERT_TRUE(ParseEntryFile(text, "d.m2t", 40, in, e, d)) << d.Errors[0].Text;
    EXPECT_EQ(e.Hour.size(), 2u);
    EXPECT_EQ(e.RowsOutside, 2);
    EXPECT_TRUE(d.Warnings.empty());
}

// Error and Warning are substrings looked for in the single diagnostic the case expects.
struct CoverageCase {
    const char* Name;
    const char* Rows;
    const char* Error;    // empty: none
    const char* Warning;  // empty: none
};

class EntryFileCoverage : public ::testing::TestWithParam<CoverageCase> {};

// A run from 1980 to 1982: a file wholly outside it is refused, one that leaves years of it
// before its first or after its last row is taken with a warning naming those years.
TEST_P(EntryFileCoverage, NamesTheYearsOfTheRunItLeavesWithout)
{
    const CoverageCase& c = GetParam();
    ModelInput in = TwoSubstances(EntryRoute::Drainage);
    // 1980 has 366 days and 1981 and 1982 have 365 each, so 1096 days counting the start day make
    // 31-Dec-1982 the last day.
    in.EndDay = in.StartDay + 365 + 365 + 366 - 1;
    const std::string text = std::string("KAVELO lateral entries 1\r\nRoute Drainage\r\nTime Water(mm/h) PAR(mg/m2/h) MET(mg/m2/h)\r\n") + c.Rows;
    LateralEntries e;
    Diagnostics d;
    const bool read = ParseEntryFile(text, "d.m2t", 40, in, e, d);
    if (*c.Error) {
        EXPECT_FALSE(read);
        ASSERT_EQ(d.Errors.size(), 1u);
        EXPECT_NE(d.Errors[0].Text.find(c.Error), std::string::npos) << d.Errors[0].Text;
        EXPECT_EQ(d.Errors[0].Line, 40);
        return;
    }
    ASSERT_TRUE(read) << d.Errors[0].Text;
    if (*c.Warning) {
        ASSERT_EQ(d.Warnings.size(), 1u);
        EXPECT_NE(d.Warnings[0].Text.find(c.Warning), std::string::npos) << d.Warnings[0].Text;
    } else {
        EXPECT_TRUE(d.Warnings.empty()) << d.Warnings[0].Text;
    }
}

// EveryYear shows that a year between the first and last rows counts as covered without rows of
// its own. Several missing years in a row are named as a range (1981-1982), and two apart are
// named as 1980 and 1982.
INSTANTIATE_TEST_SUITE_P(
    Cases, EntryFileCoverage,
    ::testing::Values(
        CoverageCase{"AHundredYearsEarly", "02-Nov-1880-13h00 0.1 0.01 0\r\n05-Mar-1882-13h00 0.1 0.01 0\r\n",
                     "holds no hour of the run (its rows are from 02-Nov-1880 to 05-Mar-1882, the run is from 01-Jan-1980 to 31-Dec-1982)", ""},
        CoverageCase{"AfterTheRun", "02-Jan-1983-13h00 0.1 0.01 0\r\n", "holds no hour of the run", ""},
        CoverageCase{"NoRows", "", "has no rows", ""},
        CoverageCase{"EndingEarly", "02-Nov-1979-13h00 0.1 0.01 0\r\n05-Mar-1980-13h00 0.1 0.01 0\r\n", "",
                     "does not cover the years 1981-1982 of the run"},
        CoverageCase{"OneYearInTheMiddle", "05-Mar-1981-13h00 0.1 0.01 0\r\n", "", "does not cover the years 1980 and 1982 of the run"},
        CoverageCase{"EveryYear", "05-Mar-1980-13h00 0.1 0.01 0\r\n05-Mar-1982-13h00 0.1 0.01 0\r\n", "", ""}),
    [](const auto& info) { return std::string(info.param.Name); });

// From is replaced by To in the drainage or run-off text; Line, Field and Text are what the single
// error must name.
struct BadFile {
    const char* Name;
    bool RunOff;
    const char* From;
    const char* To;
    int Line;
    const char* Field;
    const char* Text;
};

class MalformedEntryFile : public ::testing::TestWithParam<BadFile> {};

TEST_P(MalformedEntryFile, IsRefusedNamingFileLineAndField)
{
    const BadFile& c = GetParam();
    const ModelInput in = TwoSubstances(c.RunOff ? EntryRoute::RunOff : EntryRoute::Drainage);
    const std::string text = Replaced(c.RunOff ? kRunOffFile : kDrainageFile, c.From, c.To);
    // Guards against a From that does not occur, which would leave a valid file.
    ASSERT_NE(text, c.RunOff ? kRunOffFile : kDrainageFile) << "the case changes nothing";
    LateralEntries e;
    Diagnostics d;
    EXPECT_FALSE(ParseEntryFile(text, "/data/D3_maize.m2t", 77, in, e, d));
    ASSERT_EQ(d.Errors.size(), 1u);
    EXPECT_EQ(d.Errors[0].Line, 77);
    EXPECT_EQ(d.Errors[0].Keyword, "table Soil Substances");
    const std::string where = "lateral-entry file \"/data/D3_maize.m2t\" line " + std::to_string(c.Line) + ", field \"" + c.Field + "\": ";
    EXPECT_NE(d.Errors[0].Text.find(where), std::string::npos) << d.Errors[0].Text;
    EXPECT_NE(d.Errors[0].Text.find(c.Text), std::string::npos) << d.Errors[0].Text;
}

// Line numbers follow the two texts: in the drainage file the format line is 2, the route 3, the
// header 4 and the rows 5 and 6; in the run-off file the header is 3. A missing field is named by
// its column and an extra one by its position (field 5). The Negative case turns the first row's
// PAR 0.01 into -0.01.
INSTANTIATE_TEST_SUITE_P(
    Cases, MalformedEntryFile,
    ::testing::Values(
        BadFile{"NotOurFormat", false, "KAVELO lateral entries 1", "MACRO output 4.3", 2, "format", "the first line must be"},
        BadFile{"LaterVersion", false, "entries 1", "entries 2", 2, "version", "format version 2 is not one this model reads"},
        BadFile{"UnknownRoute", false, "Route Drainage", "Route Seepage", 3, "Route", "unknown route \"Seepage\""},
        BadFile{"RunOffFileForADrainageRun", false, "Route Drainage", "Route RunOff", 3, "Route", "the file holds run-off entries"},
        BadFile{"WaterInOtherUnits", false, "Water(mm/h)", "Water(m3/m2/d)", 4, "Water(mm/h)", "found \"Water(m3/m2/d)\""},
        BadFile{"SubstanceNotInTheInput", false, "MET(mg/m2/h)", "MET9(mg/m2/h)", 4, "MET9(mg/m2/h)",
                "substance code MET9 is not in the compounds table"},
        BadFile{"SubstanceInOtherUnits", false, "PAR(mg/m2/h)", "PAR(g/ha/d)", 4, "PAR(g/ha/d)", "followed by \"(mg/m2/h)\""},
        BadFile{"SubstanceTwice", false, "MET(mg/m2/h)", "PAR(mg/m2/h)", 4, "PAR(mg/m2/h)", "named twice"},
        BadFile{"NotANumber", false, "05h00 0.5 ", "05h00 0.5x ", 5, "Water(mm/h)", "\"0.5x\" is not a valid number"},
        BadFile{"NotFinite", false, "06h00 0.25 0.02", "06h00 0.25 nan", 6, "PAR(mg/m2/h)", "\"nan\" is not a valid number"},
        BadFile{"Negative", false, "0.01 0\r\n", "-0.01 0\r\n", 5, "PAR(mg/m2/h)", "negative"},
        BadFile{"FieldMissing", false, "0.5 0.01 0\r\n", "0.5 0.01\r\n", 5, "MET(mg/m2/h)", "the row has 3 fields"},
        BadFile{"FieldTooMany", false, "0.5 0.01 0\r\n", "0.5 0.01 0 7\r\n", 5, "field 5", "the row has 5 fields"},
        BadFile{"DayThatDoesNotExist", false, "01-Jan-1980-05h00", "31-Apr-1980-05h00", 5, "Time", "not an existing date"},
        BadFile{"DayWithoutHour", false, "01-Jan-1980-05h00", "01-Jan-1980", 5, "Time", "not an existing date and hour"},
        BadFile{"NotTheStartOfAnHour", false, "01-Jan-1980-05h00", "01-Jan-1980-05h30", 5, "Time", "minutes must be 00"},
        // the second row shares the first row's date
        BadFile{"HourThatDoesNotExistOnTheSameDay", false, "01-Jan-1980-06h00", "01-Jan-1980-24h00", 6, "Time",
                "not an existing date and hour"},
        BadFile{"HourWithoutItsSignOnTheSameDay", false, "01-Jan-1980-06h00", "01-Jan-1980-06x00", 6, "Time",
                "not an existing date and hour"},
        BadFile{"HalfHourOnTheSameDay", false, "01-Jan-1980-06h00", "01-Jan-1980-06h30", 6, "Time", "minutes must be 00"},
        BadFile{"TimeGoingBack", false, "01-Jan-1980-06h00", "01-Jan-1980-04h00", 6, "Time", "not after the time of the row before"},
        BadFile{"HeaderOnly", false,
                "Route Drainage\r\nTime Water(mm/h) PAR(mg/m2/h) MET(mg/m2/h)\r\n01-Jan-1980-05h00 0.5 0.01 0\r\n"
                "01-Jan-1980-06h00 0.25 0.02 1e-3\r\n",
                "", 2, "Route", "the file ends before its header"},
        BadFile{"RunOffWithoutSoil", true, " Soil(kg/m2/h) Eroded:PAR(mg/m2/h)", "", 3, "Soil(kg/m2/h)", "a run-off file has the column"},
        BadFile{"ErodedBeforeSoil", true, "PAR(mg/m2/h) Soil(kg/m2/h) Eroded:PAR(mg/m2/h)",
                "PAR(mg/m2/h) Eroded:PAR(mg/m2/h) Soil(kg/m2/h)", 3, "Eroded:PAR(mg/m2/h)", "follows the column"}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(LateralEntryFiles, AMissingFileIsAnErrorNamingIt)
{
    QTemporaryDir dir;
    ModelInput in = TwoSubstances(EntryRoute::Drainage);
    in.EntryFiles = {{"MACRO/maize/D3_maize.m2t", 61}};
    Diagnostics d;
    ReadLateralEntries(in, dir.path().toStdString(), d);
    ASSERT_EQ(d.Errors.size(), 1u);
    EXPECT_EQ(d.Errors[0].Line, 61);
    EXPECT_NE(d.Errors[0].Text.find("lateral-entry file \"MACRO/maize/D3_maize.m2t\" does not exist"), std::string::npos);
}

TEST(LateralEntryFiles, AFileNamedForEachSubstanceIsReadOnceAndSubstancesInTwoFilesAreRefused)
{
    QTemporaryDir dir;
    std::ofstream(dir.filePath("e.m2t").toStdString(), std::ios::binary) << kDrainageFile;
    std::ofstream(dir.filePath("m.m2t").toStdString(), std::ios::binary)
        << "KAVELO lateral entries 1\r\nRoute Drainage\r\nTime Water(mm/h) MET(mg/m2/h)\r\n01-Jan-1980-07h00 0.5 0.04\r\n";
    ModelInput in = TwoSubstances(EntryRoute::Drainage);
    // The same file named on two input lines is read once: one file is recorded and its two rows
    // are kept.
    in.EntryFiles = {{"e.m2t", 60}, {"e.m2t", 61}};
    Diagnostics d;
    ReadLateralEntries(in, dir.path().toStdString(), d);
    ASSERT_TRUE(d.Errors.empty()) << d.Errors[0].Text;
    EXPECT_EQ(in.Entries.Files.size(), 1u);
    EXPECT_EQ(in.Entries.Hour.size(), 2u);

    std::ofstream(dir.filePath("p.m2t").toStdString(), std::ios::binary)
        << "KAVELO lateral entries 1\r\nRoute Drainage\r\nTime Water(mm/h) PAR(mg/m2/h)\r\n01-Jan-1980-05h00 0.5 0.01\r\n";
    ModelInput split = TwoSubstances(EntryRoute::Drainage);
    // PAR comes from p.m2t and MET from m.m2t, and their hours merge in order to 5 and 7. Hour 7
    // gets no water although m.m2t gives 0.5 mm/h.
    split.EntryFiles = {{"p.m2t", 60}, {"m.m2t", 61}};
    Diagnostics d1;
    ReadLateralEntries(split, dir.path().toStdString(), d1);
    ASSERT_TRUE(d1.Errors.empty()) << d1.Errors[0].Text;
    ASSERT_EQ(split.Entries.Hour, (std::vector<long long>{5, 7}));
    EXPECT_DOUBLE_EQ(split.Entries.Water[0], 0.5e-3);
    EXPECT_EQ(split.Entries.Water[1], 0.0) << "the water comes from the first file";
    // Index 1 * 2 + 1 is hour 7's MET: 0.04 mg/m2/h becomes 0.04e-3 g/m2/h, while hour 7's PAR
    // stays 0.
    EXPECT_DOUBLE_EQ(split.Entries.Dissolved[1 * 2 + 1], 0.04e-3);
    EXPECT_EQ(split.Entries.Dissolved[1 * 2 + 0], 0.0);

    ModelInput twice = TwoSubstances(EntryRoute::Drainage);
    twice.EntryFiles = {{"e.m2t", 60}, {"m.m2t", 61}};
    Diagnostics d2;
    ReadLateralEntries(twice, dir.path().toStdString(), d2);
    ASSERT_EQ(d2.Errors.size(), 1u);
    EXPECT_NE(d2.Errors[0].Text.find("\"m.m2t\" line 3, field \"MET(mg/m2/h)\": another lateral-entry file"), std::string::npos)
        << d2.Errors[0].Text;
}

// A conservative tracer drained at a constant rate into a well-mixed pond: C = J A / Q_out, with
// the drain water in the outflow.
TEST(LateralEntries, ConstantDrainageIntoAPondReachesTheSteadyState)
{
    ModelInput in = QuietInput();
    in.Flow = FlowOption::Pond;
    in.QBasPnd = 10;
    in.HgtCrePnd = 0.5;
    in.WidCrePnd = 1;
    in.Route = EntryRoute::Drainage;
    in.AreaSurPnd = 1000;
    // Over the 1000 of AreaSurPnd, the drain gives 1e-4 * 1000 * 24 = 2.4 m3/d of water and 0.024
    // g/d of tracer. So Q_out = 10 + 2.4 = 12.4 m3/d and C = 0.024 / 12.4 ≈ 1.94e-3 g/m3, the
    // value Conc[0] / 1e3 is checked against.
    const double water = 1e-4, flux = 1e-6;  // m3/m2/h, g/m2/h
    ConstantEntries(in, 100, water, flux);
    const RunResult r = Simulate(in);
    ExpectClosed(r);
    const SubstanceRow& last = r.Rows.Prints.back().Rows[0];
    const double qOut = 10 + water * 1000 * 24;
    EXPECT_NEAR(last.Conc[0] / 1e3, flux * 1000 * 24 / qOut, 1e-9 * flux * 1000 * 24 / qOut);
    // Drainage booked over the 100 days is 0.024 g/d * 100 = 2.4 g; the printed discharge is per
    // hour, 12.4 / 24.
    EXPECT_NEAR(last.Water[wDrainage], flux * 1000 * 24 * 100, 1e-12);
    EXPECT_NEAR(r.Rows.Prints.back().Discharge, qOut / 24, 1e-9);
    // the weir head follows the larger outflow
    EXPECT_NEAR(r.Rows.Prints.back().Depth, 0.5 + std::pow(qOut / (1.84 * 86400), 2.0 / 3.0), 1e-12);
    // The last row reports the hour's water and flux entries per m2 as given.
    EXPECT_NEAR(last.Lateral[0], water, 1e-15);
    EXPECT_NEAR(last.Lateral[1], flux, 1e-18);
}

// An erosion pulse: the substance on the eroded soil settles with it into the top of the sediment
// and is booked as erosion; none of it is released into the water at once.
TEST(LateralEntries, AnErosionPulseSettlesIntoTheTopOfTheSediment)
{
    ModelInput in = QuietInput();
    in.Route = EntryRoute::RunOff;
    in.WidFldRnf = 10;
    // Erosion enters over WidFldErs * Len = 2 * 10 = 20 m2, so the hour-3 pulse brings 1e-3 * 20 =
    // 0.02 g of PAR on 20 kg of soil.
    in.WidFldErs = 2;
    in.CntOmSusSol = 0.1;
    in.ThiLayErs = 0.01;           // the top layer of the quiet sediment
    in.Compounds[0].KomSus = 100;  // a pond-sized water would take nearly all at equilibrium
    in.Print = PrintStep::Hour;
    in.EndDay = in.StartDay + 1;
    in.Entries.Hour = {3};
    in.Entries.Water = {0};
    in.Entries.Soil = {1};  // kg/m2/h over 20 m2
    in.Entries.Dissolved = {0};
    in.Entries.Eroded = {1e-3};  // g/m2/h
    const RunResult r = Simulate(in);
    ExpectClosed(r);
    const double eroded = 1e-3 * 20;
    // With hourly printing, Prints[3] still shows no erosion and Prints[4] shows the pulse of hour
    // 3, so the pulse is in place by the end of its hour.
    const SubstanceRow& after = r.Rows.Prints[4].Rows[0];
    EXPECT_EQ(after.Water[wRemaining], 0.0);
    EXPECT_NEAR(after.Sediment[sCurrent], eroded, 1e-15);
    EXPECT_NEAR(after.Sediment[sErosion], eroded, 1e-15);
    EXPECT_EQ(after.Water[wFromSed], 0.0);
    EXPECT_EQ(after.Sediment[sToWater], 0.0);
    // all of it in the target layer, which is the top layer: content = mass / dry mass of the layer
    const double dry = 800 * r.SedArea * 0.01;
    // Conc[2] is 1e6 times the eroded mass over the dry mass of the layer.
    EXPECT_NEAR(after.Conc[2], 1e6 * eroded / dry, 1e-9 * 1e6 * eroded / dry);
    EXPECT_EQ(r.Rows.Prints[3].Rows[0].Sediment[sErosion], 0.0);
    // Lateral[4] reports the eroded flux entry per m2 as given.
    EXPECT_NEAR(after.Lateral[4], 1e-3, 1e-15);
}

// Ratio is the treated share of the 1e4 m2 upstream area; with Treated false, no substance comes
// from upstream whatever the ratio.
struct UpstreamCase {
    const char* Name;
    bool Treated;
    double Ratio;
};

class UpstreamCatchment : public ::testing::TestWithParam<UpstreamCase> {};

// The upstream catchment's water always arrives; its substance for the treated part only, and a
// water metabolite formed upstream as the correction factor says.
TEST_P(UpstreamCatchment, BringsTheEntriesOfItsTreatedPart)
{
    const UpstreamCase& c = GetParam();
    ModelInput in = TwoSubstances(EntryRoute::Drainage);
    in.Flow = FlowOption::WaterCourse;
    in.QBasWatCrs = 100;
    in.SloBotRepCha = 1e-3;
    in.HgtCreRepCha = 0.2;
    in.WidCreRepCha = 1;
    in.WidBotRepCha = 1;
    in.CofRghRef = 30;
    in.NumSeg = 4;
    in.WidFldDra = 100;
    in.AreaUps = 1e4;
    in.UpstreamTreated = c.Treated;
    in.RatAreaUpsApp = c.Ratio;
    in.FraMetForUps = {0, 0.5};
    const double water = 2e-4, flux = 1e-5;
    ConstantEntries(in, 10, water, flux);
    // Ten days of entries in a 20-day run: 240 hours with entries, then ten days of base flow
    // alone.
    in.EndDay = in.StartDay + 19;
    const RunResult r = Simulate(in);
    ExpectClosed(r);
    const auto& rows = r.Rows.Prints.back().Rows;
    const double treated = c.Treated ? c.Ratio * 1e4 : 0.0;
    // TreatedHalf: 0.5 * 1e4 = 5000 m2 treated, so PAR from upstream is 1e-5 * 5000 * 240 = 12 g.
    // MET's upstream mass is FraMetForUps 0.5 times 2 (MET's molar mass 600 over PAR's 300) times
    // that, giving 12 g too.
    EXPECT_NEAR(rows[0].Water[wUpstream], flux * treated * 240, 1e-12);
    EXPECT_NEAR(rows[1].Water[wUpstream], 0.5 * 2 * flux * treated * 240, 1e-12);
    // Drainage enters over WidFldDra * Len = 100 * 10 = 1000 m2, giving 1e-5 * 1000 * 240 = 2.4 g,
    // the same in every case.
    EXPECT_NEAR(rows[0].Water[wDrainage], flux * 100 * 10 * 240, 1e-12);
    if (treated == 0) {
        EXPECT_EQ(rows[0].Water[wUpstream], 0.0);
    }
    // the outflow during the entries carries the upstream catchment's water as well
    EXPECT_NEAR(r.Rows.Prints[5].Discharge, (100 + water * (1e4 + 1000) * 24) / 24, 1e-9);
    EXPECT_NEAR(r.Rows.Prints.back().Discharge, 100.0 / 24, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(Cases, UpstreamCatchment,
                         ::testing::Values(UpstreamCase{"NotTreated", false, 1.0}, UpstreamCase{"TreatedFractionZero", true, 0.0},
                                           UpstreamCase{"TreatedHalf", true, 0.5}, UpstreamCase{"TreatedWhole", true, 1.0}),
                         [](const auto& info) { return std::string(info.param.Name); });

// Drift on the treated upstream catchment's water surface arrives with the upstream water.
TEST(LateralEntries, DriftOnTheTreatedUpstreamWaterArrivesFromUpstream)
{
    ModelInput in = QuietInput();
    in.Flow = FlowOption::WaterCourse;
    in.QBasWatCrs = 100;
    in.SloBotRepCha = 1e-3;
    in.HgtCreRepCha = 0.2;
    in.WidCreRepCha = 1;
    in.WidBotRepCha = 1;
    in.CofRghRef = 30;
    in.AreaUps = 2e4;
    in.UpstreamTreated = true;
    in.RatAreaUpsApp = 0.5;
    // The load comes 2 days and 9 hours after the run starts, at minute 3420, and its 2.0 shows up
    // as 2e-3 per m2 of water surface.
    in.Loads = {{60 * 24 * 2 + 9 * 60, 2.0, 0.0, 1}};
    Diagnostics d;
    Simulation sim(in, d);
    Capture rows;
    sim.Run(&rows);
    ASSERT_TRUE(d.Errors.empty());
    // 1 ha treated at the standard field width of 100 m per Len of water
    const double surface = 1e4 * sim.SurfaceArea() / (100 * in.Len);
    // A treated area of 0.5 * 2e4 = 1e4 m2 over 100 * 10 = 1000 gives an upstream surface ten
    // times the segment's own.
    EXPECT_NEAR(sim.UpstreamWaterSurface(), surface, 1e-9);
    EXPECT_NEAR(rows.Prints.back().Rows[0].Water[wUpstream], 2e-3 * surface, 1e-12);
    EXPECT_NEAR(rows.Prints.back().Rows[0].Water[wDrift], 2e-3 * sim.SurfaceArea(), 1e-12);
}

// The example project's synthetic entry files (kavelo_entrygen, from the synthetic weather), read as
// the model reads them: at every station the substance comes only with the hour's water (dissolved)
// or soil (eroded), at the day's one concentration or content, so an hour without water has none.
TEST(SyntheticEntryFiles, CarrySubstanceOnlyWithTheirWaterAndSoil)
{
    QTemporaryDir dir;
    // A program counts as successful only if it finishes within 60 s, exits normally and returns
    // 0.
    const auto run = [](const char* aProgram, const QStringList& aArgs) {
        QProcess p;
        p.start(QString::fromLatin1(aProgram), aArgs);
        return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    };
    ASSERT_TRUE(run(KAVELO_METGEN, {dir.path()}));
    const QString project = dir.filePath(QStringLiteral("Example"));
    // The entry generator reads the weather that the first program wrote into dir.
    ASSERT_TRUE(run(KAVELO_ENTRYGEN, {"--weather", dir.path(), "--project", project, "--applications",
                                      QStringLiteral(KAVELO_EXAMPLE_DIR "/PATAPPLICATIONS.csv"), "--scheme", "2", "--crop", "maize",
                                      "--substances", "PAR,MET1,MET2"}));
    for (const char* station : {"D1", "D2", "D3", "D4", "D5", "D6", "R1", "R2", "R3", "R4"}) {
        SCOPED_TRACE(station);
        // D stations are drainage files under MACRO with .m2t, and R stations are run-off files
        // under PRZM with .p2t.
        const bool runOff = station[0] == 'R';
        ModelInput in = QuietInput();
        for (const char* code : {"MET1", "MET2"}) {
            in.Compounds.push_back(in.Compounds[0]);
            in.Compounds.back().Code = code;
        }
        in.Route = runOff ? EntryRoute::RunOff : EntryRoute::Drainage;
        in.StartDay = 25204;  // 01-Jan-1969, the weather's first day
        in.EndDay = 34699;    // 31-Dec-1994
        const std::string file = QDir(project).filePath(QStringLiteral("%1/maize/%2_maize.%3")
                                                            .arg(runOff ? "PRZM" : "MACRO", station, runOff ? "p2t" : "m2t"))
                                     .toStdString();
        LateralEntries e;
        Diagnostics d;
        ASSERT_TRUE(ParseEntryFile(ReadFile(file), file, 1, in, e, d)) << d.Errors[0].Text;
        ASSERT_FALSE(e.Hour.empty());
        const size_t n = in.Compounds.size();
        // flux / carrier of each hour, against the first hour of its day (4 significant digits written)
        std::vector<double> dayRatio(2 * n, -1);
        long long day = -1;
        double carried = 0;
        for (size_t h = 0; h < e.Hour.size(); ++h) {
            // Hour / 24 is the day since the run start, and a new day clears the ratios.
            if (e.Hour[h] / 24 != day) {
                day = e.Hour[h] / 24;
                std::fill(dayRatio.begin(), dayRatio.end(), -1);
            }
            const double soil = runOff ? e.Soil[h] : 0;
            EXPECT_TRUE(e.Water[h] > 0 || soil > 0) << "an empty row at hour " << e.Hour[h];
            for (size_t s = 0; s < 2 * n; ++s) {
                const bool eroded = s >= n;
                // Drainage files have no eroded columns, so the loop stops at the first eroded
                // index.
                if (eroded && !runOff) break;
                const double carrier = eroded ? soil : e.Water[h];
                // Eroded column s maps to substance s - n in the hour's block of n values.
                const double flux = eroded ? e.Eroded[h * n + s - n] : e.Dissolved[h * n + s];
                if (carrier == 0) {
                    EXPECT_EQ(flux, 0) << "substance without its carrier at hour " << e.Hour[h];
                    continue;
                }
                carried += flux;
                const double ratio = flux / carrier;
                if (dayRatio[s] < 0)
                    dayRatio[s] = ratio;
                else
                    EXPECT_NEAR(ratio, dayRatio[s], 1.0001e-3 * dayRatio[s]) << "hour " << e.Hour[h] << ", column " << s;
            }
        }
        // Requiring some carried value above 0 keeps a file whose substance columns are all zero
        // from passing.
        EXPECT_GT(carried, 0);
    }
}
