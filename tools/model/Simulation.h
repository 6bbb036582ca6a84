#pragma once

#include "ModelInput.h"
#include "Physics.h"
#include "Twa.h"

#include <array>
#include <deque>
#include <stdexcept>
#include <string>
#include <vector>

namespace kavelo_model {

// Values of one substance at one print time, in output units: concentrations ug/L, contents
// ug/kg, masses g. The mass-balance terms are cumulative from the start.
struct SubstanceRow {
    // CON_DISS, CON_TOTAL, CNT_SED1, CNT_OMSED1, CON_SED1, CNT_SED2, CNT_OMSED2, CON_SED2
    std::array<double, 8> Conc{};
    // REMAINING, SPRAY_DRIFT, ATM_DEPOSIT, DRAINAGE, RUNOFF, TO_SEDIM, FROM_SEDIM, DOWNSTREAM,
    // UPSTREAM, TRANSFORMED, FORMED, VOLATILIZED
    std::array<double, 12> Water{};
    // CURRENT, EROSION, FROM_WATER, TO_WATER, TRANSFORMED, FORMED, DOWNWARD
    std::array<double, 7> Sediment{};
    // WATER_DISS, SUSP_SOLIDS, MACROPHYTES, SED_POREW, SED_SORBED
    std::array<double, 5> Distribution{};
    // DRAIN FLOW, DRAIN FLUX, RUNOFF FLOW, RUNOFF FLUX, EROSION FLUX: means over the print
    // interval per m2 of field (m3/m2/h, g/m2/h)
    std::array<double, 5> Lateral{};
};

// A result that is not a finite number: the input holds magnitudes beyond those
// the model computes with. Aborts the run; the column names the quantity.
class NonFiniteResult : public std::runtime_error {
public:
    NonFiniteResult(std::string aColumn, const std::string& aText) : std::runtime_error(aText), Column(std::move(aColumn)) {}
    std::string Column;
};

enum WaterTerm { wRemaining, wDrift, wDeposit, wDrainage, wRunoff, wToSed, wFromSed, wDownstream, wUpstream,
                 wTransformed, wFormed, wVolatilized };
enum SedimentTerm { sCurrent, sErosion, sFromWater, sToWater, sTransformed, sFormed, sDownward };

// Receives the print rows as the run goes; aMinute counts from the start of the run.
class OutputSink {
public:
    virtual ~OutputSink() = default;
    virtual void Print(long long aMinute, double aDepth, double aDischarge, const std::vector<SubstanceRow>& aRows) = 0;
};

// The routes by which substance enters the water body, for the route that drives a peak:
// SPRAY_DRIFT, ATM_DEPOSIT, DRAINAGE, RUNOFF, EROSION (onto the sediment), UPSTREAM, FORMED (in the water).
enum EntryRouteTerm { rDrift, rDeposit, rDrainage, rRunoff, rErosion, rUpstream, rFormed };
inline constexpr int kEntryRoutes = 7;
using RouteMasses = std::array<double, kEntryRoutes>;

struct AnnualMaximum {
    int Year = 0;
    bool Counts = false;  // a whole target period inside the run, after the warming-up years
    double Water = 0;     // CON_DISS, ug/L
    double Sed1 = 0;      // CNT_SED1, ug/kg
    double Sed2 = 0;      // CNT_SED2, ug/kg
};

// The year of rank ceil(p N / 100) among the annual maxima sorted ascending (ties: earlier year
// first); p = 0 selects the highest. Returns 0 when no year counts.
int PercentileYear(const std::vector<AnnualMaximum>& aYears, double aPercentile, bool aSediment, bool aLayer2);

// Sub-steps of the water in one step, at most.
inline constexpr int kMaxSubSteps = 16;

class Simulation {
public:
    Simulation(const ModelInput& aInput, Diagnostics& aDiag);
    // Runs from TimStart 00h00 to the end of TimEnd; aSink may be null.
    void Run(OutputSink* aSink);

    // Set-up, for the reports.
    double Depth() const { return FDepth; }           // at base flow
    double Inflow() const { return FInflow; }         // m3/d into the first segment
    double Outflow() const { return FQOutBase.back(); }  // m3/d out of the last segment at base flow
    // Lateral entries: areas (m2) and what the run took in.
    double FieldArea() const { return FFieldArea; }
    double ErosionArea() const { return FErosionArea; }
    double UpstreamArea() const { return FUpsArea; }
    double UpstreamTreatedArea() const { return FUpsTreated; }
    double UpstreamWaterSurface() const { return FUpsSurface; }
    double LateralWater() const { return FLateralWater; }    // m3 into the water body beside it
    double UpstreamWater() const { return FUpstreamWater; }  // m3 from the upstream catchment above base flow
    double MaxDepth() const { return FMaxDepth; }            // downstream segment, m
    double MaxDischarge() const { return FMaxDischarge; }    // downstream segment, m3/d
    double SegmentLength() const { return FSegLen; }
    double SegmentVolume() const { return FVolume; }
    double SurfaceArea() const { return FSurface * FNumSeg; }
    double SedimentArea() const { return FSedArea * FNumSeg; }
    int NumSegments() const { return FNumSeg; }
    int NumLayers() const { return static_cast<int>(FLayers.size()); }
    int NumSubstances() const { return static_cast<int>(FSubs.size()); }
    const std::vector<int>& Order() const { return FOrder; }
    // Reference-temperature values of a substance at aTemC (for the summary).
    double AirWater(int aSubstance, double aTemC) const;
    double VolatilisationRate(int aSubstance, double aTemC) const;  // m/d

    // Results.
    const std::vector<std::vector<AnnualMaximum>>& Annual() const { return FAnnual; }
    const std::vector<SubstanceRow>& Initial() const { return FInitialRows; }
    const std::vector<SubstanceRow>& Final() const { return FFinalRows; }
    const std::vector<double>& MaxResidual() const { return FMaxResidual; }  // relative, per substance
    long long Steps() const { return FSteps; }
    // Per substance: CON_DISS and CNT_SED1 of every step, for the time-weighted averages.
    const std::vector<std::array<TwaSeries, 2>>& Twa() const { return FTwa; }
    // Per substance: what each route brought (g) in the day that ends at the global maximum of
    // CON_DISS (its first instant).
    const std::vector<RouteMasses>& Drivers() const { return FDrivers; }

    // The masses [aLo, aHi] of a cell holding aMass with capacity aCap between which the lagged
    // capacity stays within (1 - n) times the refresh band of its value at aMass.
    static void Band(const Holding& h, double aMass, double aCap, double& aLo, double& aHi);

private:
    struct Layer {
        double Dz, ZTop, Theta, Rho, Om, Lambda;
    };
    struct Source {
        int Parent = 0;
        double Coef = 0;  // fraction * molar-mass ratio
        bool InWater = true;
    };
    struct Sub {
        Holding Water;                  // at base flow
        std::vector<Holding> WaterSeg;  // per segment at the current depth
        std::vector<Holding> Sed;       // per layer
        std::vector<double> G;          // diffusive conductance below cell i (m3/d), i = 0..NL-1
        std::vector<Source> From;       // formation from parents
        bool Linear = true;
        bool FeedsSediment = false;     // a daughter forms from it in the sediment
        bool FeedsWater = false;        // a daughter forms from it in the water
        double KTrW = 0, KTrS = 0, Kol = 0, Kaw = 0;  // day values (Kol m/d)
        double AirEquilibrium = 0;                     // ConAir / Kaw, g/m3
        double KdSus = 0;               // m3/kg: eroded soil in the water, linear
        double KStarS = 0;               // the sediment's fitted transformation rate
        // Cell arrays hold cell k of segment seg at Cell(seg, k): the segments of one layer lie
        // together, so a step treats a layer of every segment at once.
        std::vector<double> M, C, Cap;     // per cell
        std::vector<double> MLo, MHi;      // masses between which Cap stays as evaluated (nonlinear sorption)
        std::vector<char> SegWater;        // per segment: the water's capacity or flow changed
        std::vector<int> SegDirty;         // per segment: 1 + the deepest cell whose Cap changed, 0 none
        // Elimination from the bottom layer up to the water, per cell: E = 1 / pivot,
        // F = up / next pivot, Low and Up the off-diagonal coefficients.
        std::vector<double> E, F, Low, Up;
        std::vector<double> LE;            // Low * E of the same row
        std::vector<double> Diag;          // the diagonal before elimination
        std::vector<int> SegLo;            // per segment: the shallowest cell whose Cap changed
        std::vector<double> Bottom;        // per segment: dt q+ / cap of the lowest layer
        // The water of a segment over a step: dM/dt = -K M + sources, K and the sources constant
        // within the step, solved exactly over each sub-step. Per segment: the plain rates of
        // outflow and volatilisation (1/d), the uptake from the air (g/d), KStarW = K, the
        // sediment's source per eliminated right-hand side of the top layer (1/d), and over a
        // sub-step h: e^(-K h), (1 - e^(-K h)) / (K h) and (1 - that) / (K h).
        std::vector<double> KOut, KVol, AirSrc, KStarW, SedSrc, WExp, WPsi, WChi, WOm1, WOm2;
        std::vector<double> TrSub;         // water transformed per sub-step and segment (for daughters)
        std::vector<double> TrSlope;       // and the change of its rate over the sub-step times h
        std::vector<double> ExtraSed;      // per cell: formed in the sediment beyond its mass (scaled source)
        double StepIntegral = 0;           // downstream water over the step: integral of M / Cap (g/m3 d)
        int PeakStep = -1;                 // the sub-step whose end held the outlet's most within the step, -1 none
        double PeakMass = 0;               // that mass (g)
        std::vector<double> TrW;           // transformed this step, per layer cell (for daughters in the sediment)
        bool Dirty = true;
        double CumW[12]{}, CompW[12]{};    // Kahan sums of the water terms
        double CumS[7]{}, CompS[7]{};
        double StepW[12]{}, StepS[7]{};
        double W0 = 0, S0 = 0;
    };

    void Setup();
    size_t Cell(int aSeg, int aCell) const { return static_cast<size_t>(aCell) * FNumSeg + aSeg; }
    void DayRates(int aDayOfYear);
    void ApplyLoads(const Load& aLoad);
    void AddToWater(Sub& u, int aSeg, double aMass);
    // The entries and the depth, volume and outflow of every segment in hour aHour of the run.
    void Hydrology(long long aHour);
    double DepthFor(double aQ) const;
    // Segment aSeg's water after a change of its volume: holding, capacity, coefficients.
    void NewVolume(Sub& u, int aSeg);
    // Water that leaves as the levels fall (aOld: the volumes before) takes its solute downstream.
    void DrainFallingLevels(const std::vector<double>& aOld);
    void Step(double aDt);
    void StepSubstance(int s, double aDt);
    // Coefficients and elimination of a segment after the capacities of cells aLo..aTop changed.
    void Factor(Sub& u, int seg, double aDt, int aLo, int aTop, bool aRates);
    void FactorAll(Sub& u, double aDt);
    // The water's row and pivot of a segment after its capacity or rates changed alone.
    void WaterRow(Sub& u, int seg, double aDt, double aSeepDown, double aInvCap);
    // Every segment after an hour of new hydrology.
    void RefactorAfterHydrology(Sub& u, double aDt);
    // The water's plain sink rates of a segment (outflow, volatilisation) at its capacity;
    // returns 1 / capacity.
    double WaterRates(Sub& u, int seg, double aDt);
    // The water's exact solution over a sub-step, after the segment's elimination changed.
    void WaterCoefficients(Sub& u, int seg, double aDt);
    void UpdateConcentrations(Sub& u, int seg);
    void Accumulate(Sub& u);
    SubstanceRow Row(int s) const;
    void Print(OutputSink* aSink, long long aMinute);
    long long NextPrint(long long aMinute) const;
    // The layers a target layer of the sediment takes pro rata, with their dry mass, organic
    // matter and pore volume (per segment).
    struct TargetLayer {
        struct Part {
            int Cell;
            double Weight, PoreVolume;
        };
        std::vector<Part> Parts;
        double Dry = 0, Om = 0, Pore = 0;
    };
    TargetLayer MakeTarget(double aThick) const;
    // Content (and, where asked, content per organic matter and pore water) of a target layer.
    void Target(const Sub& u, int seg, const TargetLayer& aLayer, double& aCnt, double* aCntOm, double* aPore) const;
    void TrackMaxima();
    // The outlet's concentration (g/m3) at the sub-step end of the step's peak, 0 without one.
    double PeakConcentration(int s);
    // CON_DISS (g/m3) and CNT_SED1 (ug/kg) of the downstream segment now, for the annual maxima
    // and the averages: solved once per state.
    void Downstream(int s, double& aConc, double& aCnt);
    void SetupTwa();
    void SampleTwa(long long aMinute, bool aAfterLoads);
    // The routes' cumulative entries of a substance now, and at aMinute from the recent past.
    RouteMasses RouteTotals(const Sub& u) const;
    RouteMasses RoutesAt(int s, long long aMinute) const;
    void MarkRoutes(long long aMinute, bool aAfterLoads);
    // Raises NonFiniteResult for a value of a print row that is not finite.
    void CheckFinite(const SubstanceRow& aRow, int aSubstance, long long aMinute) const;
    // Refuses a run beyond the limits above before any state is allocated.
    bool CheckSize(size_t aCells, int aSubstances);

    const ModelInput& In;
    Diagnostics& FDiag;
    int FNumSeg = 1;
    int FCells = 1;
    double FDepth = 0, FInflow = 0, FSegLen = 0, FVolume = 0, FSurface = 0, FSedArea = 0;
    double FMss = 0;  // suspended solids, kg/m3
    std::vector<double> FQOut, FQOutBase;               // m3/d per segment
    std::vector<double> FVolSeg, FSurfSeg, FDepthSeg;   // per segment, current
    std::vector<double> FOutPerVol;                     // per segment: outflow over volume, 1/d
    std::vector<double> FVolScale;                      // per segment: volume over the base flow's
    double FFieldArea = 0, FErosionArea = 0, FUpsArea = 0, FUpsTreated = 0, FUpsSurface = 0;  // m2
    std::vector<double> FErosionShare;  // per layer: its part of the eroded soil
    std::vector<double> FUpsFactor;     // per substance: upstream entry per parent entry (g/g)
    std::vector<double> FDepthTable;    // watercourse depth at Q = (k / (n - 1))^2 FTableQMax
    double FTableQMax = 0;
    size_t FEntryRow = 0;
    long long FLatRow = -1;             // row of the current hour, -1 none
    double FLatWater = 0;               // m3/m2/h of the current hour
    bool FHydChanged = false;
    double FLateralWater = 0, FUpstreamWater = 0, FMaxDepth = 0, FMaxDischarge = 0;
    std::vector<std::array<double, 5>> FLatSum;  // per substance, since the last print
    double FLatHours = 0;   // since the last print
    double FHydSum[2]{};    // downstream depth (m h) and outflow (m3/d h) since the last print
    std::vector<Layer> FLayers;
    TargetLayer FTarget[2];  // ThiLayTgt1, ThiLayTgt2
    std::vector<Sub> FSubs;
    std::vector<int> FOrder;
    double FCachedDt = -1;
    double FTemC = 10;

    std::vector<std::vector<AnnualMaximum>> FAnnual;
    std::vector<SubstanceRow> FInitialRows, FFinalRows;
    std::vector<double> FMaxResidual;
    long long FSteps = 0;
    std::vector<double> FRhs, FFlux, FInv;
    mutable std::vector<double> FPoreConc;              // per cell, scratch of a print row
    std::vector<double> FSum, FBelow, FAbove, FFormed;  // per segment, scratch of a step
    std::vector<double> FEroSed;  // per segment: eroded mass of the step settling onto the sediment
    std::vector<double> FWater, FWaterInt;     // per segment: the water's mass and its integral over the step
    std::vector<double> FSubIn, FSubInSlope;   // per sub-step: the inflow from the segment above
    std::vector<double> FVolPrev; // per segment: the volumes of the hour before
    int FSubSteps = 1;            // of the water in every step
    long long FStepMinutes = 60;  // of the last step
    int FStartYear = 0;
    int FYearIndex = 0;     // of the current day
    bool FInWindow = false; // the current day lies in the target period
    long long FEndMinute = 0;
    std::vector<SubstanceRow> FLastPrinted;
    std::vector<std::array<TwaSeries, 2>> FTwa;
    // The routes' cumulative entries after the loads of each instant of the last day and a bit,
    // and before them (Before differs at a load).
    struct RouteMark {
        long long Minute;
        RouteMasses Before, After;
    };
    std::vector<std::deque<RouteMark>> FRouteMarks;  // per substance
    std::vector<RouteMasses> FRoutesBefore;          // per substance, before the loads of FRoutesMinute
    long long FRoutesMinute = -1;
    std::vector<RouteMasses> FDrivers;
    struct Observed {
        long long Version = -1;
        double Conc = 0, Cnt = 0;
        double C0 = 0, Ratio = 0;  // the last secant concentration and its (c/cr)^(n-1)
        int Chain = 0;             // ratios derived one from the other since the last pow
        long long PeakVersion = -1;
        double PeakConc = 0;       // the step's peak between its ends (PeakConcentration)
    };
    std::vector<Observed> FObserved;  // per substance
    long long FVersion = 0;           // counts the changes of the state
};

}  // namespace kavelo_model
