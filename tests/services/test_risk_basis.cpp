// The PEC a RAC is compared with: the global values, or a temporal percentile of the years'
// values by the model's own rule (rank ceil(p N / 100) ascending, ties with the earlier year first).
#include "TRiskMatrix.h"

#include <gtest/gtest.h>

namespace {

struct PercentileCase {
    double Percentile;
    int Year;
    double Value;
};

class TemporalPercentile : public ::testing::TestWithParam<PercentileCase> {};

// Twenty years 1981-2000 whose values repeat: 5.0 three times (1983, 1990, 1997), 2.0 twice.
QVector<std::pair<int, double>> TwentyYears()
{
    const double values[20] = {7.0, 2.0, 5.0, 9.5, 1.0, 3.0, 8.0, 6.0, 4.0, 5.0, 2.0, 0.5, 11.0, 7.5, 6.5, 3.5, 5.0, 10.0, 4.5, 8.5};
    QVector<std::pair<int, double>> years;
    for (int i = 0; i < 20; ++i) years.append({1981 + i, values[i]});
    return years;
}

TEST_P(TemporalPercentile, IsTheValueOfItsRankAmongTheYearsSortedAscending)
{
    const PercentileCase& c = GetParam();
    double value = 0;
    int year = 0;
    ASSERT_TRUE(TTemporalPercentile::Of(TwentyYears(), c.Percentile, value, year));
    EXPECT_EQ(value, c.Value);
    EXPECT_EQ(year, c.Year);
}

// sorted: 0.5 1.0 2.0(1982) 2.0(1991) 3.0 3.5 4.0 4.5 5.0(1983) 5.0(1990) 5.0(1997) 6.0 6.5 7.0 7.5 8.0 8.5 9.5 10.0 11.0
INSTANTIATE_TEST_SUITE_P(
    TwentyValuesWithTies, TemporalPercentile,
    ::testing::Values(PercentileCase{1, 1992, 0.5},      // rank ceil(0.2) = 1
                      PercentileCase{10, 1985, 1.0},     // rank 2
                      PercentileCase{15, 1982, 2.0},     // rank 3: the earlier of the two 2.0
                      PercentileCase{20, 1991, 2.0},     // rank 4: the later one
                      PercentileCase{45, 1983, 5.0},     // rank 9: the first of three equal values
                      PercentileCase{50, 1990, 5.0},     // rank 10
                      PercentileCase{52.5, 1997, 5.0},   // rank ceil(10.5) = 11
                      PercentileCase{80, 1987, 8.0},     // rank 16
                      PercentileCase{90, 1984, 9.5},     // rank 18
                      PercentileCase{100, 1993, 11.0}),  // the highest year
    [](const ::testing::TestParamInfo<PercentileCase>& aInfo) {
        return "P" + std::to_string(static_cast<int>(aInfo.param.Percentile * 10));
    });

TEST(TemporalPercentile, OfNoYearsIsNoValueAndOfOneYearIsThatYear)
{
    double value = -1;
    int year = -1;
    EXPECT_FALSE(TTemporalPercentile::Of({}, 80, value, year));
    ASSERT_TRUE(TTemporalPercentile::Of({{1990, 3.25}}, 80, value, year));
    EXPECT_EQ(value, 3.25);
    EXPECT_EQ(year, 1990);
}

TEST(TemporalPercentile, OrdinalsReadAsWords)
{
    EXPECT_EQ(TTemporalPercentile::Ordinal(1), "1st");
    EXPECT_EQ(TTemporalPercentile::Ordinal(2), "2nd");
    EXPECT_EQ(TTemporalPercentile::Ordinal(3), "3rd");
    EXPECT_EQ(TTemporalPercentile::Ordinal(11), "11th");
    EXPECT_EQ(TTemporalPercentile::Ordinal(13), "13th");
    EXPECT_EQ(TTemporalPercentile::Ordinal(22), "22nd");
    EXPECT_EQ(TTemporalPercentile::Ordinal(80), "80th");
    EXPECT_EQ(TTemporalPercentile::Ordinal(82.5), "82.5th");
    EXPECT_EQ(TPecBasis{90}.Caption(), "90th percentile of the annual values");
    EXPECT_EQ(TPecBasis{}.Caption(), "global maximum");
}

// A run of three years: each kind of RAC takes its own annual values, a window that does not fit
// a year leaves that year out, and a run that is not "Available" is judged by none of them.
TEST(RiskMatrixBasis, EachKindTakesItsOwnAnnualValues)
{
    TResultRow row;
    row.RunID = 7;
    row.Status = QStringLiteral("Available");
    row.Substance = QStringLiteral("PAR");
    row.HasValues = true;
    row.Water.HasMax = true;
    row.Water.Max = 9;
    const int w7 = TwaWindowIndex(7);
    row.Water.HasTwa[w7] = true;
    row.Water.Twa[w7] = 4;
    row.Sediment.HasMax = true;
    row.Sediment.Max = 30;
    const double maxima[3] = {9, 2, 5}, twa7[3] = {4, 1, 0}, sediment[3] = {10, 30, 20};
    for (int y = 0; y < 3; ++y) {
        TAnnualValues a;
        a.Year = 2001 + y;
        a.Water.Max = maxima[y];
        a.Water.HasTwa[w7] = y < 2;  // the last year's window reaches past the run
        a.Water.Twa[w7] = twa7[y];
        a.Sediment.Max = sediment[y];
        row.Years.append(a);
    }
    const QVector<TRac> racs{{1, QStringLiteral("PAR"), QStringLiteral("Fish"), TRacKind::Acute, 0, 4.5, QStringLiteral("µg/L"), {}},
                             {2, QStringLiteral("PAR"), QStringLiteral("Algae"), TRacKind::Chronic, 7, 1.5, QStringLiteral("µg/L"), {}},
                             {3, QStringLiteral("PAR"), QStringLiteral("Midges"), TRacKind::Sediment, 0, 25, QStringLiteral("µg/kg"), {}}};

    const TRiskMatrix global = TRiskMatrix::Compute({row}, racs);
    EXPECT_EQ(global.Rows[0].Cells[0].Pec, 9);
    EXPECT_EQ(global.Rows[0].Cells[1].Pec, 4);
    EXPECT_EQ(global.Rows[0].Cells[2].Pec, 30);
    EXPECT_EQ(global.Rows[0].Cells[0].Year, 0);
    EXPECT_EQ(global.Rows[0].Verdict, TRiskVerdict::Fail);

    // the median: rank 2 of the three maxima, rank 1 of the two averages, rank 2 of the sediment's
    const TRiskMatrix median = TRiskMatrix::Compute({row}, racs, TPecBasis{50});
    const QVector<TRiskCell>& cells = median.Rows[0].Cells;
    EXPECT_EQ(cells[0].Pec, 5);
    EXPECT_EQ(cells[0].Year, 2003);
    EXPECT_EQ(cells[0].Verdict, TRiskVerdict::Fail);
    EXPECT_EQ(cells[1].Pec, 1);
    EXPECT_EQ(cells[1].Year, 2002);
    EXPECT_EQ(cells[1].Verdict, TRiskVerdict::Pass);
    EXPECT_EQ(cells[2].Pec, 20);
    EXPECT_EQ(cells[2].Verdict, TRiskVerdict::Pass);
    EXPECT_DOUBLE_EQ(median.Rows[0].Worst, 5 / 4.5);

    // a summary without annual values has no percentile to judge
    TResultRow older = row;
    older.Years.clear();
    EXPECT_EQ(TRiskMatrix::Compute({older}, racs, TPecBasis{50}).Rows[0].Verdict, TRiskVerdict::NoValue);
    TResultRow outdated = row;
    outdated.Status = QStringLiteral("Outdated");
    const TRiskMatrix stale = TRiskMatrix::Compute({outdated}, racs, TPecBasis{50});
    for (const TRiskCell& cell : stale.Rows[0].Cells) EXPECT_EQ(cell.Verdict, TRiskVerdict::NotCalculated);
}

}  // namespace
