/*
 * Tests the reader of the model's CSV output files. Each test writes files named "12_<kind>.csv"
 * or "12_<kind>_<p|mN>.csv" into a temporary folder, calls an EnsureReadFiles method with folder,
 * run and substance number, and then checks the rows from the matching Get method or the exact
 * error text that ErrorOf captures. FReader keeps its rows across calls within one test, so the
 * tests can check several things: rows of several substances append to one table, a substance file
 * is read only once, and a failed load leaves the table as it was and is not recorded as loaded.
 * The last tests cover file names and CsvField.
 */
#include "DateTimeUtils.h"
#include "Exceptions.h"
#include "NullValues.h"
#include "TCsvText.h"
#include "TRead_KAVELOCSVFiles.h"
#include "TempDir.h"
#include "CaseName.h"

#include <QDir>

namespace {
// Title line starting with "*"; every concentration file begins with it, so the reader must pass
// over it before the header.
const QByteArray kConcTitle = "* Table: Concentrations in water and sediment of substance Dummy_p\r\n";
const QByteArray kConcHeader1 = "Time,Date,Con_diss,Con_total,Cnt_sed1,Cnt_OMsed1,Con_sed1\r\n";
// Ten columns with the second sediment layer; kConcHeader1 above has the seven without it.
const QByteArray kConcHeader2 = "Time,Date,Con_diss,Con_total,Cnt_sed1,Cnt_OMsed1,Con_sed1,Cnt_sed2,Cnt_OMsed2,Con_sed2\r\n";
// Two rows of ten fields each; the second row's Con_sed1 is 5.5, which the header cases check.
const QByteArray kConcRows2 = "0.0417,01-Jan-1980-01h00,1.0,2.0,3.0,4.0,5.0,6.0,7.0,8.0\r\n"
                              "0.0833,01-Jan-1980-02h00,1.5,2.5,3.5,4.5,5.5,6.5,7.5,8.5\r\n";
}  // namespace

// gtest builds a new fixture for each test, so each test starts with an empty FReader.
class CSVFilesTest : public TempDirTest {
protected:
    // Writes a file of run 12 into the run folder.
    void Write(const QString& aName, const QByteArray& aContent) { WriteBytes(QStringLiteral("12_") + aName, aContent); }
    QString Dir() const { return FDir.path(); }  // without the trailing delimiter, as callers may pass it
    TRead_KAVELOCSVFiles FReader;
};

// One header line to try, whether the second layer is asked for, and the expected list of missing
// words.
struct HeaderCase {
    const char* name;
    QByteArray header;
    bool secondLayer;
    const char* missing;  // the words of the message when the header is not found, else nullptr
    // Lets gtest print a failing case by its name instead of its bytes.
    friend void PrintTo(const HeaderCase& c, std::ostream* os) { *os << c.name; }
};

class ConcentrationHeaderTest : public CSVFilesTest, public ::testing::WithParamInterface<HeaderCase> {};

TEST_P(ConcentrationHeaderTest, FindsTheHeaderByItsWords)
{
    const HeaderCase& c = GetParam();
    // The comment line holds TIME and DATE among other text, yet the two rows counted below show
    // the header is still found on its own line.
    Write("ConcentrationsTgt_p.csv", kConcTitle + "* comment, with Time and Date\r\n" + c.header + kConcRows2);
    if (c.missing) {
        // The message lists the wanted words in upper case, comma-joined: ten with the second
        // layer, seven without.
        EXPECT_EQ(ErrorOf([&] { FReader.EnsureReadFilesConcentrationsTgt(Dir(), "12", 0, c.secondLayer); }),
                  std::string("TVelderwerkFileReader.LocateByLineWithWords : Could not locate line=\"") + c.missing + "\"");
        EXPECT_TRUE(FReader.GetConcentrationsTgt().empty());
        return;
    }
    FReader.EnsureReadFilesConcentrationsTgt(Dir(), "12", 0, c.secondLayer);
    ASSERT_EQ(FReader.GetConcentrationsTgt().size(), 2u) << c.name;
    // Every case expects 5.5 here, even the one whose header lists the columns in another order,
    // so the header words only locate the line and the values are read by their fixed position.
    EXPECT_EQ(FReader.GetConcentrationsTgt()[1].Con_sed1, 5.5) << c.name;
}

// "words inside longer titles" asks for no second layer, so the seven words are found inside
// titles like "xTIMEx" and the extra columns a, b, c do no harm.
INSTANTIATE_TEST_SUITE_P(
    Cases, ConcentrationHeaderTest,
    ::testing::Values(
        HeaderCase{"as written", kConcHeader2, true, nullptr},
        HeaderCase{"lower case", kConcHeader2.toLower(), true, nullptr},
        HeaderCase{"other order and separators", "date; time | CON_TOTAL CON_DISS con_sed1 cnt_omsed1 CNT_SED1 "
                                                 "cnt_sed2 cnt_omsed2 con_sed2\r\n", true, nullptr},
        HeaderCase{"words inside longer titles", "xTIMEx,DATE(d),CON_DISS(mg/L),CON_TOTAL(mg/L),CNT_SED1(mg/kg),"
                                                 "CNT_OMSED1(mg/kg),CON_SED1(mg/L),a,b,c\r\n", false, nullptr},
        HeaderCase{"second layer words missing", kConcHeader1, true,
                   "TIME,DATE,CON_DISS,CON_TOTAL,CNT_SED1,CNT_OMSED1,CON_SED1,CNT_SED2,CNT_OMSED2,CON_SED2"},
        HeaderCase{"one word missing", "Time,Date,Con_total,Cnt_sed1,Cnt_OMsed1,Con_sed1\r\n", false,
                   "TIME,DATE,CON_DISS,CON_TOTAL,CNT_SED1,CNT_OMSED1,CON_SED1"}),
    [](const auto& aInfo) { return CaseName(aInfo.index, aInfo.param.name); });

TEST_F(CSVFilesTest, ReadsEveryFieldOfAConcentrationRow)
{
    Write("ConcentrationsTgt_p.csv", kConcTitle + kConcHeader2 + kConcRows2);
    // A trailing "/" on the folder gives the same file as the folder without it.
    FReader.EnsureReadFilesConcentrationsTgt(Dir() + "/", "12", 0, true);
    const TConcentrationTgt& r = FReader.GetConcentrationsTgt()[0];
    // SubstanceNo comes from the call's substance argument, not from the file.
    EXPECT_EQ(r.SubstanceNo, 0);
    EXPECT_EQ(r.Time, 0.0417);
    // "01-Jan-1980-01h00" is the day plus one hour, a fraction of a day, hence EXPECT_NEAR.
    EXPECT_NEAR(r.Date, EncodeDate(1980, 1, 1) + EncodeTime(1, 0, 0, 0), 1e-9);
    EXPECT_EQ((std::vector<double>{r.Con_diss, r.Con_total, r.Cnt_sed1, r.Cnt_OMsed1, r.Con_sed1, r.Cnt_sed2, r.Cnt_OMsed2,
                                   r.Con_sed2}),
              (std::vector<double>{1, 2, 3, 4, 5, 6, 7, 8}));
}

TEST_F(CSVFilesTest, ColumnNotesAboveTheHeaderAreSkipped)
{
    // the model explains each column on its own comment line before the header
    Write("Hydrology.csv", "* model run 12\r\n* Hydrology of the downstream segment\r\n* TIME   days since start\r\n"
                           "* DATE   dd-Mon-yyyy-HHhMM\r\n* WATER_DEPTH in m, DISCHARGE in m3/h\r\n"
                           "TIME,DATE,WATER_DEPTH,DISCHARGE\r\n0.041667,01-Jan-1980-01h00,3.000000E-01,1.250000E+00\r\n");
    FReader.EnsureReadFilesHydrology(Dir(), "12");
    ASSERT_EQ(FReader.GetHydrology().size(), 1u);
    EXPECT_EQ(FReader.GetHydrology()[0].Time, 0.041667);
    // "3.000000E-01" parses to the same double as 0.3, so exact equality holds.
    EXPECT_EQ(FReader.GetHydrology()[0].Water_depth, 0.3);
    EXPECT_EQ(FReader.GetHydrology()[0].Discharge, 1.25);
}

TEST_F(CSVFilesTest, WithoutTheSecondLayerItsFieldsStayNull)
{
    Write("ConcentrationsTgt_p.csv", kConcTitle + kConcHeader2 + kConcRows2);
    // Without the second layer the sed2 fields get the null marker even though the file has those
    // columns.
    FReader.EnsureReadFilesConcentrationsTgt(Dir(), "12", 0, false);
    for (const TConcentrationTgt& r : FReader.GetConcentrationsTgt()) {
        EXPECT_TRUE(IsNullDouble(r.Cnt_sed2) && IsNullDouble(r.Cnt_OMsed2) && IsNullDouble(r.Con_sed2));
        EXPECT_FALSE(IsNullDouble(r.Con_sed1));
    }
}

TEST_F(CSVFilesTest, RowsWrittenOtherwiseAfterPlainOnesReadAsTheirPlainTwins)
{
    // blanks, a plus sign, an LF line end and a doubled separator after plain rows
    const QByteArray plain = "0.5,01-Jan-1980-12h00,1.25,2,3,4,5\r\n1,02-Jan-1980,7e-3,8,9,10,11\r\n";
    // The first row of kConcRows2 with its last three values cut off matches the seven columns of
    // kConcHeader1, followed by two plain rows, three rows in all.
    Write("ConcentrationsTgt_p.csv", kConcTitle + kConcHeader1 + kConcRows2.left(kConcRows2.indexOf('\n') + 1).replace(",6.0,7.0,8.0", "") + plain);
    Write("ConcentrationsTgt_m1.csv",
          kConcTitle + kConcHeader1 + kConcRows2.left(kConcRows2.indexOf('\n') + 1).replace(",6.0,7.0,8.0", "") +
              "0.5, 01-Jan-1980-12h00 ,+1.25,2,3,,4,5\n1,02-Jan-1980,7e-3,8,9,10,11\r\n");
    FReader.EnsureReadFilesConcentrationsTgt(Dir(), "12", 0, false);
    FReader.EnsureReadFilesConcentrationsTgt(Dir(), "12", 1, false);
    const auto& rows = FReader.GetConcentrationsTgt();
    ASSERT_EQ(rows.size(), 6u);
    // Rows 0 to 2 come from substance 0 and rows 3 to 5 from substance 1, appended in call order.
    for (size_t r = 0; r < 3; ++r) {
        const TConcentrationTgt& a = rows[r];
        const TConcentrationTgt& b = rows[r + 3];
        EXPECT_EQ(b.SubstanceNo, 1);
        EXPECT_EQ((std::vector<double>{a.Time, a.Date, a.Con_diss, a.Con_total, a.Cnt_sed1, a.Cnt_OMsed1, a.Con_sed1}),
                  (std::vector<double>{b.Time, b.Date, b.Con_diss, b.Con_total, b.Cnt_sed1, b.Cnt_OMsed1, b.Con_sed1}))
            << "row " << r;
    }
    // Checked against literal numbers as well, so that the twins cannot merely agree on a wrong
    // value.
    EXPECT_EQ(rows[1].Con_diss, 1.25);
    EXPECT_EQ(rows[2].Con_diss, 7e-3);
}

TEST_F(CSVFilesTest, SubstancesShareOneTableAndAreReadOnce)
{
    Write("ConcentrationsTgt_p.csv", kConcTitle + kConcHeader2 + kConcRows2);
    Write("ConcentrationsTgt_m1.csv", kConcTitle + kConcHeader2 + "1,02-Jan-1980,9,9,9,9,9,9,9,9\r\n");
    FReader.EnsureReadFilesConcentrationsTgt(Dir(), "12", 0, true);
    FReader.EnsureReadFilesConcentrationsTgt(Dir(), "12", 1, true);
    FReader.EnsureReadFilesConcentrationsTgt(Dir(), "12", 0, true);
    std::vector<std::pair<int, double>> rows;
    for (const TConcentrationTgt& r : FReader.GetConcentrationsTgt()) rows.emplace_back(r.SubstanceNo, r.Con_diss);
    // The repeated call for substance 0 added nothing: three rows, in load order.
    EXPECT_EQ(rows, (std::vector<std::pair<int, double>>{{0, 1.0}, {0, 1.5}, {1, 9.0}}));

    // a file changed on disk is not read again
    Write("ConcentrationsTgt_m1.csv", "garbage");
    FReader.EnsureReadFilesConcentrationsTgt(Dir(), "12", 1, true);
    EXPECT_EQ(FReader.GetConcentrationsTgt().size(), 3u);
}

TEST_F(CSVFilesTest, AFailedLoadKeepsTheRowsOfEarlierSubstances)
{
    Write("ConcentrationsTgt_p.csv", kConcTitle + kConcHeader2 + kConcRows2);
    // The second row's date "x" cannot be decoded, which raises EConvertError.
    Write("ConcentrationsTgt_m1.csv", kConcTitle + kConcHeader2 + "1,02-Jan-1980,9,9,9,9,9,9,9,9\r\n1,x,9,9,9,9,9,9,9,9\r\n");
    FReader.EnsureReadFilesConcentrationsTgt(Dir(), "12", 0, true);
    EXPECT_THROW(FReader.EnsureReadFilesConcentrationsTgt(Dir(), "12", 1, true), EConvertError);
    // Two rows means even the good first row of substance 1 was dropped and only substance 0's
    // rows remain.
    ASSERT_EQ(FReader.GetConcentrationsTgt().size(), 2u);
    EXPECT_EQ(FReader.GetConcentrationsTgt()[1].SubstanceNo, 0);
}

// Rows appended after the two good ones, with the exact message their load must fail with.
struct BadRowCase {
    const char* name;
    QByteArray rows;
    const char* message;
    friend void PrintTo(const BadRowCase& c, std::ostream* os) { *os << c.name; }
};

class BadConcentrationRowTest : public CSVFilesTest, public ::testing::WithParamInterface<BadRowCase> {};

TEST_P(BadConcentrationRowTest, FailsTheLoadAndLeavesTheTableAsItWas)
{
    const BadRowCase& c = GetParam();
    Write("ConcentrationsTgt_p.csv", kConcTitle + kConcHeader2 + kConcRows2 + c.rows);
    // The failure discards the two good rows of the same file too, as the empty table below shows.
    EXPECT_EQ(ErrorOf([&] { FReader.EnsureReadFilesConcentrationsTgt(Dir(), "12", 0, true); }), c.message) << c.name;
    EXPECT_TRUE(FReader.GetConcentrationsTgt().empty());
    // not recorded as loaded: a repaired file is read on the next call
    Write("ConcentrationsTgt_p.csv", kConcTitle + kConcHeader2 + kConcRows2);
    FReader.EnsureReadFilesConcentrationsTgt(Dir(), "12", 0, true);
    EXPECT_EQ(FReader.GetConcentrationsTgt().size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BadConcentrationRowTest,
    ::testing::Values(
        BadRowCase{"11 values", "1,01-Jan-1980,1,2,3,4,5,6,7,8,9\r\n", "TFileReader.ReadFileAsTable : More than 10 values on line 2"},
        BadRowCase{"too few values", "1,01-Jan-1980,1,2,3,4,5,6,7\r\n", "'' is not a valid floating point value"},
        BadRowCase{"empty line", "\r\n", "'' is not a valid floating point value"},
        BadRowCase{"not a number", "1,01-Jan-1980,1;5,2,3,4,5,6,7,8\r\n", "'1;5' is not a valid floating point value"},
        BadRowCase{"bad timestamp", "1,1-Jan-1980,1,2,3,4,5,6,7,8\r\n", "Unable to decode timestamp \"1-Jan-1980\" in kavelo out file"},
        BadRowCase{"bad month", "1,01-Jax-1980-03h00,1,2,3,4,5,6,7,8\r\n",
                   "SpecialDateUtils.DecodeDateDDSMMMSYYYY : Unable to decode month \"JAX\" in kavelo out file."}),
    [](const auto& aInfo) { return CaseName(aInfo.index, aInfo.param.name); });

TEST_F(CSVFilesTest, AFileCutInsideItsLastRowIsRefusedNamingTheLine)
{
    // the model was stopped while it wrote "2.75e-02"
    for (const QByteArray& tail : {QByteArray("1,02-Jan-1980,1,2,3,4,5,6,7,2.75"), QByteArray("1,02-Jan-1980,1,2,3,4,5,6,7,2.75\n"),
                                   QByteArray("1,02-Jan")}) {
        // The tail is the fifth line of the file, after title, header and two rows.
        Write("ConcentrationsTgt_p.csv", kConcTitle + kConcHeader2 + kConcRows2 + tail);
        // The message names the full path that SubstanceFileName builds for substance 0.
        const QString path = TRead_KAVELOCSVFiles::SubstanceFileName(Dir(), "12", "ConcentrationsTgt", 0);
        EXPECT_EQ(ErrorOf([&] { FReader.EnsureReadFilesConcentrationsTgt(Dir(), "12", 0, true); }),
                  "TRead_KAVELOCSVFiles.EnsureReadFilesConcentrationsTgt : File \"" + path.toStdString() +
                      "\" is incomplete: line 5 has no line end")
            << tail.toStdString();
        EXPECT_TRUE(FReader.GetConcentrationsTgt().empty());
    }
    Write("Hydrology.csv", "TIME,DATE,WATER_DEPTH,DISCHARGE\r\n1,01-Jan-1980,0.3,1e-2\r\n2,02-Jan-1980,0.4,2");
    EXPECT_NE(ErrorOf([&] { FReader.EnsureReadFilesHydrology(Dir(), "12"); }).find("is incomplete: line 3 has no line end"), std::string::npos);
}

TEST_F(CSVFilesTest, ReadsTheOtherKinds)
{
    // Substance 2 reads the "_m2" file.
    Write("MassBalanceWaterLayer_m2.csv", "* mass balance\r\nTIME,DATE,REMAINING,SPRAY_DRIFT,ATM_DEPOSIT,DRAINAGE,RUNOFF,"
                                          "TO_SEDIM,FROM_SEDIM,DOWNSTREAM,UPSTREAM,TRANSFORMED,FORMED,VOLATILIZED\r\n"
                                          "1,01-Jan-1980,1,2,3,4,5,6,7,8,9,10,11,12\r\n");
    Write("MassBalanceSediment_p.csv", "TIME,DATE,CURRENT,EROSION,FROM_WATER,TO_WATER,TRANSFORMED,FORMED,DOWNWARD\r\n"
                                       "1,01-Jan-1980,1,2,3,4,5,6,7\r\n");
    // Blanks around every field of a row are accepted.
    Write("Distribution_p.csv", "TIME,DATE,WATER_DISS,SUSP_SOLIDS,MACROPHYTES,SED_POREW,SED_SORBED\r\n"
                                "1 , 01-Jan-1980 , 1 , 2 , 3 , 4 , 5\r\n");
    // These header words contain blanks and are in mixed case.
    Write("LateralFluxes_p.csv", "Time,Date,Drain flow,Drain flux,Runoff flow,Runoff flux,Erosion flux\r\n"
                                 "1,01-Jan-1980,1,2,3,4,5\r\n");
    Write("Hydrology.csv", "TIME,DATE,WATER_DEPTH,DISCHARGE\r\n1,01-Jan-1980,0.3,1e-2\r\n2,02-Jan-1980,0.4,2E-2\r\n");

    EXPECT_TRUE(TRead_KAVELOCSVFiles::ExistsFileMassBalanceWaterLayer(Dir(), "12", 2));
    // Only the "_m2" file exists, so substance 0's file is reported missing.
    EXPECT_FALSE(TRead_KAVELOCSVFiles::ExistsFileMassBalanceWaterLayer(Dir(), "12", 0));
    EXPECT_TRUE(TRead_KAVELOCSVFiles::ExistsFileHydrology(Dir(), "12"));
    EXPECT_FALSE(TRead_KAVELOCSVFiles::ExistsFileHydrology(Dir(), "13"));

    FReader.EnsureReadFilesMassBalanceWaterLayer(Dir(), "12", 2);
    FReader.EnsureReadFilesMassBalanceSediment(Dir(), "12", 0);
    FReader.EnsureReadFilesDistribution(Dir(), "12", 0);
    FReader.EnsureReadFilesLateralFluxes(Dir(), "12", 0);
    FReader.EnsureReadFilesHydrology(Dir(), "12");
    // The second call adds nothing: two rows are expected below.
    FReader.EnsureReadFilesHydrology(Dir(), "12");

    const TMassBalanceWaterLayer& w = FReader.GetMassBalanceWaterLayer().at(0);
    EXPECT_EQ(w.SubstanceNo, 2);
    EXPECT_EQ((std::vector<double>{w.Remaining, w.Spray_drift, w.Atm_deposit, w.Drainage, w.Runoff, w.To_sedim, w.From_sedim,
                                   w.Downstream, w.Upstream, w.Transformed, w.Formed, w.Volatilized}),
              (std::vector<double>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
    const TMassBalanceSediment& s = FReader.GetMassBalanceSediment().at(0);
    EXPECT_EQ((std::vector<double>{s.Current, s.Erosion, s.From_water, s.To_water, s.Transformed, s.Formed, s.Downward}),
              (std::vector<double>{1, 2, 3, 4, 5, 6, 7}));
    const TDistribution& d = FReader.GetDistribution().at(0);
    EXPECT_EQ((std::vector<double>{d.Water_diss, d.Susp_solids, d.Macrophytes, d.Sedim_porew, d.Sedim_sorbed}),
              (std::vector<double>{1, 2, 3, 4, 5}));
    const TLateralFluxes& l = FReader.GetLateralFluxes().at(0);
    EXPECT_EQ((std::vector<double>{l.Drain_flow, l.Drain_flux, l.Runoff_flow, l.Runoff_flux, l.Erosion_flux}),
              (std::vector<double>{1, 2, 3, 4, 5}));
    ASSERT_EQ(FReader.GetHydrology().size(), 2u);
    EXPECT_EQ(FReader.GetHydrology()[1].Discharge, 0.02);
    // A date without a time of day decodes to midnight, equal to EncodeDate alone.
    EXPECT_EQ(FReader.GetHydrology()[1].Date, EncodeDate(1980, 1, 2));
}

TEST_F(CSVFilesTest, PreconditionsAreProgrammingErrors)
{
    // An empty folder or run and substance numbers -1 and 3 are refused as assertion failures,
    // while 0 and 2 are used above.
    EXPECT_THROW(FReader.EnsureReadFilesDistribution("", "12", 0), EAssertionFailed);
    EXPECT_THROW(FReader.EnsureReadFilesDistribution(Dir(), "", 0), EAssertionFailed);
    EXPECT_THROW(FReader.EnsureReadFilesDistribution(Dir(), "12", -1), EAssertionFailed);
    EXPECT_THROW(FReader.EnsureReadFilesDistribution(Dir(), "12", 3), EAssertionFailed);
    // No hydrology file was written in this test's folder, and reading it is refused as an
    // assertion failure.
    EXPECT_THROW(FReader.EnsureReadFilesHydrology(Dir(), "12"), EAssertionFailed);
}

TEST(CSVFileNamesTest, FollowTheSubstanceNumber)
{
    // Substance 0 gets the suffix "_p" and substance n the suffix "_mn"; a trailing "/" on the
    // folder is not doubled.
    EXPECT_EQ(TRead_KAVELOCSVFiles::SubstanceFileName("/r/KAVELO", "12", "ConcentrationsTgt", 0), "/r/KAVELO/12_ConcentrationsTgt_p.csv");
    EXPECT_EQ(TRead_KAVELOCSVFiles::SubstanceFileName("/r/KAVELO/", "12", "Distribution", 3), "/r/KAVELO/12_Distribution_m3.csv");
    EXPECT_EQ(TRead_KAVELOCSVFiles::HydrologyFileName("/r/KAVELO", "7"), "/r/KAVELO/7_Hydrology.csv");
}

// A text a spreadsheet would run as a formula is written as text; quoting as CSV wants it.
TEST(CsvText, NeutralisesFormulasAndQuotesWhatNeedsIt)
{
    const struct {
        const char* Text;
        const char* Field;
    } cases[] = {
        {"D1 ditch", "D1 ditch"},
        {"=HYPERLINK(\"http://x\")", "\"'=HYPERLINK(\"\"http://x\"\")\""},
        {"+1", "'+1"},
        {"-2,5", "\"'-2,5\""},
        {"@SUM(A1)", "'@SUM(A1)"},
        {"\tTab", "'\tTab"},
        {"a, b", "\"a, b\""},
        {"x = y", "x = y"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(CsvField(QString::fromUtf8(c.Text)), QByteArray(c.Field)) << c.Text;
}
