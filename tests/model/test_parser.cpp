// The keyword input file: what the parser accepts, and the line and keyword of what it refuses.
#include "InputParser.h"
#include "ModelFixtures.h"

#include <gtest/gtest.h>

using namespace model_test;

namespace {

// Reads the ditch scenario from the model data. Every test below starts from this text, so each
// replacement must match it byte for byte, CR LF line ends included.
std::string Ditch() { return ReadFile(std::string(KAVELO_MODEL_DATA) + "/ditch.txw"); }

int LineOf(const std::string& aText, const std::string& aNeedle)
{
    const size_t p = aText.find(aNeedle);
    if (p == std::string::npos) return -1;
    return 1 + static_cast<int>(std::count(aText.begin(), aText.begin() + static_cast<std::ptrdiff_t>(p), '\n'));
}

// Replaces only the first occurrence. When aFrom is absent, ASSERT_NE records a fatal failure
// naming it and returns from this helper, so s stays unchanged.
void ReplaceOnce(std::string& s, const std::string& aFrom, const std::string& aTo)
{
    const size_t p = s.find(aFrom);
    ASSERT_NE(p, std::string::npos) << aFrom;
    s.replace(p, aFrom.size(), aTo);
}

// Both line-end styles must give the same model with neither errors nor warnings. The values
// checked sample each table, option and caption of the file.
TEST(ModelParser, WriterLayoutParsesCleanlyWithCrLfAndLf)
{
    const std::string crlf = Ditch();
    // Checks the premise: if the file on disk had no CR characters, both loop passes would parse
    // the same LF text.
    ASSERT_NE(crlf.find("\r\n"), std::string::npos);
    std::string lf;
    for (char c : crlf)
        if (c != '\r') lf += c;
    for (const std::string* text : std::vector<const std::string*>{&crlf, &lf}) {
        Diagnostics d;
        const ModelInput in = ParseInput(*text, "12", d);
        // The streamed message is built only when the expectation fails, so front() is only
        // reached on a non-empty list.
        EXPECT_TRUE(d.Errors.empty()) << d.Errors.front().Keyword << ": " << d.Errors.front().Text;
        EXPECT_TRUE(d.Warnings.empty()) << d.Warnings.front().Keyword << ": " << d.Warnings.front().Text;
        ASSERT_EQ(in.Compounds.size(), 3u);
        EXPECT_EQ(in.Compounds[1].Code, "MET1");
        EXPECT_DOUBLE_EQ(in.Compounds[0].MolMas, 300);
        EXPECT_DOUBLE_EQ(in.Compounds[2].MolMas, 150);
        EXPECT_DOUBLE_EQ(in.Compounds[0].ExpFreSed, 0.9);
        ASSERT_EQ(in.Formations.size(), 3u);
        EXPECT_FALSE(in.Formations[2].InWater);
        EXPECT_DOUBLE_EQ(in.Formations[1].Fraction, 0.3);
        ASSERT_EQ(in.Loads.size(), 3u);
        // 121 is 31 + 29 + 31 + 30 days of the leap year 1980, so load minutes count from midnight
        // on the run's first day, 1 January 1980.
        EXPECT_EQ(in.Loads[0].Minute, (121LL) * 1440 + 9 * 60);  // 01-May-1980 09h00
        EXPECT_DOUBLE_EQ(in.Loads[0].Drift, 1.93);
        EXPECT_EQ(in.NumSeg, 5);
        EXPECT_DOUBLE_EQ(in.SloSidWatSys, 1);
        EXPECT_DOUBLE_EQ(in.DepWat, 0.3);
        EXPECT_EQ(in.Horizons.size(), 3u);
        EXPECT_EQ(in.Horizons[2].NumSeg, 3);
        EXPECT_DOUBLE_EQ(in.Horizons[1].Theta, 0.6);
        // From 1 Jan 1980 to 31 Dec 1982 is 366 + 365 + 365 - 1 = 1095 days between the two day
        // numbers.
        EXPECT_EQ(in.EndDay - in.StartDay, 1095);
        EXPECT_TRUE(in.Tgt2);
        EXPECT_DOUBLE_EQ(in.ThiLayTgt2, 0.05);
        EXPECT_EQ(in.Print, PrintStep::Day);
        EXPECT_TRUE(in.OutLateralFluxes);
        ASSERT_FALSE(in.Info.empty());
        EXPECT_EQ(in.Info[0].first, "Location");
        EXPECT_EQ(in.Info[0].second, "D1_Ditch");
    }
}

TEST(ModelParser, FullFieldsGlueValueToKeywordAndCaseAndTabsDoNotMatter)
{
    std::string text = Ditch();
    ReplaceOnce(text, "15.         ConSus", "15.000000001ConSus");
    // The caption fills its field and has spaces of its own, which the parser must keep inside the
    // text.
    ReplaceOnce(text, "D1_Ditch                  Location", "A long location caption ab Location");
    // Tabs instead of spaces, and the keyword in lower case.
    ReplaceOnce(text, "0.09        CntOmSusSol", "0.09\t\tcntomsussol");
    // Month name and hour marker in the other case; the load count checked below shows this date
    // still parses.
    ReplaceOnce(text, "01-May-1981-09h00", "01-may-1981-09H00");
    Diagnostics d;
    const ModelInput in = ParseInput(text, "12", d);
    ASSERT_TRUE(d.Errors.empty()) << d.Errors.front().Text;
    EXPECT_DOUBLE_EQ(in.ConSus, 15.000000001);
    EXPECT_DOUBLE_EQ(in.CntOmSusSol, 0.09);
    EXPECT_EQ(in.Info[0].second, "A long location caption ab");
    EXPECT_EQ(in.Loads.size(), 3u);
}

// One input the parser refuses or warns about: the text replaced in a scenario file and the
// message it must then produce.
struct BadInput {
    // Also serves as the test name, so it must stay unique and made only of letters, digits and
    // underscores.
    const char* Name;
    // Must occur in the file; ReplaceOnce fails otherwise.
    const char* From;
    const char* To;
    bool IsError;         // else a warning
    const char* Keyword;  // of the message
    const char* LineOf;   // text on the reported line in the changed file; "" for no line
    const char* Text;     // part of the message
    const char* File = "ditch.txw";  // the input changed
    const char* From2 = nullptr;     // a second change, if any
    const char* To2 = nullptr;
};

// Runs once for each BadInput in the list below.
class ModelParserBad : public ::testing::TestWithParam<BadInput> {};

TEST_P(ModelParserBad, ReportsLineKeywordAndMessage)
{
    const BadInput& c = GetParam();
    // File is ditch.txw unless a case names another; the pond case does.
    std::string text = ReadFile(std::string(KAVELO_MODEL_DATA) + "/" + c.File);
    ReplaceOnce(text, c.From, c.To);
    // The second change applies to the text already changed by the first one.
    if (c.From2) ReplaceOnce(text, c.From2, c.To2);
    Diagnostics d;
    ParseInput(text, "12", d);
    // A case looks only in the list of its own kind.
    const auto& list = c.IsError ? d.Errors : d.Warnings;
    ASSERT_FALSE(list.empty()) << c.Name;
    if (!c.IsError) {
        // A warning case must leave the input acceptable, with no error of any kind.
        EXPECT_TRUE(d.Errors.empty()) << d.Errors.front().Text;
    }
    bool found = false;
    for (const Message& m : list) {
        // A message matches on the exact keyword and on a part of its text. Every matching message
        // must carry the expected line.
        if (m.Keyword != c.Keyword || m.Text.find(c.Text) == std::string::npos) continue;
        found = true;
        EXPECT_EQ(m.Line, *c.LineOf ? LineOf(text, c.LineOf) : 0) << c.Name;
    }
    // On failure this names the first message of the list, which usually shows what the parser
    // reported instead.
    EXPECT_TRUE(found) << c.Name << ": first message " << list.front().Keyword << ": " << list.front().Text;
}

// 29 Feb 1981 fails because 1981 is no leap year, and 31 Apr fails because April has 30 days.
// 1e-320 is below the smallest normal double and 1e308 is near the largest. 1e20 exceeds any int
// yet is reported with the same [1|1000] range as 0. 73050 days is 200 years of 365.25 days. A
// 0.05 m horizon split in 2 gives the 0.025 m top layer the warning quotes. The OptLoa cases swap
// drift-only for a lateral-entry option and leave out one part that option needs.
INSTANTIATE_TEST_SUITE_P(
    Model, ModelParserBad,
    ::testing::Values(
        BadInput{"DateThatDoesNotExist", "31-Dec-1982 TimEnd", "29-Feb-1981 TimEnd", true, "TimEnd",
                 "29-Feb-1981 TimEnd", "not an existing date"},
        BadInput{"EndBeforeStart", "31-Dec-1982 TimEnd", "31-Dec-1979 TimEnd", true, "TimEnd", "31-Dec-1979 TimEnd",
                 "later than TimStart"},
        BadInput{"MissingEndTable", "0.3          \r\nend_table", "0.3          \r\n", true, "table WaterBody",
                 "table WaterBody", "has no end_table"},
        BadInput{"MissingEndTableAtEndOfFile", "table HorVertProfiles\r\nend_table", "table HorVertProfiles\r\n", true,
                 "table HorVertProfiles", "table HorVertProfiles", "has no end_table"},
        BadInput{"MetaboliteCycle", "0.3  MET1 -> MET2", "0.3  MET1 -> MET2\r\n0.1  MET2 -> MET1", true,
                 "table FraPrtDau", "0.1  MET2 -> MET1", "cycle"},
        BadInput{"FractionsAboveOne", "0.3  MET1 -> MET2", "0.3  MET1 -> MET2\r\n0.8  MET1 -> MET2", true,
                 "table FraPrtDauWat", "0.8  MET1 -> MET2", "more than 1"},
        BadInput{"UnknownCodeInPairs", "0.3  MET1 -> MET2", "0.3  MET1 -> MET9", true, "table FraPrtDauWat",
                 "MET1 -> MET9", "MET9"},
        BadInput{"NegativeHalfLife", "10.         DT50WatRef_MET1", "-1.         DT50WatRef_MET1", true,
                 "DT50WatRef_MET1", "-1.         DT50WatRef_MET1", "out of range"},
        BadInput{"NotANumber", "100.        KomSed_PAR", "1.0e5x      KomSed_PAR", true, "KomSed_PAR",
                 "1.0e5x      KomSed_PAR", "not a valid number"},
        BadInput{"NaN", "100.        KomSed_PAR", "nan         KomSed_PAR", true, "KomSed_PAR",
                 "nan         KomSed_PAR", "not a valid number"},
        BadInput{"Duplicate", "0.          AmaMphWatLay", "1.          ConSus (g.m-3)\r\n0.          AmaMphWatLay",
                 true, "ConSus", "1.          ConSus", "duplicate"},
        BadInput{"UnknownOption", "Day         OptDelTimPrn", "Fortnight   OptDelTimPrn", true, "OptDelTimPrn",
                 "Fortnight   OptDelTimPrn", "unknown option"},
        BadInput{"MissingRequired", "100.        KomSed_MET2", "", true, "KomSed_MET2", "", "missing"},
        BadInput{"UnknownSubstanceCode", "150.        MolMas_MET2", "150.        MolMas_MET3", true, "MolMas_MET3",
                 "MolMas_MET3", "not in the compounds table"},
        BadInput{"TargetLayerThickerThanProfile", "0.01        ThiLayTgt1", "0.5         ThiLayTgt1", true,
                 "ThiLayTgt1", "0.5         ThiLayTgt1", "thicker than the sediment profile"},
        BadInput{"NoSegments", "100.      5         1.", "100.      0         1.", true, "NumSeg",
                 "100.      0         1.", "[1|1000]"},
        BadInput{"PorosityOfOne", "3         800.      0.09      0.6", "3         800.      0.09      1.0", true,
                 "ThetaSat", "3         800.      0.09      1.0", "(0|1)"},
        BadInput{"BadLoadDate", "01-May-1981-09h00", "31-Apr-1981-09h00", true, "table Loadings",
                 "31-Apr-1981-09h00", "not an existing date"},
        BadInput{"DenormalLength", "100.      5         1.", "1e-320    5         1.", true, "Len",
                 "1e-320    5         1.", "beyond the magnitudes the model computes with"},
        BadInput{"HugeMolarMass", "150.        MolMas_MET2", "1e308       MolMas_MET2", true, "MolMas_MET2",
                 "1e308       MolMas_MET2", "beyond the magnitudes"},
        BadInput{"SegmentCountBeyondInt", "100.      5         1.", "100.      1e20      1.", true, "NumSeg",
                 "100.      1e20      1.", "[1|1000]"},
        BadInput{"TenThousandYears", "31-Dec-1982 TimEnd", "31-Dec-9999 TimEnd", true, "TimEnd", "31-Dec-9999 TimEnd",
                 "more than the 73050 days (200 years)"},
        BadInput{"ReferenceTemperatureNearAbsoluteZero", "20.         TemRefTraWat_PAR", "-273.       TemRefTraWat_PAR",
                 true, "TemRefTraWat_PAR", "-273.       TemRefTraWat_PAR", "out of range [-100|100]"},
        BadInput{"HugeActivationEnthalpy", "65.4        MolEntTraWat_PAR", "1e25        MolEntTraWat_PAR", true,
                 "MolEntTraWat_PAR", "1e25        MolEntTraWat_PAR", "out of range [-1000|1000]"},
        BadInput{"UnknownKeyword", "0.          AmaMphWatLay", "0.          AmaMphWatLay\r\n3.          FooBar (m) ! x",
                 false, "FooBar", "FooBar", "unknown keyword"},
        BadInput{"OutsideTheDocumentedRange", "10.         DT50WatRef_PAR", "2E5         DT50WatRef_PAR", false,
                 "DT50WatRef_PAR", "2E5         DT50WatRef_PAR", "outside the documented range [0.1|100000]"},
        BadInput{"CoarseTopLayer", "0.01      2         \r\n0.02", "0.05      2         \r\n0.02", false, "ThiHor",
                 "0.05      2         \r\n0.02", "top sediment layer is 0.025 m thick"},
        BadInput{"UnitMismatch", "ConSus (g.m-3)", "ConSus (mg.L-1)", false, "ConSus", "ConSus (mg.L-1)",
                 "differs from the expected (g.m-3)"},
        BadInput{"LoadOutsideTheRun", "01-May-1982-09h00", "01-May-1990-09h00", false, "table Loadings",
                 "01-May-1990-09h00", "outside the run"},
        BadInput{"LateralFilesNotRead", "table Loadings", "table Soil Substances\r\n/d/x_p.txt \r\nend_table\r\ntable Loadings",
                 false, "table Soil Substances", "table Soil Substances", "named for a drift-only run"},
        BadInput{"DrainageWithoutItsFile", "DriftOnly   OptLoa", "MACRO       OptLoa\r\n100.        WidFldDra (m)", true, "OptLoa",
                 "MACRO       OptLoa", "drainage entries need their lateral-entry file in table Soil Substances"},
        BadInput{"DrainageWithoutTheFieldWidth", "DriftOnly   OptLoa",
                 "MACRO       OptLoa\r\ntable Soil Substances\r\nd.m2t \r\nend_table", true, "WidFldDra", "",
                 "required keyword is missing"},
        BadInput{"RunOffWithoutTheErodingWidth", "DriftOnly   OptLoa",
                 "PRZM        OptLoa\r\n100.        WidFldRnf (m)\r\ntable Soil Substances\r\nr.p2t \r\nend_table", true,
                 "WidFldErs", "", "required keyword is missing"},
        BadInput{"DrainageFromAFieldOfWidthZero", "DriftOnly   OptLoa",
                 "MACRO       OptLoa\r\n0.          WidFldDra (m)\r\ntable Soil Substances\r\nd.m2t \r\nend_table", true,
                 "WidFldDra", "0.          WidFldDra", "width of the field contributing drainage is 0"},
        BadInput{"RunOffFromAFieldOfWidthZero", "DriftOnly   OptLoa",
                 "PRZM        OptLoa\r\n0.          WidFldRnf (m)\r\n0.          WidFldErs (m)\r\ntable Soil "
                 "Substances\r\nr.p2t \r\nend_table",
                 true, "WidFldRnf", "0.          WidFldRnf", "width of the field contributing run-off is 0"},
        BadInput{"RunOffIntoAPondFromAnAreaOfZero", "0.45        AreaSurPndInp", "0.          AreaSurPndInp", true,
                 "AreaSurPndInp", "0.          AreaSurPndInp", "area of the field around the pond is 0", "pond.txw",
                 "DriftOnly   OptLoa",
                 "PRZM        OptLoa\r\n0.          AreaErsSurPndInp (ha)\r\ntable Soil Substances\r\nr.p2t \r\nend_table"},
        BadInput{"TreatedUpstreamOfAWaterBodyWithoutOne", "DriftOnly   OptLoa",
                 "DriftOnly   OptLoa\r\nYes         OptUpsInp\r\n0.5         RatAreaUpsApp (-)", false, "OptUpsInp",
                 "Yes         OptUpsInp", "only a watercourse has an upstream catchment"},
        BadInput{"StripRunOffReductionAboveOne", "DriftOnly   OptLoa",
                 "PRZM        OptLoa\r\n100.        WidFldRnf (m)\r\n0.          WidFldErs (m)\r\n1.5         FraRedRnf (-)\r\n"
                 "table Soil Substances\r\nr.p2t \r\nend_table",
                 true, "FraRedRnf", "1.5         FraRedRnf", "out of range [0|1]"},
        BadInput{"StripErodedReductionBelowZero", "DriftOnly   OptLoa",
                 "PRZM        OptLoa\r\n100.        WidFldRnf (m)\r\n0.          WidFldErs (m)\r\n-0.1        FraRedErs (-)\r\n"
                 "table Soil Substances\r\nr.p2t \r\nend_table",
                 true, "FraRedErs", "-0.1        FraRedErs", "out of range [0|1]"},
        BadInput{"StripOnADriftOnlyRun", "DriftOnly   OptLoa", "DriftOnly   OptLoa\r\n0.8         FraRedRnf (-)", false, "FraRedRnf",
                 "0.8         FraRedRnf", "acts on run-off and erosion only"},
        BadInput{"UnknownTable", "table HorVertProfiles", "table Extra\r\n1 2\r\nend_table\r\ntable HorVertProfiles", false,
                 "table Extra", "table Extra", "unknown table"}),
    [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
