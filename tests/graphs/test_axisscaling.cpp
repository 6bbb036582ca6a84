/*
 * Tests the pure helpers behind the charts' axes and series. ScaleAxis turns a data minimum and
 * maximum into a sign, a range, an offset flag for each end and a zero-line flag, and
 * ApplyWaterDepthMinimum may then raise that range's lower end for a hydrology type.
 * AxisTickLabels turns a tick vector into text, checked both on fixed tables and on ticks built
 * with the chart's own tick step. Further tests read the hydrology type from a location caption,
 * fill a series from a table by field name, and check that every graph spec names fields its table
 * knows.
 */
#include "CaseName.h"
#include "ErrorOf.h"
#include "QtPrinters.h"
#include "TAxisScaling.h"
#include "TGraphSeries.h"
#include "THydrologyType.h"

#include <QSet>

#include <qcustomplot.h>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// One row of expected ScaleAxis output for the data range Min..Max: the sign, the axis range,
// whether each end gets an offset beyond the data, and whether a zero line is drawn.
struct TScaleCase {
    const char* Description;
    double Min, Max;
    TAxisSign Sign;
    double Lower, Upper;
    bool MinOffset, MaxOffset, ZeroLine;
};

class AxisScaling : public ::testing::TestWithParam<TScaleCase> {};

TEST_P(AxisScaling, GivesRangeOffsetsLabelsAndZeroLine)
{
    const TScaleCase& c = GetParam();
    // ScaleAxis sees only the two extremes, so each case stands alone with no chart or state.
    const TAxisScale s = ScaleAxis(c.Min, c.Max);
    EXPECT_EQ(s.Sign, c.Sign);
    EXPECT_DOUBLE_EQ(s.Lower, c.Lower);
    EXPECT_DOUBLE_EQ(s.Upper, c.Upper);
    EXPECT_EQ(s.MinOffset, c.MinOffset);
    EXPECT_EQ(s.MaxOffset, c.MaxOffset);
    EXPECT_EQ(s.ZeroLine, c.ZeroLine);
}

// Positive data is pinned to 0 and gets an offset only at the top (2..50 gives 0..50), negative
// data the mirror image, and mixed data keeps its own range with both offsets and a zero line.
// All-zero data widens to -1..1 so the axis never has zero width.
const TScaleCase kScaleCases[] = {
    {"positive from 0 to the maximum", 2, 50, TAxisSign::Positive, 0, 50, false, true, false},
    {"small positive values", 0, 0.005, TAxisSign::Positive, 0, 0.005, false, true, false},
    {"negative from the minimum to 0", -40, -1, TAxisSign::Negative, -40, 0, true, false, false},
    {"tiny negative values", -0.004, 0, TAxisSign::Negative, -0.004, 0, true, false, false},
    {"mixed stays automatic with a zero line", -3, 7, TAxisSign::Mixed, -3, 7, true, true, true},
    {"mixed with a range below 0.01", -0.002, 0.003, TAxisSign::Mixed, -0.002, 0.003, true, true, true},
    {"all zero is mixed and keeps a readable range", 0, 0, TAxisSign::Mixed, -1, 1, false, false, true},
};

// Each instance is named from its index and description, so a failure points at its row of the
// table.
INSTANTIATE_TEST_SUITE_P(Cases, AxisScaling, ::testing::ValuesIn(kScaleCases),
                         [](const auto& info) { return CaseName(info.index, info.param.Description); });

// Labels carry the fewest decimals that still tell neighbouring ticks apart, and floating noise
// such as 0.30000000000000004 or 5.5e-17 must print as 0.3 and 0.0. Values below the thousandths,
// or in the millions, share a superscript power of ten instead, and an exponent below -12 prints
// as 0.
TEST(AxisLabels, UseTheFewestDecimalsThatTellTheTicksApart)
{
    const struct {
        const char* Description;
        QVector<double> Ticks;
        QStringList Labels;
    } cases[] = {
        {"whole numbers carry no decimals", {0, 2, 4, 6}, {"0", "2", "4", "6"}},
        {"thousands stay plain numbers", {0, 2000, 4000, 6000}, {"0", "2000", "4000", "6000"}},
        {"tenths of a flat depth's range", {0, 0.1, 0.2, 0.30000000000000004}, {"0.0", "0.1", "0.2", "0.3"}},
        {"quarters need two decimals", {0, 0.25, 0.5, 0.75}, {"0.00", "0.25", "0.50", "0.75"}},
        {"a zoomed-in range shows enough decimals", {0.2998, 0.2999, 0.3, 0.3001}, {"0.2998", "0.2999", "0.3000", "0.3001"}},
        {"negative ticks and rounding noise at zero", {-1, -0.5, 5.5e-17, 0.5}, {"-1.0", "-0.5", "0.0", "0.5"}},
        {"ones read as plain numbers", {-1, 0, 1}, {"-1", "0", "1"}},
        {"thousandths stay plain numbers", {0, 0.001, 0.002, 0.003}, {"0.000", "0.001", "0.002", "0.003"}},
        {"smaller values share a power of ten", {0, 0.0001, 0.0002, 0.0003}, {"0", "1×10⁻⁴", "2×10⁻⁴", "3×10⁻⁴"}},
        {"small values with a fractional mantissa", {0.00005, 0.000075, 0.0001}, {"0.50×10⁻⁴", "0.75×10⁻⁴", "1.00×10⁻⁴"}},
        {"large values share a power of ten", {0, 5e6, 1e7}, {"0.0", "0.5×10⁷", "1.0×10⁷"}},
        {"an exponent below -12 reads zero", {-2.7e-15, 5e-13}, {"0", "0"}},
        {"a tick of its own", {0.3}, {"0.3"}},
        {"no ticks", {}, {}},
    };
    // The description is streamed into the failure so a mismatch names its row.
    for (const auto& c : cases) EXPECT_EQ(AxisTickLabels(c.Ticks), c.Labels) << c.Description;
}

// The tick step the chart's own ticker picks for a range.
class TStepOf : public QCPAxisTicker {
public:
    using QCPAxisTicker::getTickStep;
};

// Sweeps 5 lower ends by 7 widths, 35 ranges in all, to check the two rules that must hold for any
// range: no two ticks share a label, and no label falls back to exponent notation with an 'E'.
TEST(AxisLabels, EveryTickOfAnyRangeHasItsOwnText)
{
    // ticks as the chart makes them, over ranges from tiny to huge, flat values included
    for (const double lower : {0.0, 0.3, -2.5, 1e-9, 123456.0})
        for (const double width : {1e-8, 3e-4, 0.07, 1.0, 45.0, 6000.0, 2.5e8}) {
            TStepOf ticker;
            QVector<double> ticks;
            // TStepOf only re-exposes QCPAxisTicker's protected getTickStep, so the step is the
            // one the chart itself would use for this range.
            const double step = ticker.getTickStep(QCPRange(lower, lower + width));
            // Starts at the first multiple of the step at or above the lower end, and adds the
            // step each time, so the ticks pick up the same floating noise that summed ticks do.
            for (double t = std::ceil(lower / step) * step; t <= lower + width; t += step) ticks << t;
            const QStringList labels = AxisTickLabels(ticks);
            // The set's size equals the list's size only when every label is unique; on failure
            // the range and its labels are printed.
            EXPECT_EQ(QSet<QString>(labels.begin(), labels.end()).size(), labels.size())
                << lower << " + " << width << ": " << labels.join(' ').toStdString();
            for (const QString& label : labels) EXPECT_FALSE(label.contains('E')) << label.toStdString();
        }
}

// The lower end moves up to the type's minimum depth (1 m for a pond, 0.3 m for the rest) only
// when the data lies clearly above it. Data below, at, or within a hair of the minimum keeps 0,
// and the upper end always stays at the data's maximum.
TEST(WaterDepthAxis, StartsAtTheDepthOfTheKindUnlessThatHidesTheLine)
{
    const struct {
        const char* Description;
        THydrologyType Type;
        double Min, Max, Lower;
    } cases[] = {
        {"pond from 1 m", htPond, 1.0, 1.4, 1.0},
        {"ditch from 0.3 m", htDitch, 0.3, 0.55, 0.3},
        {"stream from 0.3 m", htStream, 0.35, 0.8, 0.3},
        {"unknown kind from 0.3 m", htUnknown, 0.4, 0.6, 0.3},
        {"a depth below the minimum keeps the axis from 0", htPond, 0.5, 1.2, 0},
        {"a constant depth at the minimum keeps the axis from 0", htDitch, 0.3, 0.3, 0},
        {"a depth a hair above the minimum keeps the axis from 0", htDitch, 0.3, 0.3000001, 0},
        {"a pond a hair above its minimum keeps the axis from 0", htPond, 1.0001, 1.0002, 0},
    };
    for (const auto& c : cases) {
        // Positive depths scale from 0, so an expected Lower of 0 means the minimum was not
        // applied.
        TAxisScale s = ScaleAxis(c.Min, c.Max);
        ApplyWaterDepthMinimum(s, c.Type);
        EXPECT_DOUBLE_EQ(s.Lower, c.Lower) << c.Description;
        EXPECT_DOUBLE_EQ(s.Upper, c.Max) << c.Description;
    }
}

// The character at index 3 picks the type: "D1_Ditch" gives ditch and "R1_Pond" gives pond, and
// even the lower-case 's' of "R4_stream" gives stream. An unmatched letter, a caption too short to
// have that character, or an empty caption all give htUnknown.
TEST(HydrologyType, IsTheFourthCharacterOfTheLocationName)
{
    EXPECT_EQ(HydrologyTypeFromLocationCaption("D1_Ditch"), htDitch);
    EXPECT_EQ(HydrologyTypeFromLocationCaption("R1_Pond"), htPond);
    EXPECT_EQ(HydrologyTypeFromLocationCaption("R4_stream"), htStream);
    EXPECT_EQ(HydrologyTypeFromLocationCaption("D6_Other"), htUnknown);
    EXPECT_EQ(HydrologyTypeFromLocationCaption("D1_"), htUnknown);
    EXPECT_EQ(HydrologyTypeFromLocationCaption(""), htUnknown);
}

// FillSeries keeps only rows of the given substance number and, unless AllYears is passed, of one
// calendar year, and reads the field named by the string. Here Year(1982) drops the 1981, 1983 and
// substance-1 rows, leaving 2 and 4 with their dates. An unknown field name fails with "Unknown
// variable" and the name, and the hydrology overload, which takes no substance, does not accept
// "Date".
TEST(SeriesFill, TakesOneSubstanceOfOneYearByFieldName)
{
    TTableDistribution table;
    // Builds a zero-initialised record for the first of the given month, with only the substance,
    // the date and Sedim_sorbed set.
    const auto row = [](int aSubstance, int aYear, int aMonth, double aValue) {
        TDistribution r{};
        r.SubstanceNo = aSubstance;
        r.Date = EncodeDate(aYear, aMonth, 1);
        r.Sedim_sorbed = aValue;
        return r;
    };
    table = {row(0, 1981, 12, 1), row(0, 1982, 1, 2), row(1, 1982, 2, 3), row(0, 1982, 12, 4), row(0, 1983, 1, 5)};
    const TSeriesValues year = FillSeries(table, 0, TYearFilter::Year(1982), "Sedim_sorbed");
    EXPECT_EQ(year.Values, QVector<double>({2, 4}));
    EXPECT_EQ(year.Dates, QVector<double>({EncodeDate(1982, 1, 1), EncodeDate(1982, 12, 1)}));
    EXPECT_EQ(FillSeries(table, 0, TYearFilter::AllYears(), "Sedim_sorbed").Values, QVector<double>({1, 2, 4, 5}));
    EXPECT_EQ(ErrorOf([&] { FillSeries(table, 0, TYearFilter::AllYears(), "Con_diss"); }), "Unknown variable Con_diss");
    EXPECT_EQ(ErrorOf([&] { FillSeries(TTableHydrology{}, TYearFilter::AllYears(), "Date"); }), "Unknown variable Date");
}

TEST(GraphSpecs, NameOnlyFieldsTheirRecordsHave)
{
    // every series of every graph fills from a table with the fields it names
    const TTableConcentrationsTgt concentrations{TConcentrationTgt{}};
    for (TGraphKind kind : AllGraphKinds())
        for (const TSeriesSpec& s : GraphSpec(kind).Series) {
            const TYearFilter all = TYearFilter::AllYears();
            const auto fill = [&] {
                // Each kind is filled from the table type its graph draws from; the two hydrology
                // kinds use the overload without a substance number.
                switch (kind) {
                case TGraphKind::Concentration:
                case TGraphKind::Sediment1:
                case TGraphKind::Sediment2: FillSeries(concentrations, 0, all, s.Variable); break;
                case TGraphKind::MassBalanceWaterLayer: FillSeries(TTableMassBalanceWaterLayer{}, 0, all, s.Variable); break;
                case TGraphKind::MassBalanceSediment: FillSeries(TTableMassBalanceSediment{}, 0, all, s.Variable); break;
                case TGraphKind::Distribution: FillSeries(TTableDistribution{}, 0, all, s.Variable); break;
                case TGraphKind::LateralWaterFlow:
                case TGraphKind::LateralMassFlux: FillSeries(TTableLateralFluxes{}, 0, all, s.Variable); break;
                case TGraphKind::WaterDepth:
                case TGraphKind::Discharge: FillSeries(TTableHydrology{}, all, s.Variable); break;
                }
            };
            // A spec naming a field its table lacks would fail with "Unknown variable", so the
            // variable is printed with the failure.
            EXPECT_EQ(ErrorOf(fill), "no error") << s.Variable.toStdString();
        }
}

}  // namespace
