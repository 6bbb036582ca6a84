#include "CaseName.h"
#include "ErrorOf.h"
#include "QtPrinters.h"
#include "TAxisScaling.h"
#include "TGraphSeries.h"
#include "THydrologyType.h"

#include <gtest/gtest.h>

namespace {

struct TScaleCase {
    const char* Description;
    double Min, Max;
    TAxisSign Sign;
    double Lower, Upper;
    bool MinOffset, MaxOffset, Exponent, ZeroLine;
};

class AxisScaling : public ::testing::TestWithParam<TScaleCase> {};

TEST_P(AxisScaling, GivesRangeOffsetsLabelsAndZeroLine)
{
    const TScaleCase& c = GetParam();
    const TAxisScale s = ScaleAxis(c.Min, c.Max);
    EXPECT_EQ(s.Sign, c.Sign);
    EXPECT_DOUBLE_EQ(s.Lower, c.Lower);
    EXPECT_DOUBLE_EQ(s.Upper, c.Upper);
    EXPECT_EQ(s.MinOffset, c.MinOffset);
    EXPECT_EQ(s.MaxOffset, c.MaxOffset);
    EXPECT_EQ(s.ExponentLabels, c.Exponent);
    EXPECT_EQ(s.ZeroLine, c.ZeroLine);
}

const TScaleCase kScaleCases[] = {
    {"positive from 0 to the maximum", 2, 50, TAxisSign::Positive, 0, 50, false, true, false, false},
    {"positive below 0.01 has exponent labels", 0, 0.005, TAxisSign::Positive, 0, 0.005, false, true, true, false},
    {"negative from the minimum to 0", -40, -1, TAxisSign::Negative, -40, 0, true, false, false, false},
    {"tiny negative values have exponent labels", -0.004, 0, TAxisSign::Negative, -0.004, 0, true, false, true, false},
    {"mixed stays automatic with a zero line", -3, 7, TAxisSign::Mixed, -3, 7, true, true, false, true},
    {"mixed with a range below 0.01", -0.002, 0.003, TAxisSign::Mixed, -0.002, 0.003, true, true, true, true},
    {"all zero is mixed and keeps a readable range", 0, 0, TAxisSign::Mixed, -1, 1, false, false, true, true},
};

INSTANTIATE_TEST_SUITE_P(Cases, AxisScaling, ::testing::ValuesIn(kScaleCases),
                         [](const auto& info) { return CaseName(info.index, info.param.Description); });

TEST(AxisLabels, ReadAsTheFixedFormatOrAsMantissaAndExponent)
{
    const struct {
        double Value;
        bool Exponent;
        const char* Text;
    } cases[] = {
        {12.5, false, "12.500"},
        {0, false, "0.000"},
        {-0.0001, false, "0.000"},
        {-3.25, false, "-3.250"},
        {0.005, true, "5.0 x10 E-3"},
        {0.0025, true, "2.5 x10 E-3"},
        {-0.001, true, "-1.0 x10 E-3"},
        {0.00999, true, "1.0 x10 E-2"},
        {1, true, "1.0 x10 E+0"},
        {250, true, "2.5 x10 E+2"},
        {0, true, "0.0"},
    };
    for (const auto& c : cases) EXPECT_EQ(AxisLabelText(c.Value, c.Exponent), QString::fromUtf8(c.Text)) << c.Value;
}

TEST(AxisLabels, AnExponentBelowMinusTwelveReadsZero)
{
    EXPECT_EQ(SmallExponentLabel(AxisLabelText(-2.7e-15, true)), "0.0");
    EXPECT_EQ(SmallExponentLabel(AxisLabelText(5e-13, true)), "0.0");
    EXPECT_EQ(SmallExponentLabel(AxisLabelText(5e-12, true)), "5.0 x10 E-12");
    EXPECT_EQ(SmallExponentLabel(AxisLabelText(0.004, false)), "0.004");
}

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
    };
    for (const auto& c : cases) {
        TAxisScale s = ScaleAxis(c.Min, c.Max);
        ApplyWaterDepthMinimum(s, c.Type);
        EXPECT_DOUBLE_EQ(s.Lower, c.Lower) << c.Description;
        EXPECT_DOUBLE_EQ(s.Upper, c.Max) << c.Description;
    }
}

TEST(HydrologyType, IsTheFourthCharacterOfTheLocationName)
{
    EXPECT_EQ(HydrologyTypeFromLocationCaption("D1_Ditch"), htDitch);
    EXPECT_EQ(HydrologyTypeFromLocationCaption("R1_Pond"), htPond);
    EXPECT_EQ(HydrologyTypeFromLocationCaption("R4_stream"), htStream);
    EXPECT_EQ(HydrologyTypeFromLocationCaption("D6_Other"), htUnknown);
    EXPECT_EQ(HydrologyTypeFromLocationCaption("D1_"), htUnknown);
    EXPECT_EQ(HydrologyTypeFromLocationCaption(""), htUnknown);
}

TEST(SeriesFill, TakesOneSubstanceOfOneYearByFieldName)
{
    TTableDistribution table;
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
            EXPECT_EQ(ErrorOf(fill), "no error") << s.Variable.toStdString();
        }
}

}  // namespace
