// The expected size of a run's graph output, and the compounds it is counted for.
#include "WriterFixture.h"

#include "TOutputSize.h"
#include "TSaveToKaveloMFile.h"


using namespace writertest;

namespace {

TEST(OutputSize, GrowsWithThePrintStepTheFilesAndTheCompounds)
{
    TOutputSizeChoice daily;
    daily.Days = 7305;  // 20 years
    daily.Concentrations = true;
    // a row per day, five numbers and a time stamp
    EXPECT_DOUBLE_EQ(TOutputSize::ExpectedBytes(daily), 7307 * (5 * 15 + 30));

    TOutputSizeChoice hourly = daily;
    hourly.PrintOption = 1;
    // Hourly printing gives about 24 times the rows of daily printing.
    EXPECT_NEAR(TOutputSize::ExpectedBytes(hourly) / TOutputSize::ExpectedBytes(daily), 24, 0.01);

    TOutputSizeChoice everything = hourly;
    everything.MassBalanceWater = everything.MassBalanceSediment = everything.Distribution = everything.LateralFluxes =
        everything.Hydrology = true;
    everything.Compounds = 3;
    // All outputs for 3 compounds give 7305*24+2 rows. Each row holds 2+34*3 = 104 numbers at 15
    // bytes plus 480 further bytes, 2040 bytes in all.
    EXPECT_DOUBLE_EQ(TOutputSize::ExpectedBytes(everything), (7305 * 24 + 2) * ((2 + 34 * 3) * 15 + 30.0 * 16));

    TOutputSizeChoice other = daily;
    other.PrintOption = 7;
    other.PrintDays = 10;
    // PrintOption 7 prints every PrintDays days, giving 730.5+2 rows with no rounding.
    EXPECT_DOUBLE_EQ(TOutputSize::ExpectedBytes(other), (7305 / 10.0 + 2) * (5 * 15 + 30));

    TOutputSizeChoice none = daily;
    none.Concentrations = false;
    // With no graph output chosen, the expected size is exactly 0.
    EXPECT_EQ(TOutputSize::ExpectedBytes(none), 0);

    const struct {
        TOutputSizeChoice Choice;
        const char* Text;
    } texts[] = {
        {daily, "Expected size of the graph output: about 767 kB (1 compound)"},
        {everything, "Expected size of the graph output: about 358 MB (3 compounds)"},
        {none, "No graph output"},
    };
    for (const auto& t : texts) EXPECT_EQ(TOutputSize::Text(t.Choice).toStdString(), t.Text);
}

class OutputSizeCompounds : public WriterTest {};

TEST_F(OutputSizeCompounds, AreTheCompoundsTheInputFileLists)
{
    // For runs 1, 4 and 5, counts the lines between "table compounds" and "end_table" in the
    // written input and expects Compounds to return that many for the run's substance and
    // lateral-entry type.
    for (int run : {1, 4, 5}) {
        const QStringList lines = Write(run, false);
        qsizetype first = -1;
        for (qsizetype i = 0; i < lines.size() && first < 0; ++i)
            if (lines[i].startsWith(QStringLiteral("table compounds"))) first = i;
        ASSERT_GE(first, 0) << run;
        qsizetype listed = 0;
        for (qsizetype i = first + 1; i < lines.size() && !lines[i].startsWith(QStringLiteral("end_table")); ++i) ++listed;
        const auto runs = TCollectionGenerator::GenRun(run, false);
        EXPECT_EQ(TRunInputGather::Compounds(runs->Item(0)->SUBSTANCEGUID(), runs->Item(0)->LATERALENTRYTYPEID()).size(), listed) << run;
    }
    // An unknown substance GUID yields no compounds.
    EXPECT_TRUE(TRunInputGather::Compounds(QStringLiteral("{00000000-0000-0000-0000-00000000dead}"), 3).isEmpty());
}

}  // namespace
