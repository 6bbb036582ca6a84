// The simulation against answers known in closed form.
#include "ModelFixtures.h"
#include "Physics.h"
#include "DateTimeUtils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

using namespace model_test;

namespace {

// Gives the relative difference of a from b. The floor 1e-300 keeps b = 0 from dividing by zero:
// Rel(0, 0) is 0, while any nonzero a against 0 gives a huge value that fails every tolerance
// here.
double Rel(double a, double b) { return std::fabs(a - b) / std::max(std::fabs(b), 1e-300); }

// One closed-form case. Setup changes the quiet input; Expected and Tolerance are evaluated at
// each printed time.
struct AnalyticCase {
    const char* Name;
    std::function<void(ModelInput&)> Setup;
    // Expected total water-layer mass (g) after t days, given the initial mass and the run.
    std::function<double(double m0, double t, const RunResult&)> Expected;
    // Relative tolerance after t days.
    std::function<double(double t)> Tolerance;
};

class AnalyticTest : public ::testing::TestWithParam<AnalyticCase> {};

// Starts the water column at 2 g/m3, then compares the water mass at each print with the closed
// form of the case.
TEST_P(AnalyticTest, WaterMassFollowsTheClosedForm)
{
    const AnalyticCase& c = GetParam();
    ModelInput in = QuietInput();
    in.ConSysWatIni = 2.0;
    c.Setup(in);
    const RunResult r = Simulate(in);
    ASSERT_TRUE(r.Diag.Errors.empty());
    // The first print carries the initial state, and Rows[0] is the first compound.
    const double m0 = r.Rows.Prints.front().Rows[0].Water[wRemaining];
    // With 2.0 g/m3 throughout the water, the initial mass in g is 2.0 times the volume in m3.
    EXPECT_NEAR(m0, 2.0 * r.Volume, 1e-12 * m0);
    for (const auto& p : r.Rows.Prints) {
        // Print times are minutes from the start, while the closed forms take days.
        const double t = p.Minute / 1440.0;
        EXPECT_LE(Rel(p.Rows[0].Water[wRemaining], c.Expected(m0, t, r)), c.Tolerance(t)) << c.Name << " day " << t;
    }
    // This is the worst mass-balance residual of the first compound over the whole run.
    EXPECT_LT(r.Residual[0], 1e-12);
}

const double kLn2 = std::log(2.0);
// The tolerance does not grow with the run's length; it is used for cases the scheme must
// reproduce to rounding.
const auto kExact = [](double) { return 1e-12; };

INSTANTIATE_TEST_SUITE_P(
    Model, AnalyticTest,
    ::testing::Values(
        AnalyticCase{"decay at the reference temperature",
                     [](ModelInput& in) { in.Compounds[0].DT50Wat = 3.0; },
                     [](double m0, double t, const RunResult&) { return m0 * std::exp(-kLn2 / 3.0 * t); }, kExact},
        AnalyticCase{"decay 10 K above the reference temperature",
                     [](ModelInput& in) {
                         in.Compounds[0].DT50Wat = 3.0;
                         in.Compounds[0].TemRefTraWat = 10.0;
                     },
                     [](double m0, double t, const RunResult&) {
                         // Arrhenius factor for 54.4 kJ/mol between the 10 °C reference (283.15 K)
                         // and 293.15 K: 6543 K times 1.205e-4 per K is 0.788, so decay runs about
                         // 2.2 times faster.
                         const double ratio = std::exp(54.4e3 / 8.314 * (1.0 / 283.15 - 1.0 / 293.15));
                         return m0 * std::exp(-kLn2 / 3.0 * ratio * t);
                     },
                     kExact},
        AnalyticCase{"wash-out of one segment",
                     [](ModelInput& in) { in.VelWatFlwBas = 20.0; },
                     [](double m0, double t, const RunResult& r) {
                         // 20 m/d through a 1 m by 0.5 m section passes 10 m3/d, and the mass
                         // falls as e^(-q t / V).
                         const double q = 20.0 * 1.0 * 0.5;  // velocity x cross-section
                         return m0 * std::exp(-q / r.Volume * t);
                     },
                     kExact},
        AnalyticCase{"wash-out and decay together",
                     [](ModelInput& in) {
                         in.VelWatFlwBas = 5.0;
                         in.Compounds[0].DT50Wat = 7.0;
                     },
                     [](double m0, double t, const RunResult& r) {
                         // The two first-order sinks add: 2.5 m3/d over the volume for wash-out,
                         // plus ln2 / 7 per day for decay. At day 7 the tolerance below is
                         // expm1(0.5 × 0.099 × 7 / 24 × 1.01), about 1.5 %.
                         return m0 * std::exp(-(5.0 * 0.5 / r.Volume + kLn2 / 7.0) * t);
                     },
                     // Sinks fitted one by one: off by about k1 k2 dt per day of run.
                     [](double t) { return 1e-12 + std::expm1(0.5 * (kLn2 / 7.0) * t / 24.0 * 1.01); }}),
    [](const auto& info) {
        // Test names may hold only letters, digits and underscores, so spaces and hyphens become
        // '_'. For example, "wash-out of one segment" becomes "wash_out_of_one_segment".
        std::string n = info.param.Name;
        for (char& ch : n)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return n;
    });

TEST(ModelPhysics, ArrheniusRatioOfTenKelvin)
{
    // A half-life of 10 d at temperature 20 equal to the reference 20 gives ln2 / 10 per day. The
    // fourth argument is the temperature, the third the reference, as the Q10 check below also
    // shows.
    const double k20 = TransformationRate(10, 54.4, 20, 20), k30 = TransformationRate(10, 54.4, 20, 30);
    EXPECT_NEAR(k20, kLn2 / 10, 1e-15);
    EXPECT_NEAR(k30 / k20, std::exp(54.4e3 / 8.314 * (1 / 293.15 - 1 / 303.15)), 1e-12);
    // 54.4 kJ/mol is the activation energy of a Q10 of 2.2 around 15 C.
    EXPECT_NEAR(TransformationRate(10, 54.4, 10, 20) / TransformationRate(10, 54.4, 10, 10), 2.2, 0.05);
}

TEST(ModelPhysics, OwnExponentialAndFittedRateAgreeWithTheLibrary)
{
    // across the reduction's steps (multiples of ln2 / 2) and up to the clamp of the fitted rate
    for (double x :
         {0.0, 1e-300, 1e-12, 1e-3, 0.3465735902799726, 0.3465735902799727, 0.5, 1.0, 2.0, 3.3, 10.0, 37.5, 100.0, 345.0, 700.0, 709.0}) {
        // 0.3465735902799726 and 0.3465735902799727 lie either side of ln2 / 2 =
        // 0.34657359027997264. 4e-16 relative is about two units in the last place, since 2^-52 is
        // 2.2e-16.
        const double want = std::exp(x);
        EXPECT_LE(Rel(ExpPositive(x), want), 4e-16) << x;
    }
    // This sweep has about 1,734 points, with a step that does not divide ln2 / 2, so they fall at
    // many offsets within each reduction step.
    for (double x = 0.0; x < 30.0; x += 0.0173) EXPECT_LE(Rel(ExpPositive(x), std::exp(x)), 4e-16) << x;
    // a sink alone decays exactly in one step, 1 / (1 + k* dt) = e^(-k dt), down to e^-700
    const double dt = 1.0 / 24;
    for (double k : {1e-9, 0.01, 0.0239, 0.024, 0.5, 80.0, 2000.0, 1e5}) {
        // For 1 / (1 + k* dt) to equal e^(-k dt), k* must be (e^(k dt) - 1) / dt. For k = 0.024
        // and dt = 1/24, k dt = 0.001 and k* is about 0.024012. For k = 1e5, k dt = 4167 is taken
        // as 700.
        const double kStar = FittedRate(k, dt);
        EXPECT_LE(Rel(1.0 / (1.0 + kStar * dt), std::exp(-std::min(k * dt, 700.0))), 1e-13) << k;
    }
    // Zero and negative rates add no sink.
    EXPECT_EQ(FittedRate(0.0, dt), 0.0);
    EXPECT_EQ(FittedRate(-1.0, dt), 0.0);
    // Here k dt is about 4e28, far past 709.78 where e^x overflows a double, and the fitted rate
    // must still be finite.
    EXPECT_TRUE(std::isfinite(FittedRate(1e30, dt)));
}

// Without decay, the tracer spreads for 1000 days through a 0.01 m profile. It must keep its total
// mass and leave the pore water at the water's concentration.
TEST(ModelPhysics, StableTracerKeepsItsMassAndEquilibratesWithThePoreWater)
{
    ModelInput in = QuietInput();
    in.ConSysWatIni = 1.0;
    in.EndDay = in.StartDay + 999;
    in.Compounds[0].CofDifWatRef = 4.3e-5;
    in.Compounds[0].KomSed = 50;
    in.ConSus = 20;
    in.CntOmSusSol = 0.1;
    in.Compounds[0].KomSus = 50;
    in.Horizons = {{0.01, 4, 800, 0.05, 0.6, 0.5}};
    // The target layer is set to the whole new profile, 0.01 m, so it is not thicker than the
    // profile.
    in.ThiLayTgt1 = 0.01;
    const RunResult r = Simulate(in);
    ASSERT_TRUE(r.Diag.Errors.empty());
    const double m0 = Total(r.Rows.Prints.front().Rows[0]);
    // Water plus sediment must hold the initial total at every print, within 1e-12.
    for (const auto& p : r.Rows.Prints) EXPECT_LE(Rel(Total(p.Rows[0]), m0), 1e-12);
    const SubstanceRow& last = r.Rows.Prints.back().Rows[0];
    // With linear sorption, equilibrium means equal dissolved concentrations on both sides.
    EXPECT_LE(Rel(last.Conc[4], last.Conc[0]), 1e-6) << "pore water " << last.Conc[4] << " water " << last.Conc[0];
    // A positive total toward the sediment shows the tracer reached it, so the equality above is
    // not the trivial one of an untouched sediment.
    EXPECT_GT(last.Water[wToSed], 0);
}

// One equilibrium run: the Freundlich exponent and the side the tracer starts on.
struct EquilibriumCase {
    const char* Name;
    double N;           // Freundlich exponent of the sediment and the suspended solids
    bool FromSediment;  // the tracer starts in the sediment, the water clean
};

class FreundlichEquilibrium : public ::testing::TestWithParam<EquilibriumCase> {};

// Each capacity lags its concentration by at most 5 (1 - n) %, the water's and the pore water's
// in opposite directions at worst: the two end that close, whichever side the tracer starts on.
TEST_P(FreundlichEquilibrium, PoreWaterEndsWithinTheLagOfTheWater)
{
    const EquilibriumCase& c = GetParam();
    ModelInput in = QuietInput();
    in.EndDay = in.StartDay + 999;
    in.Compounds[0].CofDifWatRef = 4.3e-5;
    in.Compounds[0].KomSed = 50;
    in.Compounds[0].KomSus = 50;
    in.Compounds[0].ExpFreSed = c.N;
    in.Compounds[0].ExpFreSus = c.N;
    in.ConSus = 20;
    in.CntOmSusSol = 0.1;
    in.Horizons = {{0.01, 4, 800, 0.05, 0.6, 0.5}};
    in.ThiLayTgt1 = 0.01;
    // The tracer starts in the sediment only, with the same content at both listed points;
    // otherwise it starts in the water only.
    if (c.FromSediment)
        in.CntSysSedIni = {{0.0, 2.0}, {0.01, 2.0}};
    else
        in.ConSysWatIni = 1.0;
    const RunResult r = Simulate(in);
    ASSERT_TRUE(r.Diag.Errors.empty());
    const double m0 = Total(r.Rows.Prints.front().Rows[0]);
    // An empty start would leave nothing to equilibrate.
    ASSERT_GT(m0, 0);
    // the sum of the sediment's initial layers rounds a little more than that of one water cell
    for (const auto& p : r.Rows.Prints) EXPECT_LE(Rel(Total(p.Rows[0]), m0), 1e-11);
    const SubstanceRow& last = r.Rows.Prints.back().Rows[0];
    EXPECT_GT(last.Conc[0], 0);
    // The bound is 2 × 0.05 × (1 - n): 1 % for n = 0.9 and 3 % for n = 0.7. The linear cases must
    // agree within 1e-6.
    EXPECT_LE(Rel(last.Conc[4], last.Conc[0]), 2 * 0.05 * (1 - c.N) + 1e-6) << "pore water " << last.Conc[4] << " water " << last.Conc[0];
}

INSTANTIATE_TEST_SUITE_P(Model, FreundlichEquilibrium,
                         ::testing::Values(EquilibriumCase{"LinearFromWater", 1.0, false}, EquilibriumCase{"LinearFromSediment", 1.0, true},
                                           EquilibriumCase{"Exponent09FromWater", 0.9, false},
                                           EquilibriumCase{"Exponent09FromSediment", 0.9, true},
                                           EquilibriumCase{"Exponent07FromSediment", 0.7, true}),
                         [](const ::testing::TestParamInfo<EquilibriumCase>& aInfo) { return std::string(aInfo.param.Name); });

TEST(ModelPhysics, SuspendedSolidsRatio)
{
    ModelInput in = QuietInput();
    in.ConSysWatIni = 1.0;
    in.ConSus = 50;         // g/m3
    in.CntOmSusSol = 0.2;
    in.Compounds[0].KomSus = 300;  // L/kg
    const RunResult r = Simulate(in);
    const SubstanceRow& row = r.Rows.Prints.back().Rows[0];
    // 50 g/m3 is 0.05 kg/m3 and 300 L/kg is 0.3 m3/kg; times 0.2 organic matter that gives 0.003,
    // so Conc[1] is 1.003 times Conc[0].
    EXPECT_NEAR(row.Conc[1] / row.Conc[0], 1 + 50e-3 * 300e-3 * 0.2, 1e-12);
    // The parts of the distribution add up to the mass present.
    const auto& d = row.Distribution;
    EXPECT_LE(Rel(d[0] + d[1] + d[2], row.Water[wRemaining]), 1e-14);
}

TEST(ModelPhysics, FreundlichAtTheReferenceConcentrationEqualsLinear)
{
    // Both holdings share Alpha 2, Beta 3 and Cr 0.5 and differ only in N, 1 against 0.7.
    Holding linear{2.0, 3.0, 0.5, 1.0}, freundlich{2.0, 3.0, 0.5, 0.7};
    // At the reference concentration 0.5, the exponent must not change the total.
    EXPECT_DOUBLE_EQ(freundlich.Total(0.5), linear.Total(0.5));
    EXPECT_NEAR(freundlich.Concentration(linear.Total(0.5)), 0.5, 1e-13);
    for (double total : {1e-12, 1e-3, 0.7, 9.0, 1e6}) {
        // Concentration inverts Total: the round trip must hold within 1e-13 from 1e-12 up to 1e6.
        const double c = freundlich.Concentration(total);
        EXPECT_LE(Rel(freundlich.Total(c), total), 1e-13) << total;
        // Refine, started 0.1 % above the answer, must land within 1e-5 of it.
        EXPECT_LE(Rel(freundlich.Refine(total, c * 1.001), c), 1e-5) << total;
    }
    // An empty holding maps to concentration 0, and the capacity there must stay finite even
    // though N is 0.7.
    EXPECT_EQ(freundlich.Concentration(0), 0);
    EXPECT_TRUE(std::isfinite(freundlich.Capacity(0)));
}

// The masses within which a cell's capacity is kept as evaluated: they hold the mass, the
// capacity stays within about (1 - n) times the band of 5 % across them (the edges are a
// second-order estimate: 5.6 (1 - n) % in a layer whose sorption is all Freundlich), and a band
// taken at mass 0 (a daughter before it forms) is left by the first mass that arrives.
TEST(ModelPhysics, RefreshBandHoldsTheMassAndIsLeftByTheFirstMass)
{
    struct BandCase {
        const char* Name;
        Holding H;  // Alpha, Beta, Cr, N
        double Mass;
    };
    const BandCase cases[] = {
        {"WaterWithFewSuspendedSolids", {1.0, 1e-4, 1.0, 0.9}, 0.7},
        {"WaterWithFewSuspendedSolidsEmpty", {1.0, 1e-4, 1.0, 0.9}, 0.0},
        {"WaterWithMuchSuspendedSolids", {1.0, 0.3, 1.0, 0.9}, 2.0},
        {"SedimentLayer", {0.1, 10.0, 1.0, 0.9}, 3.0},
        {"SedimentLayerEmpty", {0.1, 10.0, 1.0, 0.9}, 0.0},
        {"StrongExponentEmpty", {1.0, 1e-3, 0.5, 0.5}, 0.0},
        {"Linear", {1.0, 5.0, 1.0, 1.0}, 1.0},
        {"LinearEmpty", {1.0, 5.0, 1.0, 1.0}, 0.0},
    };
    for (const BandCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // This is the capacity at the cell's own mass, the value the band is built around.
        const double cap = c.H.Capacity(c.H.Concentration(c.Mass));
        // Starting at -1 makes an unset upper edge fail the check that it reaches the mass.
        double lo = -1, hi = -1;
        Simulation::Band(c.H, c.Mass, cap, lo, hi);
        ASSERT_FALSE(std::isnan(lo) || std::isnan(hi));
        EXPECT_LE(lo, c.Mass);
        EXPECT_GE(hi, c.Mass);
        if (c.H.Linear()) {
            // A linear capacity does not depend on the mass, so its band has no upper end.
            EXPECT_EQ(hi, std::numeric_limits<double>::infinity());
            continue;
        }
        if (c.Mass == 0) {
            EXPECT_EQ(hi, 0) << "a band at mass 0 must be left by any mass";
            continue;
        }
        for (double edge : {lo, hi}) {
            // A lower edge of 0, or an infinite upper edge, has no capacity to compare.
            if (!(edge > 0) || std::isinf(edge)) continue;
            const double capEdge = c.H.Capacity(c.H.Concentration(edge));
            // For n = 0.9 the allowed drift is 0.05 × 0.1 × 1.15 = 0.575 %, room for the 5.6 (1 -
            // n) % second-order edge.
            EXPECT_LE(std::fabs(capEdge / cap - 1), 0.05 * (1 - c.H.N) * 1.15) << "at mass " << edge;
        }
    }
}

// A parent that turns fully into an identical but stable daughter moves like a stable tracer: the
// formation books what the parent lost. (Within a sub-step the daughter takes what forms as even
// over it, which the parent's decay is not: a difference of the order (k dt)^2.)
TEST(ModelPhysics, ParentPlusStableDaughterIsTheTracer)
{
    ModelInput tracer = QuietInput();
    tracer.ConSysWatIni = 1.0;
    tracer.VelWatFlwBas = 2;
    tracer.Compounds[0].CofDifWatRef = 4.3e-5;
    tracer.Compounds[0].KomSed = 20;
    tracer.Compounds[0].ExpFreSed = 1;
    ModelInput pair = tracer;
    // The daughter copies the parent's sorption and transport, so together they move as the
    // tracer.
    Compound daughter = pair.Compounds[0];
    daughter.Code = "MET";
    // Only the parent decays, with a half-life of 2 d in the water and 5 d in the sediment; the
    // daughter stays as stable as the tracer.
    pair.Compounds[0].DT50Wat = 2;
    pair.Compounds[0].DT50Sed = 5;
    pair.Compounds.push_back(daughter);
    // Both entries send all of compound 0's loss to compound 1, one with InWater true and one with
    // it false.
    pair.Formations = {{0, 1, 1.0, true, 0}, {0, 1, 1.0, false, 0}};
    const RunResult a = Simulate(tracer), b = Simulate(pair);
    ASSERT_EQ(a.Rows.Prints.size(), b.Rows.Prints.size());
    for (size_t i = 0; i < a.Rows.Prints.size(); ++i) {
        const auto& t = a.Rows.Prints[i].Rows[0];
        const auto& p = b.Rows.Prints[i].Rows;
        // Parent plus daughter must match the tracer within 1e-4 in the water, the sediment and
        // the outflow, room for the (k dt)^2 difference.
        EXPECT_LE(Rel(p[0].Water[wRemaining] + p[1].Water[wRemaining], t.Water[wRemaining]), 1e-4);
        EXPECT_LE(Rel(p[0].Sediment[sCurrent] + p[1].Sediment[sCurrent], t.Sediment[sCurrent]), 1e-4);
        EXPECT_LE(Rel(p[0].Water[wDownstream] + p[1].Water[wDownstream], t.Water[wDownstream]), 1e-4);
    }
    // Each compound's own balance must still close to rounding.
    EXPECT_LT(b.Residual[0], 1e-12);
    EXPECT_LT(b.Residual[1], 1e-12);
}

// The daughter's molar mass is twice the parent's, so each gram transformed forms 2 × fraction
// grams: 1 g in the water (fraction 0.5) and 0.5 g in the sediment (0.25).
TEST(ModelPhysics, FormedFollowsTheMolarMassRatio)
{
    ModelInput in = QuietInput();
    in.ConSysWatIni = 1.0;
    in.CntSysSedIni = {{0.0, 2.0}};
    in.Compounds[0].MolMas = 100;
    in.Compounds[0].DT50Wat = 4;
    in.Compounds[0].DT50Sed = 9;
    Compound d = in.Compounds[0];
    d.Code = "MET";
    d.MolMas = 200;
    in.Compounds.push_back(d);
    in.Formations = {{0, 1, 0.5, true, 0}, {0, 1, 0.25, false, 0}};
    const RunResult r = Simulate(in);
    for (const auto& p : r.Rows.Prints) {
        const auto& par = p.Rows[0];
        const auto& met = p.Rows[1];
        // The added 1e-300 keeps the tolerance positive at prints before any transformation.
        EXPECT_LE(std::fabs(met.Water[wFormed] - 2 * 0.5 * par.Water[wTransformed]), 1e-12 * par.Water[wTransformed] + 1e-300);
        EXPECT_LE(std::fabs(met.Sediment[sFormed] - 2 * 0.25 * par.Sediment[sTransformed]),
                  1e-12 * par.Sediment[sTransformed] + 1e-300);
    }
    // Confirms that formation took place, so the equalities above are not all zeros.
    EXPECT_GT(r.Rows.Prints.back().Rows[1].Water[wFormed], 0);
}

TEST(ModelPhysics, AllTheLoadLeavesAChainOfSegments)
{
    ModelInput in = QuietInput();
    in.NumSeg = 10;
    in.Len = 100;
    in.VelWatFlwBas = 100;  // residence time 1 d
    in.Loads = {{12 * 60 + 30, 2.0, 0.5, 0}};  // at 12h30 on the first day
    const RunResult r = Simulate(in);
    const SubstanceRow& last = r.Rows.Prints.back().Rows[0];
    // Drift and deposition make up the whole load. 2.0 + 0.5 mg/m2 over 100 m by 1 m is 250 mg, or
    // 0.25 g.
    const double load = last.Water[wDrift] + last.Water[wDeposit];
    EXPECT_NEAR(load, 2.5e-3 * 100 * 1.0, 1e-15);  // mg/m2 on 100 m2 of surface
    // By the end of the run, all of the load has passed the last segment.
    EXPECT_LE(Rel(last.Water[wDownstream], load), 1e-12);
}

// Segments that see the same water (no flow, the same drift on each) stay alike whichever
// instructions solve them: four, two or one segment at a time, as their number leaves over.
TEST(ModelPhysics, AlikeSegmentsStayAlikeWhateverTheirNumber)
{
    // An exponent of 1 gives linear sorption and 0.9 gives Freundlich. The counts leave 0 to 3
    // segments over after groups of four; 13 is three fours and one.
    for (const double n : {1.0, 0.9}) {
        for (const int segments : {1, 2, 3, 4, 5, 6, 7, 8, 9, 13}) {
            ModelInput in = QuietInput();
            in.NumSeg = segments;
            in.Len = 10.0 * segments;
            in.EndDay = in.StartDay + 29;
            in.Compounds[0].CofDifWatRef = 4.3e-5;
            in.Compounds[0].KomSed = 50;
            in.Compounds[0].ExpFreSed = n;
            in.Compounds[0].DT50Wat = 5;
            in.Compounds[0].DT50Sed = 20;
            in.ThiLayTgt1 = 0.05;  // the whole profile
            // One drift load at minute 600, 10h00 of the first day. There is no flow, so every
            // segment gets the same.
            in.Loads = {{600, 2.0, 0.0, 0}};
            const RunResult r = Simulate(in);
            ASSERT_TRUE(r.Diag.Errors.empty());
            // Each segment holds 1 × 0.5 × 10 = 5 m3 of water and 800 × 10 × 0.05 = 400 kg of dry
            // sediment.
            const double volume = 1 * 0.5 * 10.0, dry = 800 * (1 * 10.0) * 0.05;  // per segment: m3, kg
            for (const auto& p : r.Rows.Prints) {
                const SubstanceRow& row = p.Rows[0];
                // every segment holds what the last one holds
                EXPECT_LE(Rel(row.Distribution[0], segments * volume * 1e-3 * row.Conc[0]), 1e-12) << segments << " n " << n;
                // The sediment total must equal the segment count times one segment's dry mass at
                // the printed content, as for the water above.
                EXPECT_LE(Rel(row.Sediment[sCurrent], segments * dry * 1e-6 * row.Conc[2]), 1e-12) << segments << " n " << n;
            }
            // The sediment took up part of the drift, so the comparisons above are between amounts
            // that are not zero.
            EXPECT_GT(r.Rows.Prints.back().Rows[0].Sediment[sCurrent], 0.0);
        }
    }
}

// Air at 1e-6 g/m3 over clean water: after 3000 days the water must reach ConAir / Kaw.
TEST(ModelPhysics, UptakeFromTheAirUpToTheAirWaterEquilibrium)
{
    ModelInput in = QuietInput();
    in.EndDay = in.StartDay + 3000;
    in.Compounds[0].PreVapRef = 1;  // Pa
    in.Compounds[0].SlbWatRef = 10;  // g/m3
    in.ConAir = 1e-6;               // g/m3
    Diagnostics diag;
    Simulation sim(in, diag);
    // This is the air-water ratio the simulation itself uses, taken from the same object before it
    // runs.
    const double kaw = sim.AirWater(0, 20);
    Capture rows;
    sim.Run(&rows);
    const SubstanceRow& last = rows.Prints.back().Rows[0];
    // A negative volatilization total means net uptake from the air.
    EXPECT_LT(last.Water[wVolatilized], 0);
    // Conc[0] × 1e-3 is in g/m3, the unit of ConAir.
    EXPECT_LE(Rel(last.Conc[0] * 1e-3, in.ConAir / kaw), 1e-9);
    // Uptake and loss nearly cancel step by step; their rounding adds up over 72,000 steps.
    EXPECT_LT(sim.MaxResidual()[0], 1e-10);
}

TEST(ModelPhysics, UpwardSeepageGivesNegativeDownwardFlux)
{
    ModelInput in = QuietInput();
    // A negative seepage rate is flow upward through the sediment into the water, carrying 0.1.
    in.FlwWatSpg = -1e-3;
    in.ConWatSpg = 0.1;
    in.VelWatFlwBas = 1;
    const RunResult r = Simulate(in);
    const SubstanceRow& last = r.Rows.Prints.back().Rows[0];
    // Upward flow makes the downward sediment flux negative and the water gain from the sediment.
    EXPECT_LT(last.Sediment[sDownward], 0);
    EXPECT_GT(last.Water[wFromSed], 0);
    EXPECT_LT(r.Residual[0], 1e-12);
}

TEST(ModelPhysics, StiffParametersStayFiniteAndNonNegative)
{
    ModelInput in = QuietInput();
    in.ConSysWatIni = 5;
    in.CntSysSedIni = {{0.0, 10.0}, {0.05, 1.0}};
    in.VelWatFlwBas = 50;
    // A half-life of 1e-3 d gives k of about 693 per day, so k dt is about 29 at hourly steps; the
    // sediment's 5e-4 d gives about 58.
    in.Compounds[0].DT50Wat = 1e-3;
    in.Compounds[0].DT50Sed = 5e-4;  // k dt above 30: the amount comes from the layer's balance
    // A Kom of 1e6 with exponent 0.7 makes sorption both very strong and strongly nonlinear.
    in.Compounds[0].KomSed = 1e6;
    in.Compounds[0].ExpFreSed = 0.7;
    in.Compounds[0].CofDifWatRef = 1e-3;
    // Two loads of 5: on day 1 at 10h00, and on day 4 at 01h00 (3 × 1440 + 60 minutes).
    in.Loads = {{600, 5, 0, 0}, {1440 * 3 + 60, 5, 0, 0}};
    Compound d = in.Compounds[0];
    d.Code = "MET";
    in.Compounds.push_back(d);
    in.Formations = {{0, 1, 1.0, true, 0}};
    // Hourly prints expose the state after nearly every step.
    in.Print = PrintStep::Hour;
    in.EndDay = in.StartDay + 9;
    const RunResult r = Simulate(in);
    for (const auto& p : r.Rows.Prints)
        for (const SubstanceRow& row : p.Rows) {
            for (double v : row.Conc) EXPECT_TRUE(std::isfinite(v) && v >= 0);
            for (double v : row.Distribution) EXPECT_TRUE(std::isfinite(v) && v >= 0);
            EXPECT_TRUE(std::isfinite(row.Water[wRemaining]) && row.Water[wRemaining] >= 0);
            EXPECT_TRUE(std::isfinite(row.Sediment[sCurrent]) && row.Sediment[sCurrent] >= 0);
        }
    EXPECT_LT(r.Residual[0], 1e-12);
    EXPECT_LT(r.Residual[1], 1e-12);
}

// Inputs the parser refuses, given to the calculation directly: each ends in an
// error naming what went wrong, never in a finished run that prints NaN.
TEST(ModelPhysics, ExtremeFiniteInputsEndInAnErrorNeverInNaN)
{
    // Keyword is the one the error names, or the column the run reports as non-finite.
    struct Case {
        const char* Name;
        std::function<void(ModelInput&)> Change;
        const char* Keyword;
    };
    // 1e-320 is subnormal, and 1e308 times 10 overflows a double. 73000 days lies just under the
    // 73050-day limit the parser enforces.
    const Case cases[] = {
        {"DenormalLength", [](ModelInput& in) { in.Len = 1e-320; }, "CON_DISS"},
        {"HugeLengthAndWidth", [](ModelInput& in) { in.Len = 1e308; in.WidWatSys = 10; }, "table WaterBody"},
        {"HugeConcentration", [](ModelInput& in) { in.ConSysWatIni = 1e308; in.Compounds[0].CofDifWatRef = 1e-3; }, "CON_DISS"},
        {"DaughterOfHugeMolarMass",
         [](ModelInput& in) {
             in.Compounds[0].DT50Wat = 1;
             Compound d = in.Compounds[0];
             d.Code = "MET";
             d.MolMas = 1e308;
             in.Compounds[0].MolMas = 1e-300;
             in.Compounds.push_back(d);
             in.Formations = {{0, 1, 1.0, true, 0}};
         },
         "CON_DISS"},
        {"MoreStateThanMemory", [](ModelInput& in) { in.NumSeg = 1000; in.Horizons.assign(20, {0.05, 500, 800, 0.05, 0.6, 0.5}); }, "NumSeg"},
        {"CenturiesOfFineSegments", [](ModelInput& in) { in.NumSeg = 1000; in.Horizons = {{0.05, 500, 800, 0.05, 0.6, 0.5}}; in.EndDay = in.StartDay + 73000; }, "TimEnd"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        ModelInput in = QuietInput();
        in.ConSysWatIni = 1;
        c.Change(in);
        Diagnostics d;
        Simulation sim(in, d);
        std::string keyword;
        // Some inputs are refused when the Simulation is built. The rest must throw
        // NonFiniteResult during Run, and its Column names what went wrong.
        if (!d.Errors.empty()) {
            keyword = d.Errors.front().Keyword;
        } else {
            Capture rows;
            try {
                sim.Run(&rows);
                // Reaching this line means the run completed, which this test forbids.
                ADD_FAILURE() << "the run finished";
            } catch (const NonFiniteResult& e) {
                keyword = e.Column;
                EXPECT_NE(std::string(e.what()).find("beyond those the model computes with"), std::string::npos) << e.what();
            }
            // the balance check sees the NaN too
            for (const SubstanceRow& row : rows.Prints.empty() ? std::vector<SubstanceRow>{} : rows.Prints.back().Rows)
                for (double v : row.Water) EXPECT_TRUE(std::isfinite(v));
        }
        EXPECT_EQ(keyword, c.Keyword);
    }
}

// Runs the huge-concentration case above until it throws, then inspects the balance it leaves.
TEST(ModelPhysics, ANaNInTheBalanceIsAResidualThatDoesNotClose)
{
    ModelInput in = QuietInput();
    in.ConSysWatIni = 1e308;
    in.Compounds[0].CofDifWatRef = 1e-3;
    Diagnostics d;
    Simulation sim(in, d);
    EXPECT_THROW(sim.Run(nullptr), NonFiniteResult);
    ASSERT_EQ(sim.MaxResidual().size(), 1u);
    // NaN compares false with everything, so this check passes both for NaN and for a residual
    // above 1e-9.
    EXPECT_FALSE(sim.MaxResidual()[0] <= 1e-9) << sim.MaxResidual()[0];
    // The run still leaves its balance warning, even though it ended by throwing.
    ASSERT_FALSE(d.Warnings.empty());
    EXPECT_NE(d.Warnings.back().Text.find("mass balance does not close"), std::string::npos);
}

TEST(ModelPhysics, HydrologyOfPondAndWatercourse)
{
    // The numbers fit Q = 1.84 b h^1.5 in m3/s with Q given per day. Width 2 and head 1 pass 3.68
    // m3/s, which is 1.84 × 86400 × 2 m3/d.
    EXPECT_NEAR(WeirHead(1.84 * 86400 * 2, 2), 1.0, 1e-12);
    // This is the depth at which Manning's formula, with coefficient 30 and slope 1e-3, carries
    // 8640 m3/d (0.1 m3/s). The next lines check it back in seconds.
    const double h = NormalDepth(8640, 1, 1, 1e-3, 30);
    const double a = CrossSection(1, 1, h), rh = a / WettedPerimeter(1, 1, h);
    EXPECT_NEAR(30 * a * std::pow(rh, 2.0 / 3.0) * std::sqrt(1e-3) * 86400, 8640, 1e-6);
    ModelInput in = QuietInput();
    in.Flow = FlowOption::Pond;
    in.QBasPnd = 3;
    in.HgtCrePnd = 0.5;
    in.WidCrePnd = 0.5;
    in.NumSeg = 4;
    const RunResult r = Simulate(in);
    // The pond stands at its crest height plus the weir head that passes its base flow of 3.
    EXPECT_NEAR(r.Depth, 0.5 + WeirHead(3, 0.5), 1e-15);
    // The printed discharge is the base flow of 3 divided by 24.
    EXPECT_NEAR(r.Rows.Prints.back().Discharge, 3.0 / 24.0, 1e-15);
    // The segment count is the only thing warned about for this pond.
    ASSERT_EQ(r.Diag.Warnings.size(), 1u);
    EXPECT_EQ(r.Diag.Warnings[0].Keyword, "NumSeg");
}

TEST(ModelPercentile, RankRule)
{
    auto years = [](std::vector<double> v) {
        std::vector<AnnualMaximum> r;
        // A negative value marks a year that does not count; its magnitude is the year's maximum.
        for (size_t i = 0; i < v.size(); ++i) r.push_back({1980 + static_cast<int>(i), v[i] >= 0, std::fabs(v[i]), 0, 0});
        return r;
    };
    // Sorted ascending: 1 (1981), 1 (1983), 3 (1980), 4 (1982), 5 (1984).
    const auto y = years({3, 1, 4, 1, 5});
    EXPECT_EQ(PercentileYear(y, 0, false, false), 1984);    // worst case
    EXPECT_EQ(PercentileYear(y, 100, false, false), 1984);
    EXPECT_EQ(PercentileYear(y, 20, false, false), 1981);   // rank 1; tie with 1983, earlier first
    EXPECT_EQ(PercentileYear(y, 40, false, false), 1983);   // rank 2
    EXPECT_EQ(PercentileYear(y, 50, false, false), 1980);   // rank ceil(2.5) = 3
    EXPECT_EQ(PercentileYear(years({7}), 90, false, false), 1980);
    EXPECT_EQ(PercentileYear(years({9, -100, 2}), 100, false, false), 1980);  // 1981 does not count
    // When no year counts, the answer is 0.
    EXPECT_EQ(PercentileYear(years({-1, -2}), 0, false, false), 0);
}

}  // namespace

namespace {

TEST(ModelOutputTimes, MonthlyRowsFallOnTheFirstOfEachMonthAndTheEnd)
{
    ModelInput in = QuietInput();
    in.StartDay = 29236;  // 16-Jan-1980
    // EndDay itself is run, so the run covers 366 days, to the end of 15 Jan 1981.
    in.EndDay = 29236 + 365;
    in.Print = PrintStep::Month;
    const RunResult r = Simulate(in);
    ASSERT_EQ(r.Rows.Prints.size(), 14u);  // start, 1 Feb 1980 ... 1 Jan 1981, the end
    EXPECT_EQ(r.Rows.Prints.front().Minute, 0);
    for (size_t i = 1; i + 1 < r.Rows.Prints.size(); ++i) {
        int y, m, d;
        // Minute / 1440 is the number of whole days since the start, added to the start's day
        // number.
        DecodeDate(static_cast<double>(in.StartDay + r.Rows.Prints[i].Minute / 1440), y, m, d);
        EXPECT_EQ(d, 1);
        EXPECT_EQ(r.Rows.Prints[i].Minute % 1440, 0);
    }
    // The last row falls at the end of the last day, 366 × 1440 minutes after the start.
    EXPECT_EQ(r.Rows.Prints.back().Minute, 366LL * 1440);
}

TEST(ModelOutputTimes, IntervalSumsAddUpToTheCumulativeBalance)
{
    ModelInput in = QuietInput();
    in.VelWatFlwBas = 10;
    in.Compounds[0].DT50Wat = 5;
    in.Compounds[0].CofDifWatRef = 4.3e-5;
    // Two loads: on day 1 at 10h00, and at the start of day 21.
    in.Loads = {{600, 3, 1, 0}, {1440 * 20, 3, 0, 0}};
    in.Print = PrintStep::Week;
    const RunResult cumulative = Simulate(in);
    // The same run, but each row now holds the sums over its own interval instead of running
    // totals.
    in.PrintCumulatives = false;
    const RunResult interval = Simulate(in);
    ASSERT_EQ(cumulative.Rows.Prints.size(), interval.Rows.Prints.size());
    // Each water column from 1 to 11, summed over all intervals, must equal its cumulative total
    // at the end.
    for (int k = 1; k < 12; ++k) {
        double sum = 0;
        for (const auto& p : interval.Rows.Prints) sum += p.Rows[0].Water[k];
        const double total = cumulative.Rows.Prints.back().Rows[0].Water[k];
        EXPECT_NEAR(sum, total, 1e-12 * std::fabs(total) + 1e-300) << "water column " << k;
    }
    // The remaining mass is a state, not a sum. It must be exactly equal in both modes, since the
    // print mode must not change the computation.
    EXPECT_EQ(interval.Rows.Prints.back().Rows[0].Water[wRemaining],
              cumulative.Rows.Prints.back().Rows[0].Water[wRemaining]);
}

}  // namespace
