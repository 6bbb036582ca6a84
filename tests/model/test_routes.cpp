#include "ModelFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace model_test;

namespace {

// A year of a flushed segment: the global maximum and the year's averages exist.
ModelInput FlushedYear()
{
    ModelInput in = QuietInput();
    in.EndDay = in.StartDay + 365;  // 1980 is a leap year: 01-Jan to 31-Dec
    in.VelWatFlwBas = 50;
    return in;
}

struct Outcome {
    RouteMasses Drivers{};
    long long MaxMinute = -1;
};

Outcome Drive(const ModelInput& in, int aSubstance = 0)
{
    Diagnostics diag;
    Simulation sim(in, diag);
    sim.Run(nullptr);
    EXPECT_TRUE(diag.Errors.empty()) << diag.Errors[0].Text;
    return {sim.Drivers()[aSubstance], sim.Twa()[aSubstance][0].MaxMinute()};
}

void ExpectOnly(const Outcome& o, std::initializer_list<std::pair<EntryRouteTerm, double>> aExpected)
{
    RouteMasses expected{};
    for (const auto& [route, mass] : aExpected) expected[route] = mass;
    for (int k = 0; k < kEntryRoutes; ++k) EXPECT_NEAR(o.Drivers[k], expected[k], 1e-12 * expected[k] + 1e-18) << "route " << k;
}

}  // namespace

// What entered in the day before the peak, by route: an earlier entry outside that day is not counted.
TEST(DrivingRoute, DriftOnlyCountsThePulseOfThePeakNotAnEarlierOne)
{
    ModelInput in = FlushedYear();
    in.Loads = {{1440LL * 50 + 540, 0.5, 0, 1}, {1440LL * 100 + 540, 1.0, 0.1, 2}};
    const Outcome o = Drive(in);
    EXPECT_EQ(o.MaxMinute, 1440LL * 100 + 540);
    const double surface = 10.0;  // 10 m x 1 m
    ExpectOnly(o, {{rDrift, 1e-3 * 1.0 * surface}, {rDeposit, 1e-3 * 0.1 * surface}});
}

TEST(DrivingRoute, DrainageOfTheLastDayOutweighsASmallDriftPulseInIt)
{
    ModelInput in = FlushedYear();
    in.Route = EntryRoute::Drainage;
    in.WidFldDra = 20;
    ConstantEntries(in, 2, 1e-5, 1e-6);  // two days, rising to the steady state
    in.Loads = {{2000, 1e-6, 0, 1}};
    const Outcome o = Drive(in);
    EXPECT_EQ(o.MaxMinute, 2880);
    const double field = 20 * 10;
    ExpectOnly(o, {{rDrainage, 1e-6 * field * 24}, {rDrift, 1e-3 * 1e-6 * 10}});
}

TEST(DrivingRoute, RunOffEventBringsItsDissolvedAndErodedSubstance)
{
    ModelInput in = FlushedYear();
    in.Route = EntryRoute::RunOff;
    in.WidFldRnf = 10;
    in.WidFldErs = 2;
    in.CntOmSusSol = 0.1;
    in.ThiLayErs = 0.01;
    in.Entries.Hour = {3};
    in.Entries.Water = {1e-3};
    in.Entries.Soil = {1e-2};
    in.Entries.Dissolved = {2e-3};
    in.Entries.Eroded = {1e-3};
    const Outcome o = Drive(in);
    EXPECT_EQ(o.MaxMinute, 240);
    ExpectOnly(o, {{rRunoff, 2e-3 * 100}, {rErosion, 1e-3 * 20}});
}

TEST(DrivingRoute, AMetaboliteFormedInTheWaterIsDrivenByItsFormation)
{
    ModelInput in = FlushedYear();
    Compound met = in.Compounds[0];
    met.Code = "MET";
    in.Compounds[0].DT50Wat = 2;
    in.Compounds.push_back(met);
    in.Formations = {{0, 1, 0.5, true, 0}};
    in.Loads = {{1440LL * 100, 1.0, 0, 1}};
    const Outcome o = Drive(in, 1);
    EXPECT_GT(o.MaxMinute, 1440LL * 100);
    EXPECT_GT(o.Drivers[rFormed], 0.0);
    for (int k = 0; k < kEntryRoutes; ++k)
        if (k != rFormed) EXPECT_EQ(o.Drivers[k], 0.0) << "route " << k;
}

// Each year's largest averages are those of the windows starting in its target period, so the
// largest of them all is the run's: the same value and the same (earliest) start.
TEST(AnnualAverages, TheLargestOfTheYearsIsTheGlobalAverage)
{
    ModelInput in = FlushedYear();
    in.EndDay = in.StartDay + 3 * 365;
    in.Compounds[0].KomSed = 50;
    in.Compounds[0].DT50Sed = 100;
    in.Compounds[0].CofDifWatRef = 4.3e-5;
    in.Loads = {{1440LL * 120, 1.0, 0, 1}, {1440LL * 500, 2.0, 0, 2}, {1440LL * 1000, 1.5, 0, 3}};
    Diagnostics diag;
    Simulation sim(in, diag);
    sim.Run(nullptr);
    ASSERT_TRUE(diag.Errors.empty());
    for (int q = 0; q < 2; ++q) {
        const TwaResult all = sim.Twa()[0][q].Result();
        const std::vector<TwaResult> years = sim.Twa()[0][q].ByPeriod();
        ASSERT_EQ(years.size(), 3u);  // 1980 to 1982
        for (size_t w = 0; w < kTwaWindows.size(); ++w) {
            SCOPED_TRACE(kTwaWindows[w]);
            double best = -1;
            long long start = -1;
            for (const TwaResult& y : years)
                if (y.Start[w] >= 0 && y.Twa[w] > best) {
                    best = y.Twa[w];
                    start = y.Start[w];
                }
            EXPECT_EQ(best, all.Twa[w]);
            EXPECT_EQ(start, all.Start[w]);
        }
        // the second year's pulse is the largest: its averages lead
        EXPECT_GT(years[1].Twa[0], years[0].Twa[0]);
        EXPECT_GT(years[1].Twa[0], years[2].Twa[0]);
    }
}
