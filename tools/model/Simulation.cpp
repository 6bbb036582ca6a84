#include "Simulation.h"

#include "DateTimeUtils.h"
#include "SegmentSolve.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

namespace kavelo_model {

namespace {

void Date(int aDay, int& y, int& m, int& d) { DecodeDate(static_cast<double>(aDay), y, m, d); }

int DayNumber(int y, int m, int d)
{
    TDateTime t = 0;
    TryEncodeDate(y, m, d, t);
    return static_cast<int>(t);
}

// Denormal masses (a substance decaying for decades) would slow every step down; they are far
// below anything printed.
class FlushDenormals {
public:
    FlushDenormals()
    {
#ifdef KAVELO_HAVE_MXCSR
        FSaved = _mm_getcsr();
        _mm_setcsr(FSaved | 0x8040);
#endif
    }
    ~FlushDenormals()
    {
#ifdef KAVELO_HAVE_MXCSR
        _mm_setcsr(FSaved);
#endif
    }
    FlushDenormals(const FlushDenormals&) = delete;
    FlushDenormals& operator=(const FlushDenormals&) = delete;

private:
    unsigned FSaved = 0;
};

// The water's sub-steps: at most this much outflow (rate x sub-step) each, at most this many an
// hour. The water is solved exactly within a sub-step; only the inflow from the segment above is
// taken as even over it, which a flushing of 1 per sub-step keeps well within the 1 % that halving
// the step may change (a much faster chain flushes each hour to the same end whatever the step).
constexpr double kSubStepFlushing = 1.0;

// A cell's capacity is refreshed when its mass has changed by this much (relative; in a cell
// whose sorption is all Freundlich the capacity has then changed by about (1 - n) times as much).
constexpr double kMassBand = 0.05;

std::string Fmt(double v)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

}  // namespace

int PercentileYear(const std::vector<AnnualMaximum>& aYears, double aPercentile, bool aSediment, bool aLayer2)
{
    std::vector<std::pair<double, int>> v;
    for (const AnnualMaximum& a : aYears)
        if (a.Counts) v.emplace_back(aSediment ? (aLayer2 ? a.Sed2 : a.Sed1) : a.Water, a.Year);
    if (v.empty()) return 0;
    std::stable_sort(v.begin(), v.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    const long long n = static_cast<long long>(v.size());
    long long rank = aPercentile <= 0 ? n : static_cast<long long>(std::ceil(aPercentile * n / 100.0 - 1e-9));
    rank = std::clamp(rank, 1LL, n);
    return v[rank - 1].second;
}

Simulation::Simulation(const ModelInput& aInput, Diagnostics& aDiag) : In(aInput), FDiag(aDiag) { Setup(); }

void Simulation::Setup()
{
    const double b = In.WidWatSys, s = In.SloSidWatSys;
    double q = 0, h = 0;
    switch (In.Flow) {
    case FlowOption::Constant:
        h = In.DepWat;
        q = In.VelWatFlwBas * CrossSection(b, s, h);
        break;
    case FlowOption::Pond:
        q = In.QBasPnd;
        h = In.HgtCrePnd + WeirHead(q, In.WidCrePnd);
        break;
    case FlowOption::WaterCourse:
        q = In.QBasWatCrs;
        h = std::max(NormalDepth(q, In.WidBotRepCha, s, In.SloBotRepCha, In.CofRghRef),
                     In.HgtCreRepCha + WeirHead(q, In.WidCreRepCha));
        break;
    }
    if (!(h > 0)) FDiag.Error(0, "OptFloWat", "the water body is dry: the computed water depth is 0");
    FDepth = h;
    FInflow = q;
    FNumSeg = In.NumSeg;
    if (In.Flow == FlowOption::Pond && FNumSeg > 1) {
        FDiag.Warning(0, "NumSeg", "a pond is one well-mixed segment; NumSeg " + std::to_string(FNumSeg) + " ignored");
        FNumSeg = 1;
    }
    FSegLen = In.Len / FNumSeg;
    FVolume = CrossSection(b, s, h) * FSegLen;
    FSurface = SurfaceWidth(b, s, h) * FSegLen;
    FSedArea = WettedPerimeter(b, s, std::min(h, In.DepWatDefPer)) * FSegLen;
    FMss = 1e-3 * In.ConSus;
    // extreme but finite inputs must not turn into infinite or empty volumes
    if (h > 0 && !(std::isfinite(FDepth) && std::isfinite(FVolume) && FVolume > 0 && std::isfinite(FSurface) &&
                   std::isfinite(FSedArea) && std::isfinite(q)))
        FDiag.Error(0, "table WaterBody",
                    "the water body's size (Len " + Fmt(In.Len) + " m, depth " + Fmt(FDepth) + " m, segment volume " +
                        Fmt(FVolume) + " m3) is beyond the numbers the model computes with");
    FQOut.assign(FNumSeg, 0.0);
    bool dry = false;
    for (int i = 0; i < FNumSeg; ++i) {
        FQOut[i] = q - In.FlwWatSpg * FSedArea * (i + 1);
        if (FQOut[i] <= 0) {
            dry = dry || FQOut[i] < 0 || q > 0;
            FQOut[i] = 0;
        }
    }
    FQOutBase = FQOut;
    FVolSeg.assign(FNumSeg, FVolume);
    FOutPerVol.resize(FNumSeg);
    FVolScale.assign(FNumSeg, 1.0);
    for (int i = 0; i < FNumSeg; ++i) FOutPerVol[i] = FQOut[i] / FVolume;
    FSurfSeg.assign(FNumSeg, FSurface);
    FDepthSeg.assign(FNumSeg, FDepth);
    FMaxDepth = FDepth;
    FMaxDischarge = FQOut.back();
    if (dry)
        FDiag.Warning(0, "FlwWatSpg", "seepage exceeds the inflow: the outflow is set to 0 where it would be negative");
    else if (FQOut.back() <= 0)
        FDiag.Warning(0, "OptFloWat", "the water body has no outflow: substances leave only by transformation, "
                                      "volatilisation and the sediment");

    double z = 0;
    for (const Horizon& hz : In.Horizons) {
        const double dz = hz.Thickness / hz.NumSeg;
        for (int k = 0; k < hz.NumSeg; ++k) {
            FLayers.push_back({dz, z, hz.Theta, hz.Rho, hz.CntOm, hz.Lambda});
            z += dz;
        }
    }
    if (FLayers.empty()) FDiag.Error(0, "table SedimentProfile", "the sediment has no layers");
    FTarget[0] = MakeTarget(In.ThiLayTgt1);
    FTarget[1] = MakeTarget(In.ThiLayTgt2);
    FCells = 1 + static_cast<int>(FLayers.size());
    const int nl = static_cast<int>(FLayers.size());

    // The field beside the water body and the upstream catchment.
    if (In.Route != EntryRoute::None) {
        const bool pond = In.Flow == FlowOption::Pond;
        const double width = In.Route == EntryRoute::Drainage ? In.WidFldDra : In.WidFldRnf;
        FFieldArea = pond ? In.AreaSurPnd : width * In.Len;
        if (In.Route == EntryRoute::RunOff) FErosionArea = pond ? In.AreaErsSurPnd : In.WidFldErs * In.Len;
    }
    if (In.Flow == FlowOption::WaterCourse) {
        FUpsArea = In.AreaUps;
        if (In.UpstreamTreated) FUpsTreated = In.RatAreaUpsApp * FUpsArea;
        // The treated upstream catchment holds watercourses like this one, as much water surface per
        // m2 of field (a field 100 m wide when the input gives none).
        const double width = In.Route == EntryRoute::Drainage ? In.WidFldDra
                             : In.Route == EntryRoute::RunOff ? In.WidFldRnf
                                                              : 0.0;
        FUpsSurface = FUpsTreated * FSurface * FNumSeg / ((width > 0 ? width : 100.0) * In.Len);
    }
    // Eroded soil settles onto the top ThiLayErs of the sediment (the top layer at least).
    FErosionShare.assign(nl, 0.0);
    if (nl > 0) {
        const double thick = std::max(In.ThiLayErs, FLayers[0].Dz);
        double sum = 0;
        for (int k = 0; k < nl; ++k) {
            const Layer& l = FLayers[k];
            if (l.ZTop >= thick * (1 - 1e-12)) break;
            FErosionShare[k] = std::min(l.ZTop + l.Dz, thick) - l.ZTop;
            sum += FErosionShare[k];
        }
        for (double& x : FErosionShare) x /= sum;
    }
    if (!In.Entries.Hour.empty() && In.Flow == FlowOption::WaterCourse) {
        double wmax = 0;
        for (double w : In.Entries.Water) wmax = std::max(wmax, w);
        FTableQMax = 1.01 * (q + wmax * (FUpsArea + FFieldArea) * 24.0) + 1e-6;
        FDepthTable.resize(2049);
        const double n = static_cast<double>(FDepthTable.size() - 1);
        for (size_t k = 0; k < FDepthTable.size(); ++k) {
            const double x = k / n, qk = x * x * FTableQMax;
            FDepthTable[k] = std::max(NormalDepth(qk, In.WidBotRepCha, s, In.SloBotRepCha, In.CofRghRef),
                                      In.HgtCreRepCha + WeirHead(qk, In.WidCreRepCha));
        }
    }
    const size_t cells = static_cast<size_t>(FNumSeg) * FCells;

    const int n = In.HydrologyOnly ? 0 : static_cast<int>(In.Compounds.size());
    if (!CheckSize(cells, n)) return;
    FSubs.resize(n);
    for (int i = 0; i < n; ++i) {
        const Compound& c = In.Compounds[i];
        Sub& u = FSubs[i];
        u.Water.Alpha = FVolume + FSedArea * 1e-3 * In.AmaMphWatLay * 1e-3 * c.CofSorMph;
        u.Water.Beta = FVolume * FMss * 1e-3 * c.KomSus * In.CntOmSusSol;
        u.Water.Cr = c.ConLiqRefSus;
        u.Water.N = c.ExpFreSus;
        u.Linear = u.Water.Linear();
        u.KdSus = 1e-3 * c.KomSus * In.CntOmSusSol;
        for (const Layer& l : FLayers) {
            Holding hd;
            hd.Alpha = FSedArea * l.Dz * l.Theta;
            hd.Beta = FSedArea * l.Dz * l.Rho * 1e-3 * c.KomSed * l.Om;
            hd.Cr = c.ConLiqRefSed;
            hd.N = c.ExpFreSed;
            u.Linear = u.Linear && hd.Linear();
            u.Sed.push_back(hd);
        }
        const double dw = c.CofDifWatRef;
        u.G.assign(nl, 0.0);
        for (int k = 0; k < nl; ++k) {
            const Layer& lo = FLayers[k];
            if (dw <= 0) break;
            if (k == 0) {
                u.G[0] = FSedArea * lo.Theta * lo.Lambda * dw / (0.5 * lo.Dz);
            } else {
                const Layer& up = FLayers[k - 1];
                const double r = 0.5 * up.Dz / (up.Theta * up.Lambda * dw) + 0.5 * lo.Dz / (lo.Theta * lo.Lambda * dw);
                u.G[k] = FSedArea / r;
            }
        }
        // u.G[k] couples cell k and cell k+1 (cell 0 is the water layer).
        for (const Formation& f : In.Formations)
            if (f.Daughter == i)
                u.From.push_back({f.Parent, f.Fraction * c.MolMas / In.Compounds[f.Parent].MolMas, f.InWater});
        u.WaterSeg.assign(FNumSeg, u.Water);
        u.M.assign(cells, 0.0);
        u.C.assign(cells, 0.0);
        u.Cap.assign(cells, 0.0);
        u.MLo.assign(cells, 0.0);
        u.MHi.assign(cells, 0.0);
        u.SegWater.assign(FNumSeg, 1);
        u.SegDirty.assign(FNumSeg, FCells);
        u.SegLo.assign(FNumSeg, 0);
        u.E.assign(cells, 0.0);
        u.F.assign(cells, 0.0);
        u.Low.assign(cells, 0.0);
        u.LE.assign(cells, 0.0);
        u.Diag.assign(cells, 0.0);
        u.Up.assign(cells, 0.0);
        u.Bottom.assign(FNumSeg, 0.0);
        u.TrW.assign(cells, 0.0);
        for (std::vector<double>* v : {&u.KOut, &u.KVol, &u.AirSrc, &u.KStarW, &u.SedSrc, &u.WExp, &u.WPsi, &u.WChi, &u.WOm1, &u.WOm2})
            v->assign(FNumSeg, 0.0);
        u.TrSub.assign(static_cast<size_t>(kMaxSubSteps) * FNumSeg, 0.0);
        u.TrSlope.assign(static_cast<size_t>(kMaxSubSteps) * FNumSeg, 0.0);
        u.ExtraSed.assign(cells, 0.0);
    }
    for (const Formation& f : In.Formations)
        if (f.Parent < n) (f.InWater ? FSubs[f.Parent].FeedsWater : FSubs[f.Parent].FeedsSediment) = true;
    FUpsFactor.assign(n, 0.0);
    for (int i = 0; i < n; ++i)
        FUpsFactor[i] = i == 0 ? 0.0
                               : (i < static_cast<int>(In.FraMetForUps.size()) ? In.FraMetForUps[i] : 0.0) *
                                     In.Compounds[i].MolMas / In.Compounds[0].MolMas;
    FLatSum.assign(n, {});

    // Initial state of the parent; metabolites start at zero.
    if (n > 0) {
        Sub& p = FSubs[0];
        auto content = [&](double zMid) {
            const auto& t = In.CntSysSedIni;
            if (t.empty()) return 0.0;
            if (zMid <= t.front().first) return t.front().second;
            if (zMid >= t.back().first) return t.back().second;
            for (size_t k = 1; k < t.size(); ++k)
                if (zMid <= t[k].first) {
                    const double w = (zMid - t[k - 1].first) / (t[k].first - t[k - 1].first);
                    return t[k - 1].second + w * (t[k].second - t[k - 1].second);
                }
            return t.back().second;
        };
        for (int seg = 0; seg < FNumSeg; ++seg) {
            p.M[Cell(seg, 0)] = In.ConSysWatIni * FVolume;
            for (int k = 0; k < nl; ++k) {
                const Layer& l = FLayers[k];
                p.M[Cell(seg, 1 + k)] = 1e-3 * content(l.ZTop + 0.5 * l.Dz) * l.Rho * FSedArea * l.Dz;
            }
        }
    }
    for (Sub& u : FSubs)
        for (int seg = 0; seg < FNumSeg; ++seg) UpdateConcentrations(u, seg);

    // Substances in an order where every parent comes before its daughters.
    std::vector<int> indeg(n, 0);
    for (const Formation& f : In.Formations) indeg[f.Daughter]++;
    std::vector<char> done(n, 0);
    for (int pass = 0; pass < n; ++pass)
        for (int i = 0; i < n; ++i) {
            if (done[i] || indeg[i] != 0) continue;
            done[i] = 1;
            FOrder.push_back(i);
            for (const Formation& f : In.Formations)
                if (f.Parent == i) indeg[f.Daughter]--;
            break;
        }
    FRhs.assign(cells, 0.0);
    FFlux.assign(FCells, 0.0);
    FInv.assign(cells, 0.0);
    FSum.assign(FNumSeg, 0.0);
    FBelow.assign(FNumSeg, 0.0);
    FAbove.assign(FNumSeg, 0.0);
    FFormed.assign(FNumSeg, 0.0);
    FEroSed.assign(FNumSeg, 0.0);
    FWater.assign(FNumSeg, 0.0);
    FWaterInt.assign(FNumSeg, 0.0);
    FSubIn.assign(kMaxSubSteps, 0.0);
    FSubInSlope.assign(kMaxSubSteps, 0.0);
    FPoreConc.assign(cells, 0.0);
}

double Simulation::DepthFor(double aQ) const
{
    switch (In.Flow) {
    case FlowOption::Constant: return In.DepWat;
    case FlowOption::Pond: return In.HgtCrePnd + WeirHead(aQ, In.WidCrePnd);
    case FlowOption::WaterCourse: break;
    }
    const double n = static_cast<double>(FDepthTable.size()) - 1;
    const double x = n > 0 && aQ >= 0 ? std::sqrt(aQ / FTableQMax) * n : n + 1;
    if (x >= n)
        return std::max(NormalDepth(aQ, In.WidBotRepCha, In.SloSidWatSys, In.SloBotRepCha, In.CofRghRef),
                        In.HgtCreRepCha + WeirHead(aQ, In.WidCreRepCha));
    const size_t k = static_cast<size_t>(x);
    const double f = x - static_cast<double>(k);
    return FDepthTable[k] + f * (FDepthTable[k + 1] - FDepthTable[k]);
}

void Simulation::Hydrology(long long aHour)
{
    const LateralEntries& e = In.Entries;
    while (FEntryRow < e.Hour.size() && e.Hour[FEntryRow] < aHour) ++FEntryRow;
    const bool has = FEntryRow < e.Hour.size() && e.Hour[FEntryRow] == aHour;
    FLatRow = has ? static_cast<long long>(FEntryRow) : -1;
    const double water = has ? e.Water[FEntryRow] : 0.0;
    if (water == FLatWater) return;
    FLatWater = water;
    FHydChanged = true;
    FVolPrev = FVolSeg;
    // The field's water enters along the whole length, the upstream catchment's above the first segment.
    const double lat = water * FFieldArea * 24.0, ups = water * FUpsArea * 24.0;  // m3/d
    for (int i = 0; i < FNumSeg; ++i) {
        if (water == 0) {
            FQOut[i] = FQOutBase[i];
            FDepthSeg[i] = FDepth;
            FVolSeg[i] = FVolume;
            FSurfSeg[i] = FSurface;
            continue;
        }
        const double q = FInflow + ups + lat * (i + 1) / FNumSeg;
        FQOut[i] = std::max(q - In.FlwWatSpg * FSedArea * (i + 1), 0.0);
        const double h = DepthFor(q);
        FDepthSeg[i] = h;
        FVolSeg[i] = CrossSection(In.WidWatSys, In.SloSidWatSys, h) * FSegLen;
        FSurfSeg[i] = SurfaceWidth(In.WidWatSys, In.SloSidWatSys, h) * FSegLen;
    }
    // the same for every substance: divisions once per segment and hour
    for (int i = 0; i < FNumSeg; ++i) {
        FOutPerVol[i] = FQOut[i] / FVolSeg[i];
        FVolScale[i] = FVolSeg[i] / FVolume;
    }
    FMaxDepth = std::max(FMaxDepth, FDepthSeg.back());
    FMaxDischarge = std::max(FMaxDischarge, FQOut.back());
    DrainFallingLevels(FVolPrev);
}

void Simulation::DrainFallingLevels(const std::vector<double>& aOld)
{
    // The water a falling level releases flows on at once, mixed with what it left (dissolved
    // and on suspended solids; the macrophytes keep theirs): without this the solute would stay
    // behind in less water and its concentration rise after an event.
    double leaving = 0;
    for (Sub& u : FSubs) {
        double carry = 0, volume = 0;  // mass and water passed on from the segment above
        for (int seg = 0; seg < FNumSeg; ++seg) {
            const size_t b = Cell(seg, 0);
            u.M[b] += carry;
            const double held = aOld[seg] + volume;
            const double out = held - FVolSeg[seg];
            carry = 0;
            volume = 0;
            if (!(out > 0) || !(u.M[b] > 0)) continue;
            const double cap = u.Cap[b], mobile = aOld[seg] + (cap - u.WaterSeg[seg].Alpha);
            carry = u.M[b] * std::min(1.0, mobile / cap) * (out / held);
            u.M[b] -= carry;
            volume = out;
        }
        u.StepW[wDownstream] += carry;
        leaving = volume;
    }
    if (FSubs.empty()) {
        double volume = 0;
        for (int seg = 0; seg < FNumSeg; ++seg) volume = std::max(aOld[seg] + volume - FVolSeg[seg], 0.0);
        leaving = volume;
    }
    // the released water is part of the discharge of the hour it leaves in
    FHydSum[1] += leaving * 24.0;
    ++FVersion;
}

void Simulation::Band(const Holding& h, double aMass, double aCap, double& aLo, double& aHi)
{
    // The capacity is f Ratio(c) + (1 - f) of itself, f the Freundlich share: it stays within
    // (1 - n) % while |ln(m / m0)| <= 0.01 / f. A cell with little Freundlich sorption (water
    // with few suspended solids) may change its mass far before its capacity changes.
    const double f = h.Linear() || aCap <= 0 ? 0.0 : (aCap - h.Alpha) / aCap;
    if (f <= 0) {
        aLo = 0;
        aHi = std::numeric_limits<double>::infinity();
        return;
    }
    if (!(aMass > 0)) {
        // A capacity taken at mass 0 is the one of the linear continuation far below cr: the
        // first mass that arrives refreshes it (0 times an unbounded factor would leave no band).
        aLo = 0;
        aHi = 0;
        return;
    }
    const double d = kMassBand * aCap / (aCap - h.Alpha);  // kMassBand / f, one division
    if (d <= 0.1) {
        aLo = aMass * (1 - d + 0.5 * d * d);
        aHi = aMass * (1 + d + 0.5 * d * d);
        return;
    }
    const double r = kMassBand * std::fabs(1 - h.N) / f, e = 1 / (h.N - 1);
    const double y1 = std::pow(1 + r, e);
    const double y2 = r < 1 ? std::pow(1 - r, e) : (h.N < 1 ? std::numeric_limits<double>::infinity() : 0.0);
    aLo = aMass * std::min(y1, y2);
    aHi = aMass * std::max(y1, y2);
}

inline void Simulation::NewVolume(Sub& u, int seg)
{
    // The sediment keeps its area; the water's volume, surface and outflow follow the flow.
    Holding& h = u.WaterSeg[seg];
    const size_t base = Cell(seg, 0);
    const double vol = FVolSeg[seg];
    // The capacity lags the concentration as before: (c/cr)^(n-1) of the lagged c is kept.
    const double ratio = !u.Linear && h.Beta > 0 ? (u.Cap[base] - h.Alpha) / h.Beta : 1.0;
    h.Alpha = u.Water.Alpha + (vol - FVolume);
    h.Beta = u.Water.Beta * FVolScale[seg];
    if (u.Linear) {
        u.Cap[base] = h.Alpha + h.Beta;
    } else {
        u.Cap[base] = h.Alpha + h.Beta * ratio;  // still the capacity at the lagged u.C[base]
        // With a Freundlich share below 0.005 a dilution even by 3 keeps the capacity within
        // (1 - n) %: the band of the last refresh holds.
        if (h.Beta * ratio > 0.005 * u.Cap[base]) Band(h, u.M[base], u.Cap[base], u.MLo[base], u.MHi[base]);
    }
    u.SegDirty[seg] = std::max(u.SegDirty[seg], 1);
    u.SegLo[seg] = 0;
    u.SegWater[seg] = 1;
}

double Simulation::AirWater(int s, double aTemC) const
{
    const Compound& c = In.Compounds[s];
    const double p = VantHoff(c.PreVapRef, c.MolEntVap, c.TemRefVap, aTemC);
    const double sl = VantHoff(c.SlbWatRef, c.MolEntSlb, c.TemRefSlb, aTemC);
    return AirWaterPartition(p, sl, c.MolMas, aTemC);
}

double Simulation::VolatilisationRate(int s, double aTemC) const
{
    return VolatilisationCoefficient(AirWater(s, aTemC), In.Compounds[s].MolMas, In.WindSpeed, aTemC);
}

void Simulation::DayRates(int aDayOfYear)
{
    FTemC = WaterTemperature(In.TemMean, In.TemAmplitude, aDayOfYear);
    for (size_t i = 0; i < FSubs.size(); ++i) {
        const Compound& c = In.Compounds[i];
        Sub& u = FSubs[i];
        u.KTrW = TransformationRate(c.DT50Wat, c.MolEntTraWat, c.TemRefTraWat, FTemC);
        u.KTrS = TransformationRate(c.DT50Sed, c.MolEntTraSed, c.TemRefTraSed, FTemC);
        u.Kaw = AirWater(static_cast<int>(i), FTemC);
        u.Kol = VolatilisationCoefficient(u.Kaw, c.MolMas, In.WindSpeed, FTemC);
        u.AirEquilibrium = u.Kaw > 0 ? In.ConAir / u.Kaw : 0.0;
        u.Dirty = true;
    }
}

void Simulation::UpdateConcentrations(Sub& u, int seg)
{
    if (u.Linear) {
        u.Cap[Cell(seg, 0)] = u.WaterSeg[seg].Capacity(0);
        for (int k = 1; k < FCells; ++k) u.Cap[Cell(seg, k)] = u.Sed[k - 1].Capacity(0);
        return;
    }
    for (int k = 0; k < FCells; ++k) {
        const Holding& h = k == 0 ? u.WaterSeg[seg] : u.Sed[k - 1];
        const size_t i = Cell(seg, k);
        u.C[i] = h.Concentration(u.M[i]);
        u.Cap[i] = h.Capacity(u.C[i]);
        Band(h, u.M[i], u.Cap[i], u.MLo[i], u.MHi[i]);
    }
    u.SegDirty[seg] = FCells;
    u.SegLo[seg] = 0;
}

void Simulation::Factor(Sub& u, int seg, double dt, int aLo, int aTop, bool aRates)
{
    const int n = FCells, nl = n - 1;
    const size_t S = static_cast<size_t>(FNumSeg);
    const double* cap = &u.Cap[seg];
    const double qp = std::max(In.FlwWatSpg, 0.0) * FSedArea, qm = std::max(-In.FlwWatSpg, 0.0) * FSedArea;

    const double inv0 = aRates ? WaterRates(u, seg, dt) : 0.0;
    const double kstar = u.KStarW[seg];
    // the cells of the segment lie S apart
    double* e = &u.E[seg];
    double* f = &u.F[seg];
    double* low = &u.Low[seg];
    double* up = &u.Up[seg];
    double* diag = &u.Diag[seg];
    double* le = &u.LE[seg];
    if (aTop == 0 && nl > 0) {
        WaterRow(u, seg, dt, qp, aRates ? inv0 : 1.0 / cap[0]);
        WaterCoefficients(u, seg, dt);
        return;
    }

    // A capacity change in cells aLo..aTop touches the coefficients of rows aLo-1..aTop+1 only
    // (the water's row also through its rates); the elimination is redone from row aTop+1 up.
    const int first = aRates ? 0 : std::max(0, aLo - 1), last = std::min(nl, aTop + 1);
    double* inv = FFlux.data();
    for (int i = std::max(0, first - 1); i <= std::min(nl, last + 1); ++i) inv[i] = 1.0 / cap[i * S];
    for (int i = first; i <= last; ++i) {
        const size_t j = i * S;
        if (i == 0) {
            diag[0] = 1.0 + dt * ((nl > 0 ? u.G[0] + qp : 0.0) * inv[0] + kstar);
            low[0] = 0;
        } else {
            const double below = i < nl ? u.G[i] + qp : qp;
            diag[j] = 1.0 + dt * ((u.G[i - 1] + qm + below) * inv[i] + u.KStarS);
            low[j] = -dt * (u.G[i - 1] + qp) * inv[i - 1];
        }
        up[j] = i < nl ? -dt * (u.G[i] + qm) * inv[i + 1] : 0.0;
    }
    // Eliminating from the bottom leaves the water cell last, so the layers of a segment do not
    // wait for the segment upstream.
    for (int i = last; i >= 0; --i) {
        const size_t j = i * S;
        if (i == nl) {
            e[j] = 1.0 / diag[j];
            f[j] = 0;
            continue;
        }
        f[j] = up[j] * e[j + S];
        e[j] = 1.0 / (diag[j] - f[j] * low[j + S]);
    }
    if (last == nl) u.Bottom[seg] = nl > 0 ? dt * qp * inv[nl] : 0.0;
    for (int i = 1; i <= std::min(nl, last + 1); ++i) le[i * S] = low[i * S] * e[i * S];
    WaterCoefficients(u, seg, dt);
}

inline void Simulation::WaterRow(Sub& u, int seg, double dt, double qp, double inv0)
{
    // Only the water's capacity or rates changed: its diagonal, the coupling in the first layer's
    // row and the water's pivot; the layers' elimination stays.
    const size_t S = static_cast<size_t>(FNumSeg);
    const double g = u.G[0] + qp;
    const double low = -dt * g * inv0;
    u.Low[S + seg] = low;
    u.LE[S + seg] = low * u.E[S + seg];
    const double diag = 1.0 + dt * (g * inv0 + u.KStarW[seg]);
    u.Diag[seg] = diag;
    u.E[seg] = 1.0 / (diag - u.F[seg] * low);
}

void Simulation::RefactorAfterHydrology(Sub& u, double dt)
{
    // Every segment's water changed: its holding, its rates and then its row alone wherever the
    // layers' elimination still holds, in one pass.
    const int nl = FCells - 1;
    const double qp = std::max(In.FlwWatSpg, 0.0) * FSedArea;
    int* dirty = u.SegDirty.data();
    for (int seg = 0; seg < FNumSeg; ++seg) {
        const bool layers = dirty[seg] > 1;
        NewVolume(u, seg);
        const double inv0 = WaterRates(u, seg, dt);
        if (!layers && nl > 0) {
            WaterRow(u, seg, dt, qp, inv0);
            WaterCoefficients(u, seg, dt);
        } else {
            Factor(u, seg, dt, u.SegLo[seg], dirty[seg] - 1, false);
        }
        dirty[seg] = 0;
        u.SegLo[seg] = FCells;
        u.SegWater[seg] = 0;
    }
}

void Simulation::FactorAll(Sub& u, double dt)
{
    // As Factor for every cell of every segment, a row of all segments at a time: the divisions
    // of different segments do not wait for one another.
    const int n = FCells, nl = n - 1, S = FNumSeg;
    const double qp = std::max(In.FlwWatSpg, 0.0) * FSedArea, qm = std::max(-In.FlwWatSpg, 0.0) * FSedArea;
    for (int seg = 0; seg < S; ++seg) WaterRates(u, seg, dt);
    double* inv = FInv.data();
    for (size_t j = 0; j < u.Cap.size(); ++j) inv[j] = 1.0 / u.Cap[j];
    for (int i = 0; i <= nl; ++i) {
        const size_t j = static_cast<size_t>(i) * S;
        double* diag = &u.Diag[j];
        double* low = &u.Low[j];
        double* up = &u.Up[j];
        const double* iv = inv + j;
        if (i == 0) {
            const double g = nl > 0 ? u.G[0] + qp : 0.0;
            for (int seg = 0; seg < S; ++seg) {
                diag[seg] = 1.0 + dt * (g * iv[seg] + u.KStarW[seg]);
                low[seg] = 0;
            }
        } else {
            const double below = i < nl ? u.G[i] + qp : qp, gd = u.G[i - 1] + qm + below, gl = u.G[i - 1] + qp;
            for (int seg = 0; seg < S; ++seg) {
                diag[seg] = 1.0 + dt * (gd * iv[seg] + u.KStarS);
                low[seg] = -dt * gl * iv[seg - S];
            }
        }
        if (i < nl) {
            const double gu = u.G[i] + qm;
            for (int seg = 0; seg < S; ++seg) up[seg] = -dt * gu * iv[seg + S];
        } else {
            std::fill(up, up + S, 0.0);
        }
    }
    {
        const size_t j = static_cast<size_t>(nl) * S;
        for (int seg = 0; seg < S; ++seg) {
            u.E[j + seg] = 1.0 / u.Diag[j + seg];
            u.F[j + seg] = 0;
        }
    }
    for (int i = nl - 1; i >= 0; --i) {
        const size_t j = static_cast<size_t>(i) * S;
        for (int seg = 0; seg < S; ++seg) {
            u.F[j + seg] = u.Up[j + seg] * u.E[j + S + seg];
            u.E[j + seg] = 1.0 / (u.Diag[j + seg] - u.F[j + seg] * u.Low[j + S + seg]);
        }
    }
    for (int seg = 0; seg < S; ++seg) u.Bottom[seg] = nl > 0 ? dt * qp * inv[static_cast<size_t>(nl) * S + seg] : 0.0;
    for (size_t j = S; j < u.LE.size(); ++j) u.LE[j] = u.Low[j] * u.E[j];
    for (int seg = 0; seg < S; ++seg) WaterCoefficients(u, seg, dt);
}

inline double Simulation::WaterRates(Sub& u, int seg, double)
{
    // called for every segment and substance whenever the flow changes: few divisions
    const double cap0 = u.Cap[Cell(seg, 0)], inv = 1.0 / cap0;
    // Suspended solids leave with the water; macrophytes stay. Their share of the capacity is
    // Cap - Alpha, the Freundlich part.
    const Holding& water = u.WaterSeg[seg];
    const double ssFactor = water.Linear() ? water.Beta : cap0 - water.Alpha;
    u.KOut[seg] = (FQOut[seg] + FOutPerVol[seg] * ssFactor) * inv;
    u.KVol[seg] = u.Kol * FSurfSeg[seg] * inv;
    u.AirSrc[seg] = u.AirEquilibrium * u.Kol * FSurfSeg[seg];
    u.KStarW[seg] = u.KTrW + u.KOut[seg] + u.KVol[seg];
    return inv;
}

void Simulation::WaterCoefficients(Sub& u, int seg, double dt)
{
    // The layers, eliminated over the step, see the water's mean over it; their top layer then
    // returns a + b times that mean to the water. Spread evenly over the step, that is a source
    // and a rate of the water, and the water's equation within the step is linear with constant
    // coefficients: dM/dt = -K M + sources.
    const size_t S = static_cast<size_t>(FNumSeg);
    double k = u.KTrW + u.KOut[seg] + u.KVol[seg];
    u.SedSrc[seg] = 0;
    if (FCells > 1) {
        const double down = -u.Low[S + seg] / dt, back = u.Up[seg] * u.LE[S + seg] / dt;
        u.SedSrc[seg] = -u.Up[seg] * u.E[S + seg] / dt;
        k += std::max(down - back, 0.0);
    }
    u.KStarW[seg] = k;
    const double x = k * dt / FSubSteps;
    // chi = (x - 1 + e^-x) / x^2 and omega2 (see below) first, then psi = 1 - x chi and
    // e^-x = 1 - x psi: the identities the water's balance rests on hold to the last bit
    double chi, om2;
    if (x < 0.1) {
        // their series (Horner): the closed forms cancel here; the terms left out are below 1e-16
        // of the sum. chi: (-1)^n / (n + 2)!, omega2: (-1)^n (n + 1) / (2 (n + 3)!)
        chi = 0.5 + x * (-1.0 / 6 + x * (1.0 / 24 + x * (-1.0 / 120 + x * (1.0 / 720 + x * (-1.0 / 5040 + x * (1.0 / 40320 +
              x * (-1.0 / 362880 + x * (1.0 / 3628800))))))));
        om2 = 1.0 / 12 + x * (-1.0 / 24 + x * (1.0 / 80 + x * (-1.0 / 360 + x * (1.0 / 2016 + x * (-1.0 / 13440 + x * (1.0 / 103680 +
              x * (-1.0 / 907200)))))));
    } else {
        const double e = 1 / ExpPositive(std::min(x, 700.0)), psi = (1 - e) / x;  // no cancellation from x = 0.1 on
        chi = (1 - psi) / x;
        om2 = (0.5 * psi - (1 - e * (1 + x)) / (x * x)) / x;
    }
    const double psi = 1 - x * chi;
    u.WChi[seg] = chi;
    u.WPsi[seg] = psi;
    u.WExp[seg] = std::max(1 - x * psi, 0.0);
    // A source rising by s over the sub-step (s/2 above its mean at its end) adds s omega1 to the
    // end's mass and takes s h omega2 from the integral: omega1 = psi / 2 - (1 - e^-x (1 + x)) / x^2
    // = x omega2
    u.WOm2[seg] = om2;
    u.WOm1[seg] = x * om2;
}

void Simulation::StepSubstance(int s, double dt)
{
    Sub& u = FSubs[s];
    const int n = FCells, nl = n - 1;
    if (FHydChanged && u.Dirty)
        for (int seg = 0; seg < FNumSeg; ++seg) NewVolume(u, seg);
    if (u.Dirty) {
        u.KStarS = FittedRate(u.KTrS, dt);
        FactorAll(u, dt);
        u.Dirty = false;
        std::fill(u.SegDirty.begin(), u.SegDirty.end(), 0);
        std::fill(u.SegLo.begin(), u.SegLo.end(), FCells);
        std::fill(u.SegWater.begin(), u.SegWater.end(), 0);
    } else if (FHydChanged) {
        RefactorAfterHydrology(u, dt);
    } else if (!u.Linear) {
        // (a segment's SegLo and SegWater change only with its SegDirty)
        int* dirty = u.SegDirty.data();
        for (int seg = 0; seg < FNumSeg; ++seg) {
            if (dirty[seg] == 0) continue;
            Factor(u, seg, dt, u.SegLo[seg], dirty[seg] - 1, u.SegWater[seg]);
            dirty[seg] = 0;
            u.SegLo[seg] = FCells;
            u.SegWater[seg] = 0;
        }
    }
    const double qm = std::max(-In.FlwWatSpg, 0.0) * FSedArea;
    const double bottomIn = dt * qm * In.ConWatSpg;

    // Lateral entries of the step: dissolved into the water of every segment, eroded onto the
    // sediment, upstream into the first segment.
    double lat = 0, ero = 0, ups = 0;
    if (FLatRow >= 0) {
        const LateralEntries& e = In.Entries;
        const size_t ns = FSubs.size(), row = static_cast<size_t>(FLatRow);
        const double hours = 24.0 * dt;
        lat = hours * e.Dissolved[row * ns + s] * FFieldArea / FNumSeg;
        ups = hours * FUpsTreated * (e.Dissolved[row * ns + s] + FUpsFactor[s] * e.Dissolved[row * ns]);
        if (In.Route == EntryRoute::RunOff) ero = hours * e.Eroded[row * ns + s] * FErosionArea / FNumSeg;
        u.StepW[In.Route == EntryRoute::Drainage ? wDrainage : wRunoff] += lat * FNumSeg;
        u.StepS[sErosion] += ero * FNumSeg;
        u.StepW[wUpstream] += ups;
    }

    // 1. The layers' right-hand sides, eliminated from the bottom layer up. They take the place of
    // the masses (the solution then replaces them) unless a layer's balance is rebuilt from its old
    // mass.
    const int S = FNumSeg;
    const bool fastSed = u.KTrS * dt >= 30;
    const double* m = u.M.data();
    double* r = fastSed ? FRhs.data() : u.M.data();
    if (r != m) std::copy(m, m + static_cast<size_t>(n) * S, r);
    std::fill(FEroSed.begin(), FEroSed.end(), ero);
    if (ero > 0)
        for (int k = 1; k < n; ++k) {
            double* rk = r + static_cast<size_t>(k) * S;
            const double share = FErosionShare[k - 1];
            for (int seg = 0; seg < S; ++seg) rk[seg] += ero * share;
        }
    bool formedSed = false;
    double extraSed = 0;
    for (const Source& src : u.From)
        if (!src.InWater) formedSed = true;
    if (formedSed) {
        // What forms during the step decays only for the rest of it: the source is scaled by the
        // fitted over the plain rate of the layers' transformation, the surplus is not booked.
        const double phi = u.KTrS > 0 && !fastSed ? u.KStarS / u.KTrS : 1.0;
        std::fill(FFormed.begin(), FFormed.end(), 0.0);
        std::fill(u.ExtraSed.begin(), u.ExtraSed.end(), 0.0);
        for (const Source& src : u.From) {
            if (src.InWater) continue;
            AddFormed(r, FFormed.data(), u.ExtraSed.data(), FSubs[src.Parent].TrW.data(), src.Coef, phi, S, n);
        }
        for (int seg = 0; seg < S; ++seg) u.StepS[sFormed] += FFormed[seg];
        for (size_t j = S; j < u.ExtraSed.size(); ++j) extraSed += u.ExtraSed[j];
    }
    double* bottom = r + static_cast<size_t>(nl) * S;
    if (bottomIn != 0)  // upward seepage only
        for (int seg = 0; seg < S; ++seg) bottom[seg] += bottomIn;
    Eliminate(r, u.F.data(), S, nl);

    // 2. The water from upstream down, in sub-steps: each segment's mass is solved exactly for the
    // sub-step's sources, the inflow from the segment above and the daughter formed there taken
    // as linear in time over it (their amount exact, their slope from the masses they come from),
    // and passes on the outflow that solution integrates to. A segment takes all its sub-steps
    // before the next: only its own mass waits for the sub-step before.
    const int steps = FSubSteps;
    const double h = dt / steps;
    double* water = FWater.data();
    double* integral = FWaterInt.data();
    double* in = FSubIn.data();  // per sub-step: what the segment above passed on
    double* inSlope = FSubInSlope.data();
    std::fill(in, in + steps, ups / steps);
    std::fill(inSlope, inSlope + steps, 0.0);
    const double* parentTr[8];
    const double* parentSlope[8];
    double parentCoef[8];
    int parents = 0;
    for (const Source& src : u.From)
        if (src.InWater && parents < 8) {
            parentTr[parents] = FSubs[src.Parent].TrSub.data();
            parentSlope[parents] = FSubs[src.Parent].TrSlope.data();
            parentCoef[parents++] = src.Coef;
        }
    const bool keepTr = u.FeedsWater;
    const double ktr = u.KTrW;
    double* trSub = u.TrSub.data();
    double* trSlope = u.TrSlope.data();
    double formedW = 0;
    // the outlet's largest mass at the sub-steps' ends within the step (a peak between two steps)
    int peakStep = -1;
    double peakMass = 0;
    for (int seg = 0; seg < S; ++seg) {
        const double ex = u.WExp[seg], psi = u.WPsi[seg], chi = u.WChi[seg], om1 = u.WOm1[seg], om2 = u.WOm2[seg];
        const double kout = u.KOut[seg], k = u.KStarW[seg];
        // constant over the step: uptake from the air, the sediment's return, the field's entries
        const double own = h * (u.AirSrc[seg] + u.SedSrc[seg] * r[S + seg]) + lat / steps;
        double mo = m[seg], total = 0;
        const bool outlet = seg == S - 1;
        for (int j = 0; j < steps; ++j) {
            // add: what enters over the sub-step; slope: its rate's change over it times h
            double add = own + in[j], slope = inSlope[j];
            const size_t cell = static_cast<size_t>(j) * S + seg;
            for (int p = 0; p < parents; ++p) {
                const double formed = parentCoef[p] * parentTr[p][cell];
                add += formed;
                slope += parentCoef[p] * parentSlope[p][cell];
                formedW += formed;
            }
            // the coefficients hold 1 - e = x psi and 1 - psi = x chi to the last bit, so what the
            // rates remove (k times the integral) is what the mass lost
            double next = mo * ex + add * psi + slope * om1;
            double area = h * (mo * psi + add * chi - slope * om2);
            if (next < 0) {
                // a slope steeper than the sub-step can follow: what enters still leaves
                next = 0;
                area = k > 0 ? (mo + add) / k : h * (mo + 0.5 * add);
            }
            total += area;
            const double change = (next - mo) * h;
            in[j] = kout * area;
            inSlope[j] = kout * change;
            if (keepTr) {
                trSub[cell] = ktr * area;
                trSlope[cell] = ktr * change;
            }
            mo = next;
            if (outlet && j + 1 < steps && next > peakMass) {
                peakMass = next;
                peakStep = j;
            }
        }
        water[seg] = mo;
        integral[seg] = total;
    }
    u.PeakStep = peakStep;
    u.PeakMass = peakMass;
    double outflow = 0;
    for (int j = 0; j < steps; ++j) outflow += in[j];
    double volatilized = 0, transformed = 0;
    for (int seg = 0; seg < S; ++seg) {
        transformed += u.KTrW * integral[seg];
        volatilized += u.KVol[seg] * integral[seg] - dt * u.AirSrc[seg];
        r[seg] = integral[seg] / dt;  // the layers see the water's mean over the step
    }
    u.StepIntegral = integral[S - 1] / u.Cap[Cell(S - 1, 0)];
    u.StepW[wFormed] += formedW;
    u.StepW[wDownstream] += outflow;
    u.StepW[wVolatilized] += volatilized;
    u.StepW[wTransformed] += transformed;

    // 3. Back into the layers, then the fluxes of the step.
    const double kSed = u.KStarS * dt;
    double transformedSed = 0, toSed = 0, fromSed = 0, downward = 0;
    double* x = r;  // eliminated right-hand sides become the solution in place
    double* mm = u.M.data();
    double* sum = FSum.data();
    if (!fastSed) {
        double* e = u.E.data();
        double* le = u.LE.data();
        double* tr = u.TrW.data();
        double *lo = u.MLo.data(), *hi = u.MHi.data(), *look = FBelow.data();
        if (u.Linear) {
            if (u.FeedsSediment)
                BackSubstitute<false, true>(x, e, le, S, nl, sum, nullptr, nullptr, nullptr, tr, kSed);
            else
                BackSubstitute<false, false>(x, e, le, S, nl, sum, nullptr, nullptr, nullptr, nullptr, kSed);
        } else {
            if (u.FeedsSediment)
                BackSubstitute<true, true>(x, e, le, S, nl, sum, lo, hi, look, tr, kSed);
            else
                BackSubstitute<true, false>(x, e, le, S, nl, sum, lo, hi, look, nullptr, kSed);
        }
        if (u.FeedsSediment && formedSed)
            for (size_t j = S; j < u.TrW.size(); ++j) tr[j] = std::max(tr[j] - u.ExtraSed[j], 0.0);
    } else {
        for (int seg = 0; seg < S; ++seg) {
            const double* e = &u.E[seg];
            const double* low = &u.Low[seg];
            const double* up = &u.Up[seg];
            double* tr = &u.TrW[seg];
            double* xs = x + seg;
            double prev = xs[0];
            for (int i = 1; i < n; ++i) {
                prev = std::max((xs[i * S] - low[i * S] * prev) * e[i * S], 0.0);
                xs[i * S] = prev;
            }
            // Rebuild each layer's own balance: old mass + sources + fluxes in - fluxes out.
            double* flux = FFlux.data();
            for (int k = 0; k < nl; ++k) flux[k] = -low[(k + 1) * S] * xs[k * S] + up[k * S] * xs[(k + 1) * S];
            flux[nl] = u.Bottom[seg] * xs[nl * S] - bottomIn;
            double trSed = 0;
            for (int i = 1; i < n; ++i) {
                const size_t j = Cell(seg, i);
                double rhs = mm[j];
                for (const Source& src : u.From)
                    if (!src.InWater) rhs += src.Coef * FSubs[src.Parent].TrW[j];
                if (i == nl) rhs += bottomIn;
                rhs += FEroSed[seg] * FErosionShare[i - 1];
                tr[i * S] = std::max(rhs + flux[i - 1] - flux[i] - xs[i * S], 0.0);
                trSed += tr[i * S];
            }
            u.StepS[sTransformed] += trSed;
            for (int i = 1; i < n; ++i) mm[Cell(seg, i)] = xs[i * S];
            sum[seg] = 0;
            for (int i = 1; i < n; ++i) sum[seg] += xs[i * S];
        }
    }
    const double *low1 = u.Low.data() + S, *up0 = u.Up.data(), *bottomRate = u.Bottom.data(), *xBottom = x + static_cast<size_t>(nl) * S;
    for (int seg = 0; seg < S; ++seg) {
        const double x0 = x[seg];
        if (!fastSed) transformedSed += kSed * sum[seg];
        if (nl > 0) {
            const double j0 = -low1[seg] * x0 + up0[seg] * x[S + seg];
            if (j0 >= 0)
                toSed += j0;
            else
                fromSed -= j0;
        }
        downward += bottomRate[seg] * xBottom[seg] - bottomIn;
    }
    transformedSed -= extraSed;
    // the water's own solution replaces its mean
    for (int seg = 0; seg < S; ++seg) x[seg] = mm[seg] = water[seg];
    if (!u.Linear && !fastSed)
        for (int seg = 0; seg < S; ++seg) {
            const size_t b = seg;
            const double negligible = 1e-8 * (sum[seg] + x[b]);
            if (x[b] < u.MLo[b] - negligible || x[b] > u.MHi[b] + negligible) FBelow[seg] = 1;
        }
    for (int seg = 0; seg < S && !u.Linear; ++seg) {
        // The next steps lag the capacity: it follows the concentration this step assumed once
        // the mass has left the band in which the capacity stays within (1 - n) % (see Band).
        // Layers holding less than 1e-8 of the segment's mass wait longer: their fluxes are as small.
        // Mostly no segment has such a cell: the back-substitution marked those that may have.
        if (!fastSed && FBelow[seg] == 0) continue;
        const double negligible = 1e-8 * (sum[seg] + x[seg]);
        bool outside = !fastSed;
        if (fastSed) {
            for (int i = 0; i < n && !outside; ++i) {
                const size_t j = Cell(seg, i);
                outside = x[j] < u.MLo[j] - negligible || x[j] > u.MHi[j] + negligible;
            }
        }
        if (!outside) continue;
        // the cells of the segment lie S apart; the bands change only where a cell is refreshed
        const double *xs = x + seg, *los = u.MLo.data() + seg, *his = u.MHi.data() + seg;
        for (int i = 0; i < n; ++i) {
            const size_t k = static_cast<size_t>(i) * S;
            if (xs[k] >= los[k] - negligible && xs[k] <= his[k] + negligible) continue;
            const size_t j = Cell(seg, i);
            const Holding& h = i == 0 ? u.WaterSeg[seg] : u.Sed[i - 1];
            const double cNew = x[j] / u.Cap[j];
            u.Cap[j] = NextCapacity(h, u.C[j], u.Cap[j], cNew);
            u.C[j] = cNew;
            Band(h, x[j], u.Cap[j], u.MLo[j], u.MHi[j]);
            u.SegDirty[seg] = std::max(u.SegDirty[seg], i + 1);
            u.SegLo[seg] = std::min(u.SegLo[seg], i);
            if (i == 0) u.SegWater[seg] = 1;
        }
    }
    u.StepS[sTransformed] += transformedSed;
    u.StepW[wToSed] += toSed;
    u.StepS[sFromWater] += toSed;
    u.StepW[wFromSed] += fromSed;
    u.StepS[sToWater] += fromSed;
    u.StepS[sDownward] += downward;
}

void Simulation::Accumulate(Sub& u)
{
    for (int k = 0; k < 12; ++k) {
        const double y = u.StepW[k] - u.CompW[k];
        const double t = u.CumW[k] + y;
        u.CompW[k] = (t - u.CumW[k]) - y;
        u.CumW[k] = t;
        u.StepW[k] = 0;
    }
    for (int k = 0; k < 7; ++k) {
        const double y = u.StepS[k] - u.CompS[k];
        const double t = u.CumS[k] + y;
        u.CompS[k] = (t - u.CumS[k]) - y;
        u.CumS[k] = t;
        u.StepS[k] = 0;
    }
}

void Simulation::Step(double dt)
{
    // Sub-steps of the water by the fastest flushing of a segment (the same for all substances,
    // whose daughters take what their parents transform sub-step by sub-step).
    double flushing = 0;
    for (double k : FOutPerVol) flushing = std::max(flushing, k);
    const double wanted = std::ceil(flushing * dt * In.StepDivisor / kSubStepFlushing);
    const int steps = static_cast<int>(std::clamp(wanted, 1.0, static_cast<double>(kMaxSubSteps)));
    if (dt != FCachedDt || steps != FSubSteps) {
        for (Sub& u : FSubs) u.Dirty = true;
        FCachedDt = dt;
        FSubSteps = steps;
    }
    ++FVersion;
    for (int s : FOrder) StepSubstance(s, dt);
    for (Sub& u : FSubs) Accumulate(u);
    FHydChanged = false;
    const double hours = 24.0 * dt;
    FLatHours += hours;
    FHydSum[0] += FDepthSeg.back() * hours;
    FHydSum[1] += FQOut.back() * hours;
    if (FLatRow >= 0) {
        const LateralEntries& e = In.Entries;
        const size_t ns = FSubs.size(), row = static_cast<size_t>(FLatRow);
        FLateralWater += FLatWater * FFieldArea * hours;
        FUpstreamWater += FLatWater * FUpsArea * hours;
        const int k = In.Route == EntryRoute::Drainage ? 0 : 2;
        for (size_t i = 0; i < ns; ++i) {
            auto& sum = FLatSum[i];
            sum[k] += FLatWater * hours;
            sum[k + 1] += e.Dissolved[row * ns + i] * hours;
            if (k == 2) sum[4] += e.Eroded[row * ns + i] * hours;
        }
    }
    ++FSteps;
}

void Simulation::AddToWater(Sub& u, int seg, double aMass)
{
    const size_t base = Cell(seg, 0);
    u.M[base] += aMass;
    if (!u.Linear) {
        u.C[base] = u.WaterSeg[seg].Concentration(u.M[base]);
        u.Cap[base] = u.WaterSeg[seg].Capacity(u.C[base]);
        Band(u.WaterSeg[seg], u.M[base], u.Cap[base], u.MLo[base], u.MHi[base]);
        u.SegDirty[seg] = std::max(u.SegDirty[seg], 1);
        u.SegLo[seg] = 0;
        u.SegWater[seg] = 1;
    }
}

void Simulation::ApplyLoads(const Load& aLoad)
{
    if (FSubs.empty()) return;
    ++FVersion;
    Sub& p = FSubs[0];
    for (int seg = 0; seg < FNumSeg; ++seg) {
        const double drift = 1e-3 * aLoad.Drift * FSurfSeg[seg], dep = 1e-3 * aLoad.Deposition * FSurfSeg[seg];
        p.CumW[wDrift] += drift;
        p.CumW[wDeposit] += dep;
        AddToWater(p, seg, drift + dep);
    }
    // The treated upstream catchment's water gets its drift at the same time; it arrives at once.
    if (FUpsSurface > 0) {
        const double mass = 1e-3 * (aLoad.Drift + aLoad.Deposition) * FUpsSurface;
        for (size_t i = 0; i < FSubs.size(); ++i) {
            const double m = mass * (i == 0 ? 1.0 : FUpsFactor[i]);
            if (m <= 0) continue;
            FSubs[i].CumW[wUpstream] += m;
            AddToWater(FSubs[i], 0, m);
        }
    }
}

Simulation::TargetLayer Simulation::MakeTarget(double aThick) const
{
    TargetLayer t;
    for (size_t k = 0; k < FLayers.size(); ++k) {
        const Layer& l = FLayers[k];
        if (l.ZTop >= aThick) break;
        const double part = std::min(l.ZTop + l.Dz, aThick) - l.ZTop;
        t.Parts.push_back({1 + static_cast<int>(k), part / l.Dz, l.Theta * FSedArea * part});
        t.Dry += l.Rho * FSedArea * part;
        t.Om += l.Om * l.Rho * FSedArea * part;
        t.Pore += l.Theta * FSedArea * part;
    }
    return t;
}

void Simulation::Target(const Sub& u, int seg, const TargetLayer& t, double& aCnt, double* aCntOm, double* aPore) const
{
    // the layers' parts were taken once: the content is sampled at every step
    double mass = 0, pc = 0;
    for (const TargetLayer::Part& p : t.Parts) {
        const size_t i = Cell(seg, p.Cell);
        mass += u.M[i] * p.Weight;
        if (aPore) {
            // Two Newton steps from the step's concentration, mostly without a pow.
            const Holding& hd = u.Sed[p.Cell - 1];
            double cp = u.M[i] / u.Cap[i];
            if (!u.Linear) {
                const double c1 = hd.Refine(u.M[i], u.C[i], u.Cap[i]);
                cp = hd.Refine(u.M[i], c1, NextCapacity(hd, u.C[i], u.Cap[i], c1));
            }
            pc += p.PoreVolume * cp;
        }
    }
    aCnt = t.Dry > 0 ? 1e6 * mass / t.Dry : 0.0;
    if (aCntOm) *aCntOm = t.Om > 0 ? 1e6 * mass / t.Om : 0.0;
    if (aPore) *aPore = t.Pore > 0 ? 1e3 * pc / t.Pore : 0.0;
}

SubstanceRow Simulation::Row(int s) const
{
    const Sub& u = FSubs[s];
    SubstanceRow r;
    for (int k = 0; k < 12; ++k) r.Water[k] = u.CumW[k];
    for (int k = 0; k < 7; ++k) r.Sediment[k] = u.CumS[k];
    // The split over phases uses the step's concentration refined once (about 1e-6 relative);
    // the sorbed parts are the rest of the mass, so the parts add up to the state exactly.
    double w = 0, sed = 0, cLast = 0;
    auto& d = r.Distribution;
    double* pore = FPoreConc.data();
    if (!u.Linear)
        for (int k = 1; k < FCells; ++k) {
            const size_t j = Cell(0, k);
            RefineRow(u.Sed[k - 1], &u.M[j], &u.C[j], &u.Cap[j], FNumSeg, pore + j);
        }
    for (int seg = 0; seg < FNumSeg; ++seg) {
        const size_t base = Cell(seg, 0);
        const Holding& hw = u.WaterSeg[seg];
        const double mw = u.M[base];
        // the water's lagged concentration may be far off (a band wider than the mass's change);
        // one Newton step from the secant concentration is within about 1e-7
        const double c0 = mw / u.Cap[base];
        const double c = u.Linear ? c0 : hw.Refine(mw, c0, NextCapacity(hw, u.C[base], u.Cap[base], c0));
        cLast = c;
        const double free = FVolSeg[seg] * c, mph = (hw.Alpha - FVolSeg[seg]) * c;
        w += mw;
        d[0] += free;
        d[2] += mph;
        d[1] += hw.Beta > 0 ? std::max(mw - free - mph, 0.0) : 0.0;
        for (int k = 1; k < FCells; ++k) {
            const Holding& hd = u.Sed[k - 1];
            const size_t i = Cell(seg, k);
            const double ms = u.M[i];
            const double cp = u.Linear ? ms / u.Cap[i] : pore[i];
            sed += ms;
            const double inPore = std::min(hd.Alpha * cp, ms);
            d[3] += inPore;
            d[4] += ms - inPore;
        }
    }
    r.Water[wRemaining] = w;
    r.Sediment[sCurrent] = sed;
    const int last = FNumSeg - 1;
    // to 1e-14 from the refined concentration: a Newton step or two
    const Holding& hw = u.WaterSeg[last];
    const double c = u.Linear ? u.M[Cell(last, 0)] / u.Cap[Cell(last, 0)] : hw.Concentration(u.M[Cell(last, 0)], cLast);
    const double sus = hw.Beta > 0 ? hw.Total(c) - hw.Alpha * c : 0.0;
    r.Conc[0] = 1e3 * c;
    r.Conc[1] = 1e3 * (c + sus / FVolSeg[last]);
    Target(u, last, FTarget[0], r.Conc[2], &r.Conc[3], &r.Conc[4]);
    if (In.Tgt2) Target(u, last, FTarget[1], r.Conc[5], &r.Conc[6], &r.Conc[7]);
    return r;
}

bool Simulation::CheckSize(size_t aCells, int aSubstances)
{
    const double state = static_cast<double>(aCells) * std::max(aSubstances, 1);
    if (state > kMaxStateCells) {
        FDiag.Error(0, "NumSeg",
                    "the run needs " + Fmt(state) + " state cells (segments x (1 + sediment layers) x substances), more "
                    "than the " + Fmt(kMaxStateCells) + " the model keeps in memory: use fewer segments or layers");
        return false;
    }
    const double hours = (static_cast<double>(In.EndDay) - In.StartDay + 1) * 24;
    if (state * hours > kMaxCellSteps) {
        FDiag.Error(0, "TimEnd",
                    "the run needs " + Fmt(state * hours) + " cell steps (state cells x hours), more than the " +
                        Fmt(kMaxCellSteps) + " the model takes on: shorten the run or use fewer segments or layers");
        return false;
    }
    return true;
}

void Simulation::CheckFinite(const SubstanceRow& aRow, int aSubstance, long long aMinute) const
{
    static const char* const kConc[] = {"CON_DISS", "CON_TOTAL", "CNT_SED1", "CNT_OMSED1", "CON_SED1", "CNT_SED2", "CNT_OMSED2", "CON_SED2"};
    static const char* const kWater[] = {"REMAINING", "SPRAY_DRIFT", "ATM_DEPOSIT", "DRAINAGE", "RUNOFF", "TO_SEDIM",
                                         "FROM_SEDIM", "DOWNSTREAM", "UPSTREAM", "TRANSFORMED", "FORMED", "VOLATILIZED"};
    static const char* const kSed[] = {"CURRENT", "EROSION", "FROM_WATER", "TO_WATER", "TRANSFORMED", "FORMED", "DOWNWARD"};
    static const char* const kDist[] = {"WATER_DISS", "SUSP_SOLIDS", "MACROPHYTES", "SED_POREW", "SED_SORBED"};
    const auto check = [&](const double* aValues, const char* const* aNames, size_t aCount) {
        for (size_t k = 0; k < aCount; ++k)
            if (!std::isfinite(aValues[k]))
                throw NonFiniteResult(aNames[k], std::string(aNames[k]) + " of " + In.Compounds[aSubstance].Code + " became " +
                                                     Fmt(aValues[k]) + " at day " + Fmt(aMinute / 1440.0) +
                                                     ": the input holds magnitudes beyond those the model computes with");
    };
    check(aRow.Conc.data(), kConc, In.Tgt2 ? 8 : 5);
    check(aRow.Water.data(), kWater, 12);
    check(aRow.Sediment.data(), kSed, 7);
    check(aRow.Distribution.data(), kDist, 5);
}

void Simulation::Downstream(int s, double& aConc, double& aCnt)
{
    Observed& o = FObserved[s];
    if (o.Version != FVersion) {
        const Sub& u = FSubs[s];
        const int last = FNumSeg - 1;
        const size_t base = Cell(last, 0);
        const double m = u.M[base];
        if (u.Linear) {
            o.Conc = m / u.Cap[base];
        } else {
            // One Newton step from the secant concentration; its capacity from the one of the
            // step before (the same (c/cr)^(n-1) whatever the volume) without a pow mostly.
            const Holding& hw = u.WaterSeg[last];
            const double c0 = m / u.Cap[base], floor = 1e-9 * hw.Cr;
            double ratio = 0;
            // (below the floor the isotherm is linear: the clamped ratio holds there too); a pow
            // now and then keeps the series' rounding from adding up over a long run
            if (o.Version >= 0 && ++o.Chain < 4096 && NearPow(std::max(c0, floor), std::max(o.C0, floor), hw.N - 1, ratio)) {
                ratio *= o.Ratio;
            } else {
                ratio = hw.Ratio(c0);
                o.Chain = 0;
            }
            o.C0 = c0;
            o.Ratio = ratio;
            o.Conc = hw.Refine(m, c0, hw.Alpha + hw.Beta * ratio);
        }
        Target(u, last, FTarget[0], o.Cnt, nullptr, nullptr);
        o.Version = FVersion;
    }
    aConc = o.Conc;
    aCnt = o.Cnt;
}

double Simulation::PeakConcentration(int s)
{
    const Sub& u = FSubs[s];
    const int last = FNumSeg - 1;
    const size_t base = Cell(last, 0);
    // the capacity is the step's throughout: a mass no larger than the end's is no peak
    if (u.PeakStep < 0 || u.PeakMass <= u.M[base]) return 0;
    if (u.Linear) return u.PeakMass / u.Cap[base];
    Observed& o = FObserved[s];
    if (o.PeakVersion == FVersion) return o.PeakConc;
    // as Downstream: one Newton step from the secant concentration, its capacity derived from the
    // one of the step's end (Downstream ran for this state) without a pow mostly
    const Holding& hw = u.WaterSeg[last];
    const double c0 = u.PeakMass / u.Cap[base], floor = 1e-9 * hw.Cr;
    double ratio = 0;
    if (o.Version == FVersion && NearPow(std::max(c0, floor), std::max(o.C0, floor), hw.N - 1, ratio))
        ratio *= o.Ratio;
    else
        ratio = hw.Ratio(c0);
    o.PeakConc = hw.Refine(u.PeakMass, c0, hw.Alpha + hw.Beta * ratio);
    o.PeakVersion = FVersion;
    return o.PeakConc;
}

void Simulation::TrackMaxima()
{
    if (!FInWindow || FYearIndex < 0) return;
    const int last = FNumSeg - 1;
    for (size_t s = 0; s < FSubs.size(); ++s) {
        AnnualMaximum& a = FAnnual[s][FYearIndex];
        const Sub& u = FSubs[s];
        double c = 0, cnt = 0, cnt2 = 0;
        Downstream(static_cast<int>(s), c, cnt);
        if (In.Tgt2) Target(u, last, FTarget[1], cnt2, nullptr, nullptr);
        // std::max would pass over a NaN without a word
        if (!std::isfinite(c) || !std::isfinite(cnt) || !std::isfinite(cnt2))
            throw NonFiniteResult(std::isfinite(c) ? "CNT_SED1" : "CON_DISS",
                                  "the annual maximum of " + In.Compounds[s].Code +
                                      " is not a finite number: the input holds magnitudes beyond those the model computes with");
        a.Water = std::max(a.Water, 1e3 * std::max(c, PeakConcentration(static_cast<int>(s))));
        a.Sed1 = std::max(a.Sed1, cnt);
        if (In.Tgt2) a.Sed2 = std::max(a.Sed2, cnt2);
    }
}

long long Simulation::NextPrint(long long t) const
{
    const long long day = 1440;
    long long next = FEndMinute;
    switch (In.Print) {
    case PrintStep::Hour: next = (t / 60 + 1) * 60; break;
    case PrintStep::Day: next = (t / day + 1) * day; break;
    case PrintStep::Week: next = (t / (7 * day) + 1) * 7 * day; break;
    case PrintStep::Decade: next = (t / (10 * day) + 1) * 10 * day; break;
    case PrintStep::Other: next = (t / (In.DelTimPrn * day) + 1) * In.DelTimPrn * day; break;
    case PrintStep::Month:
    case PrintStep::Year: {
        int y, m, d;
        Date(In.StartDay + static_cast<int>(t / day), y, m, d);
        const int first = In.Print == PrintStep::Month ? (m == 12 ? DayNumber(y + 1, 1, 1) : DayNumber(y, m + 1, 1))
                                                       : DayNumber(y + 1, 1, 1);
        next = (static_cast<long long>(first) - In.StartDay) * day;
        break;
    }
    case PrintStep::Automatic: break;
    }
    return std::min(next, FEndMinute);
}

void Simulation::Print(OutputSink* aSink, long long aMinute)
{
    std::vector<SubstanceRow> rows(FSubs.size());
    for (size_t s = 0; s < FSubs.size(); ++s) {
        rows[s] = Row(static_cast<int>(s));
        const SubstanceRow& r = rows[s];
        const auto& w = r.Water;
        const auto& sd = r.Sediment;
        const Sub& u = FSubs[s];
        const double expectW = u.W0 + w[wDrift] + w[wDeposit] + w[wDrainage] + w[wRunoff] + w[wUpstream] +
                               w[wFromSed] + w[wFormed] - w[wToSed] - w[wDownstream] - w[wTransformed] -
                               w[wVolatilized];
        const double expectS = u.S0 + sd[sErosion] + sd[sFromWater] + sd[sFormed] - sd[sToWater] -
                               sd[sTransformed] - sd[sDownward];
        double scale = std::fabs(u.W0) + std::fabs(u.S0);
        for (int k = 1; k < 12; ++k) scale += std::fabs(w[k]);
        for (int k = 1; k < 7; ++k) scale += std::fabs(sd[k]);
        if (scale > 0 || std::isnan(scale)) {
            const double resW = std::fabs(w[wRemaining] - expectW) / scale;
            const double resS = std::fabs(sd[sCurrent] - expectS) / scale;
            // a NaN anywhere is a balance that does not close, never one of 0
            const double res = std::isnan(resW) || std::isnan(resS) ? resW + resS : std::max(resW, resS);
            // the balances close by construction: a residual this large is a fault of the model
            if (res > 1e-6)
                throw std::runtime_error("the mass balance of " + In.Compounds[s].Code + (resW >= resS ? " in the water" : " in the sediment") +
                                         " does not close: relative residual " + Fmt(res) + " at day " + Fmt(aMinute / 1440.0));
            if (!(res <= FMaxResidual[s]) && !std::isnan(FMaxResidual[s])) {
                if (!(res <= 1e-9) && FMaxResidual[s] <= 1e-9)
                    FDiag.Warning(0, In.Compounds[s].Code,
                                  "mass balance does not close: relative residual " + Fmt(res) + " at day " +
                                      Fmt(aMinute / 1440.0));
                FMaxResidual[s] = res;
            }
        }
    }
    for (size_t s = 0; s < rows.size(); ++s) {
        for (int k = 0; k < 5; ++k) rows[s].Lateral[k] = FLatHours > 0 ? FLatSum[s][k] / FLatHours : 0.0;
        FLatSum[s] = {};
        CheckFinite(rows[s], static_cast<int>(s), aMinute);
    }
    // Depth and discharge as means over the interval, like the entries: a run-off event of a few
    // hours shows in daily output too.
    const double depth = FLatHours > 0 ? FHydSum[0] / FLatHours : FDepthSeg.back();
    const double discharge = (FLatHours > 0 ? FHydSum[1] / FLatHours : FQOut.back()) / 24.0;
    FHydSum[0] = FHydSum[1] = 0;
    FLatHours = 0;
    FFinalRows = rows;
    if (!aSink) return;
    if (!In.PrintCumulatives) {
        // Fluxes summed over the print interval instead of from the start.
        std::vector<SubstanceRow> period = rows;
        for (size_t s = 0; s < rows.size(); ++s) {
            for (int k = 1; k < 12; ++k) period[s].Water[k] -= FLastPrinted[s].Water[k];
            for (int k = 1; k < 7; ++k) period[s].Sediment[k] -= FLastPrinted[s].Sediment[k];
        }
        FLastPrinted = rows;
        aSink->Print(aMinute, depth, discharge, period);
        return;
    }
    aSink->Print(aMinute, depth, discharge, rows);
}

void Simulation::Run(OutputSink* aSink)
{
    if (!FDiag.Errors.empty()) return;
    FlushDenormals flush;
    FEndMinute = (static_cast<long long>(In.EndDay) - In.StartDay + 1) * 1440;
    int y0, m0, d0, y1, m1, d1;
    Date(In.StartDay, y0, m0, d0);
    Date(In.EndDay, y1, m1, d1);
    FStartYear = y0;
    const int tgtStart = In.TgtStartMonth * 100 + In.TgtStartDay, tgtEnd = In.TgtEndMonth * 100 + In.TgtEndDay;
    std::vector<AnnualMaximum> years;
    for (int y = y0; y <= y1; ++y) {
        AnnualMaximum a;
        a.Year = y;
        // A 29 February bound in a common year falls back to 28 February.
        const int first = DayNumber(y, In.TgtStartMonth, std::min(In.TgtStartDay, In.TgtStartMonth == 2 && !IsLeapYear(y) ? 28 : 31));
        const int lastDay = DayNumber(y, In.TgtEndMonth, std::min(In.TgtEndDay, In.TgtEndMonth == 2 && !IsLeapYear(y) ? 28 : 31));
        a.Counts = y >= y0 + In.InitYears && first >= In.StartDay && lastDay <= In.EndDay && first > 0 && lastDay > 0;
        years.push_back(a);
    }
    FAnnual.assign(FSubs.size(), years);
    FObserved.assign(FSubs.size(), {});
    SetupTwa();
    FMaxResidual.assign(FSubs.size(), 0.0);
    for (Sub& u : FSubs) {
        for (int seg = 0; seg < FNumSeg; ++seg) {
            u.W0 += u.M[Cell(seg, 0)];
            for (int k = 1; k < FCells; ++k) u.S0 += u.M[Cell(seg, k)];
        }
    }
    for (size_t s = 0; s < FSubs.size(); ++s) FInitialRows.push_back(Row(static_cast<int>(s)));
    FLastPrinted = FInitialRows;

    long long t = 0;
    size_t load = 0;
    int curDay = -1;
    auto dayInfo = [&](int aDay) {
        int y, m, d;
        Date(In.StartDay + aDay, y, m, d);
        const int doy = In.StartDay + aDay - DayNumber(y, 1, 1) + 1;
        DayRates(doy);
        FYearIndex = y - FStartYear;
        const int md = m * 100 + d;
        FInWindow = md >= tgtStart && md <= tgtEnd;
    };
    dayInfo(0);
    curDay = 0;
    Print(aSink, 0);
    if (load < In.Loads.size() && In.Loads[load].Minute == 0) SampleTwa(0, false);
    while (load < In.Loads.size() && In.Loads[load].Minute == 0) ApplyLoads(In.Loads[load++]);
    TrackMaxima();
    SampleTwa(0, true);
    long long nextPrint = NextPrint(0);
    long long curHour = -1;
    while (t < FEndMinute) {
        const int day = static_cast<int>(t / 1440);
        if (day != curDay) {
            dayInfo(day);
            curDay = day;
        }
        if (t / 60 != curHour) {
            curHour = t / 60;
            Hydrology(curHour);
        }
        const long long grid = 60 / std::max(In.StepDivisor, 1);
        long long tn = std::min((t / grid + 1) * grid, FEndMinute);
        if (load < In.Loads.size()) tn = std::min(tn, In.Loads[load].Minute);
        FStepMinutes = tn - t;
        Step(static_cast<double>(tn - t) / 1440.0);
        t = tn;
        if (load < In.Loads.size() && In.Loads[load].Minute == t) SampleTwa(t, false);
        while (load < In.Loads.size() && In.Loads[load].Minute == t) ApplyLoads(In.Loads[load++]);
        TrackMaxima();
        SampleTwa(t, true);
        if (t == nextPrint) {
            Print(aSink, t);
            nextPrint = NextPrint(t);
        }
    }
}

}  // namespace kavelo_model
