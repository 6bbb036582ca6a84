// Where the water moves: chains of segments, fast flushing, events and their recession, and the
// time step, against closed forms and against the same run with shorter steps.
#include "EntryFiles.h"
#include "InputParser.h"
#include "ModelFixtures.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace model_test;

namespace {

double Rel(double a, double b) { return std::fabs(a - b) / std::max(std::fabs(b), 1e-300); }

// A conservative tracer in a rectangular channel of 100 m with a constant flow: no decay, no
// exchange with the sediment, no volatilisation.
ModelInput Channel(int aSegments, double aVelocity)
{
    ModelInput in = QuietInput();
    in.Len = 100;
    in.NumSeg = aSegments;
    in.WidWatSys = 1;
    in.DepWat = 0.5;
    in.VelWatFlwBas = aVelocity;
    return in;
}

// Every hour of aDays days the same water (m3/m2/h) and dissolved flux (g/m2/h).
void Constant(ModelInput& in, int aDays, double aWater, double aFlux)
{
    for (int h = 0; h < aDays * 24; ++h) {
        in.Entries.Hour.push_back(h);
        in.Entries.Water.push_back(aWater);
        in.Entries.Soil.push_back(0);
        in.Entries.Dissolved.push_back(aFlux);
        in.Entries.Eroded.push_back(0);
    }
}

void ExpectClosed(const RunResult& r, double aLimit = 1e-9)
{
    ASSERT_TRUE(r.Diag.Errors.empty()) << r.Diag.Errors[0].Text;
    for (double res : r.Residual) EXPECT_LT(res, aLimit);
}

enum class Route { Drainage, RunOff, Upstream };

struct SteadyCase {
    const char* Name;
    Route Way;
    int Segments;
};

class SteadyOutlet : public ::testing::TestWithParam<SteadyCase> {};

// A constant lateral flux settles at the outlet at the entering mass rate over the discharge,
// whatever the number of segments, and an hour's outflow is the discharge times that.
TEST_P(SteadyOutlet, IsTheEnteringMassRateOverTheDischarge)
{
    const SteadyCase& c = GetParam();
    ModelInput in = Channel(c.Segments, 20);  // base flow 10 m3/d
    const double water = 1e-4, flux = 2e-5;   // 0.1 mm/h, 20 ug/m2/h
    double field = 0, upstream = 0;
    switch (c.Way) {
    case Route::Drainage:
        in.Route = EntryRoute::Drainage;
        in.WidFldDra = 50;
        field = 50 * 100;
        break;
    case Route::RunOff:
        in.Route = EntryRoute::RunOff;
        in.WidFldRnf = 30;
        in.WidFldErs = 30;
        field = 30 * 100;
        break;
    case Route::Upstream:
        // a watercourse whose upstream catchment is treated in part; the field beside it too
        in.Route = EntryRoute::Drainage;
        in.Flow = FlowOption::WaterCourse;
        in.QBasWatCrs = 10;
        in.SloBotRepCha = 1e-3;
        in.HgtCreRepCha = 0.2;
        in.WidCreRepCha = 1;
        in.WidBotRepCha = 1;
        in.CofRghRef = 30;
        in.WidFldDra = 10;
        in.AreaUps = 2e4;
        in.UpstreamTreated = true;
        in.RatAreaUpsApp = 0.25;
        field = 10 * 100;
        upstream = 2e4;
        break;
    }
    Constant(in, 30, water, flux);
    in.EndDay = in.StartDay + 29;
    in.Print = PrintStep::Hour;
    in.PrintCumulatives = false;
    const RunResult r = Simulate(in);
    ExpectClosed(r);
    const double q = 10 + water * 24 * (field + upstream);                           // m3/d
    const double entering = flux * 24 * (field + (c.Way == Route::Upstream ? 0.25 * upstream : 0.0));  // g/d
    const auto& last = r.Rows.Prints.back();
    EXPECT_LE(Rel(last.Rows[0].Conc[0] / 1e3, entering / q), 1e-4) << last.Rows[0].Conc[0];
    EXPECT_LE(Rel(last.Discharge, q / 24), 1e-9);
    // the hour's outflow, in g, against the printed discharge (m3/h) times the outlet's concentration
    EXPECT_LE(Rel(last.Rows[0].Water[wDownstream], last.Discharge * last.Rows[0].Conc[0] / 1e3), 1e-4);
}

INSTANTIATE_TEST_SUITE_P(Cases, SteadyOutlet,
                         ::testing::Values(SteadyCase{"Drainage1", Route::Drainage, 1}, SteadyCase{"Drainage2", Route::Drainage, 2},
                                           SteadyCase{"Drainage5", Route::Drainage, 5}, SteadyCase{"Drainage10", Route::Drainage, 10},
                                           SteadyCase{"Drainage20", Route::Drainage, 20}, SteadyCase{"RunOff1", Route::RunOff, 1},
                                           SteadyCase{"RunOff5", Route::RunOff, 5}, SteadyCase{"RunOff20", Route::RunOff, 20},
                                           SteadyCase{"Upstream1", Route::Upstream, 1}, SteadyCase{"Upstream5", Route::Upstream, 5},
                                           SteadyCase{"Upstream20", Route::Upstream, 20}),
                         [](const auto& info) { return std::string(info.param.Name); });

// TWA over w days from the pulse of the last of a chain of n well-mixed cells, all of which start
// at c0, each flushed at k per day: c(t) = c0 e^(-kt) sum_{j<n} (kt)^j / j!.
double ChainAverage(int n, double k, double w)
{
    double sum = 0;
    for (int j = 0; j < n; ++j) {
        // P(Gamma(j + 1, k) <= w)
        double term = 1, acc = 0;
        for (int i = 0; i <= j; ++i) {
            if (i > 0) term *= k * w / i;
            acc += term;
        }
        sum += (1 - std::exp(-k * w) * acc) / k;
    }
    return sum / w;
}

struct PulseCase {
    const char* Name;
    int Segments;
    double Velocity;  // m/d
};

class DriftPulse : public ::testing::TestWithParam<PulseCase> {};

// Drift on every segment at once, then the chain flushes it out: the averages of the outlet follow
// the closed form of a chain of well-mixed cells.
TEST_P(DriftPulse, ThroughAChainOfCellsFollowsItsClosedForm)
{
    const PulseCase& c = GetParam();
    ModelInput in = Channel(c.Segments, c.Velocity);
    in.EndDay = in.StartDay + 180;
    in.TgtStartMonth = 5, in.TgtStartDay = 1, in.TgtEndMonth = 5, in.TgtEndDay = 10;
    in.Loads = {{(121LL * 24 + 9) * 60, 5.0, 0.0, 1}};  // 01-May-1980 09h00, 5 mg/m2
    Diagnostics d;
    Simulation sim(in, d);
    sim.Run(nullptr);
    ASSERT_TRUE(d.Errors.empty());
    const double c0 = 1e3 * 5e-3 / 0.5;  // ug/L: the load over the depth
    const double k = c.Velocity / (100.0 / c.Segments);
    const TwaResult got = sim.Twa()[0][0].Result();
    // (the inflow's linear shape within a sub-step may overshoot the pulse by a trace)
    EXPECT_LE(Rel(got.Max, c0), 1e-5);
    for (size_t w = 0; w < kTwaWindows.size(); ++w) {
        const int days = kTwaWindows[w];
        if (days != 1 && days != 4 && days != 21) continue;
        EXPECT_LE(Rel(got.Twa[w], c0 * ChainAverage(c.Segments, k, days)), 0.02) << days << " d";
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, DriftPulse,
                         ::testing::Values(PulseCase{"Five", 5, 100}, PulseCase{"Twenty", 20, 100},
                                           PulseCase{"FiveFast", 5, 3000}, PulseCase{"TwentyFast", 20, 3000},
                                           PulseCase{"TwentyVeryFast", 20, 40000}),
                         [](const auto& info) { return std::string(info.param.Name); });

// The summary's figures of a run and of the same run with shorter internal steps.
struct Figures {
    std::vector<TwaResult> Water, Sediment;
};

Figures RunWithSteps(ModelInput in, int aDivisor)
{
    in.StepDivisor = aDivisor;
    Diagnostics d;
    Simulation sim(in, d);
    sim.Run(nullptr);
    EXPECT_TRUE(d.Errors.empty());
    for (double res : sim.MaxResidual()) EXPECT_LT(res, 1e-9);
    Figures f;
    for (const auto& pair : sim.Twa()) {
        f.Water.push_back(pair[0].Result());
        f.Sediment.push_back(pair[1].Result());
    }
    return f;
}

void ExpectWithin(const Figures& a, const Figures& b, double aLimit)
{
    ASSERT_EQ(a.Water.size(), b.Water.size());
    for (size_t s = 0; s < a.Water.size(); ++s)
        for (int q = 0; q < 2; ++q) {
            const TwaResult& x = q == 0 ? a.Water[s] : a.Sediment[s];
            const TwaResult& y = q == 0 ? b.Water[s] : b.Sediment[s];
            const char* what = q == 0 ? "water" : "sediment";
            // figures far below anything reported may differ in their last digits
            const double floor = 1e-9 * std::max(x.Max, 1e-300);
            EXPECT_LE(std::fabs(x.Max - y.Max), aLimit * y.Max + floor) << "substance " << s << " " << what << " maximum";
            for (size_t w = 0; w < kTwaWindows.size(); ++w)
                EXPECT_LE(std::fabs(x.Twa[w] - y.Twa[w]), aLimit * y.Twa[w] + floor)
                    << "substance " << s << " " << what << " TWA " << kTwaWindows[w] << " d";
        }
}

ModelInput FromFile(const std::string& aName, const char* aEntryFile, const std::filesystem::path& aFolder)
{
    if (aEntryFile) std::filesystem::copy_file(std::string(KAVELO_MODEL_DATA) + "/" + aEntryFile, aFolder / aEntryFile);
    Diagnostics d;
    ModelInput in = ParseInput(ReadFile(std::string(KAVELO_MODEL_DATA) + "/" + aName), "7", d);
    ReadLateralEntries(in, aFolder, d);
    EXPECT_TRUE(d.Errors.empty()) << d.Errors[0].Text;
    return in;
}

struct InputCase {
    const char* Name;
    const char* Input;
    const char* EntryFile;
};

class HalvedStep : public ::testing::TestWithParam<InputCase> {};

// Halving every internal step moves no maximum or time-weighted average by 1 %.
TEST_P(HalvedStep, ChangesNoMaximumOrAverageByOnePercent)
{
    const InputCase& c = GetParam();
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / ("kavelo_halved_" + std::string(c.Name));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const ModelInput in = FromFile(c.Input, c.EntryFile, folder);
    ExpectWithin(RunWithSteps(in, 1), RunWithSteps(in, 2), 0.01);
    std::filesystem::remove_all(folder);
}

INSTANTIATE_TEST_SUITE_P(Cases, HalvedStep,
                         ::testing::Values(InputCase{"Ditch", "ditch.txw", nullptr}, InputCase{"Pond", "pond.txw", nullptr},
                                           InputCase{"Stream", "stream.txw", nullptr},
                                           InputCase{"DrainedStream", "drainage.txw", "drainage.m2t"}),
                         [](const auto& info) { return std::string(info.param.Name); });

// A water cell fed by its sediment and flushed by the outflow: the water settles where the
// sediment's supply and the outflow balance, G cp / (Q + G), and not at a level of the step.
TEST(WaterMoves, ASedimentFedCellSettlesWhereSupplyAndOutflowBalance)
{
    ModelInput in = Channel(1, 24000);  // 12000 m3/d through 50 m3: 10 per hour
    in.Compounds[0].CofDifWatRef = 4.3e-5;
    in.CntSysSedIni = {{0.0, 1.0}};  // mg/kg in the whole sediment
    in.EndDay = in.StartDay + 3;
    in.Print = PrintStep::Hour;
    const RunResult coarse = Simulate(in);
    ExpectClosed(coarse);
    in.StepDivisor = 4;
    const RunResult fine = Simulate(in);
    ExpectClosed(fine);
    // QuietInput's sediment: layers of 1 cm, porosity 0.6, relative diffusion 0.5
    const double g = coarse.SedArea * 0.6 * 0.5 * 4.3e-5 / (0.5 * 0.01);
    for (size_t i = 24; i < coarse.Rows.Prints.size(); i += 12) {
        const auto& row = coarse.Rows.Prints[i].Rows[0];
        const double cw = row.Conc[0], cp = row.Conc[4];
        // the water follows its sediment within minutes: quasi-steady
        EXPECT_LE(Rel(cw, g * cp / (12000 + g)), 0.01) << "hour " << i;
        EXPECT_LE(Rel(cw, fine.Rows.Prints[i].Rows[0].Conc[0]), 0.01) << "hour " << i;
    }
}

struct FlushCase {
    const char* Name;
    double PerHour;  // outflow rate x hour of each segment
};

class FastFlushing : public ::testing::TestWithParam<FlushCase> {};

// However fast the water is flushed, both balances close, every entry leaves downstream or stays,
// and no mass goes missing.
TEST_P(FastFlushing, KeepsBothBalancesClosed)
{
    const FlushCase& c = GetParam();
    // 20 segments of 5 m3: a velocity of v m/d flushes each v / 5 times a day
    ModelInput in = Channel(20, c.PerHour * 24 * 5);
    in.Compounds[0].CofDifWatRef = 4.3e-5;
    in.Compounds[0].DT50Wat = 3;
    in.Route = EntryRoute::Drainage;
    in.WidFldDra = 100;
    for (int h = 0; h < 10 * 24; ++h) {
        in.Entries.Hour.push_back(h);
        const double water = (h % 24) < 6 ? 5e-3 : 0.0;  // 5 mm/h for six hours a day
        in.Entries.Water.push_back(water);
        in.Entries.Soil.push_back(0);
        in.Entries.Dissolved.push_back(water > 0 ? 1e-3 : 0.0);
        in.Entries.Eroded.push_back(0);
    }
    in.Loads = {{(2 * 24 + 9) * 60, 10.0, 0.0, 1}};
    in.EndDay = in.StartDay + 11;
    const RunResult r = Simulate(in);
    ExpectClosed(r);
    const SubstanceRow& last = r.Rows.Prints.back().Rows[0];
    const double in_ = last.Water[wDrainage] + last.Water[wDrift];
    EXPECT_GT(last.Water[wDrainage], 0.0);
    const double out = last.Water[wDownstream] + last.Water[wTransformed] + last.Sediment[sTransformed] + last.Water[wVolatilized];
    EXPECT_LE(Rel(last.Water[wRemaining] + last.Sediment[sCurrent] + out, in_), 1e-9);
    for (const auto& p : r.Rows.Prints)
        for (double v : p.Rows[0].Conc) EXPECT_GE(v, 0.0);
}

INSTANTIATE_TEST_SUITE_P(Cases, FastFlushing,
                         ::testing::Values(FlushCase{"Once", 1}, FlushCase{"Thirty", 30}, FlushCase{"Thousand", 1000}),
                         [](const auto& info) { return std::string(info.param.Name); });

// After a drainage event the water level falls: the water it releases takes its solute along, so
// the concentration, which no source feeds any more, never rises.
TEST(WaterMoves, AFallingLevelCarriesItsSoluteOut)
{
    ModelInput in = QuietInput();
    in.Flow = FlowOption::WaterCourse;
    in.QBasWatCrs = 50;
    in.SloBotRepCha = 1e-3;
    in.HgtCreRepCha = 0.2;
    in.WidCreRepCha = 1;
    in.WidBotRepCha = 1;
    in.CofRghRef = 30;
    in.NumSeg = 3;
    in.Route = EntryRoute::Drainage;
    in.WidFldDra = 200;
    for (int h = 30; h < 40; ++h) {
        in.Entries.Hour.push_back(h);
        in.Entries.Water.push_back(2e-3);
        in.Entries.Soil.push_back(0);
        in.Entries.Dissolved.push_back(1e-3);
        in.Entries.Eroded.push_back(0);
    }
    in.EndDay = in.StartDay + 2;
    in.Print = PrintStep::Hour;
    const RunResult r = Simulate(in);
    ExpectClosed(r);
    const auto& p = r.Rows.Prints;
    ASSERT_GT(p.size(), 48u);
    const double atEnd = p[40].Rows[0].Conc[0];
    EXPECT_GT(atEnd, 0.0);
    for (size_t i = 41; i < p.size(); ++i) EXPECT_LE(p[i].Rows[0].Conc[0], p[i - 1].Rows[0].Conc[0] * (1 + 1e-12)) << "hour " << i;
    // the released water is part of the discharge of its hour
    double released = 0;
    for (size_t i = 41; i < 43; ++i) released += p[i].Discharge - 50.0 / 24;
    EXPECT_GT(released, 0.0);
}

struct DaughterCase {
    const char* Name;
    double ParentDT50, DaughterDT50;
    bool InSediment;
};

class Daughter : public ::testing::TestWithParam<DaughterCase> {};

// Parent and daughter in one cell: the daughter follows the closed form of the chain (Bateman).
TEST_P(Daughter, FollowsTheClosedFormOfTheChain)
{
    const DaughterCase& c = GetParam();
    ModelInput in = QuietInput();
    in.EndDay = in.StartDay + 20;
    Compound d = in.Compounds[0];
    d.Code = "MET";
    d.MolMas = 150;
    if (c.InSediment) {
        in.CntSysSedIni = {{0.0, 1.0}};
        in.Compounds[0].DT50Sed = c.ParentDT50;
        d.DT50Sed = c.DaughterDT50;
    } else {
        in.ConSysWatIni = 1.0;
        in.Compounds[0].DT50Wat = c.ParentDT50;
        d.DT50Wat = c.DaughterDT50;
    }
    in.Compounds.push_back(d);
    in.Formations = {{0, 1, 0.8, !c.InSediment, 0}};
    const RunResult r = Simulate(in);
    ExpectClosed(r);
    const double kp = std::log(2.0) / c.ParentDT50, kd = std::log(2.0) / c.DaughterDT50;
    const auto mass = [&](const SubstanceRow& row) { return c.InSediment ? row.Sediment[sCurrent] : row.Water[wRemaining]; };
    const double p0 = mass(r.Rows.Prints.front().Rows[0]);
    for (const auto& p : r.Rows.Prints) {
        const double t = p.Minute / 1440.0;
        if (t < 0.5) continue;
        const double want = 0.8 * 0.5 * p0 * kp / (kd - kp) * (std::exp(-kp * t) - std::exp(-kd * t));
        if (want < 1e-6 * p0) continue;  // the tail far below anything printed
        EXPECT_LE(Rel(mass(p.Rows[1]), want), 0.005) << "day " << t;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, Daughter,
                         ::testing::Values(DaughterCase{"WaterHalfDay", 2, 0.5, false}, DaughterCase{"WaterOneDay", 3, 1, false},
                                           DaughterCase{"WaterFasterParent", 0.7, 4, false},
                                           DaughterCase{"SedimentHalfDay", 2, 0.5, true}, DaughterCase{"SedimentOneDay", 3, 1, true}),
                         [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
