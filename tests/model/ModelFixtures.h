/*
 * Builds the inputs and helpers the model tests share. QuietInput gives a one-segment, 100-day run
 * with every process off, and ConstantEntries appends hourly lateral entries to it. Simulate runs
 * that input while Capture keeps each printed row. The result bundles the diagnostics, the printed
 * rows, the residuals and the geometry read back from the finished simulation.
 */
#pragma once

#include "ModelInput.h"
#include "Simulation.h"

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace model_test {

using namespace kavelo_model;

// One well-mixed segment without flow, exchange, volatilisation or transformation: each test
// switches on the process it checks. Constant temperature at the reference temperature.
inline ModelInput QuietInput()
{
    ModelInput in;
    in.RunId = "1";
    in.StartDay = 29221;  // 01-Jan-1980
    // EndDay is the last day of the run, so start plus 99 gives a 100-day run.
    in.EndDay = in.StartDay + 99;
    in.Len = 10;
    in.NumSeg = 1;
    in.WidWatSys = 1;
    in.SloSidWatSys = 0;
    in.DepWatDefPer = 0;
    in.Flow = FlowOption::Constant;
    in.DepWat = 0.5;
    in.VelWatFlwBas = 0;
    in.Horizons = {{0.05, 5, 800, 0.05, 0.6, 0.5}};
    in.TemMean = 20;
    in.TemAmplitude = 0;
    Compound c;
    c.Code = "PAR";
    c.MolMas = 300;
    c.PreVapRef = 0;
    c.SlbWatRef = 100;
    c.CofDifWatRef = 0;
    c.DT50Wat = 1e300;
    c.DT50Sed = 1e300;
    in.Compounds = {c};
    in.Print = PrintStep::Day;
    in.ThiLayTgt1 = 0.01;
    return in;
}

// Keeps every printed row.
class Capture : public OutputSink {
public:
    struct Printed {
        long long Minute;
        double Depth, Discharge;
        std::vector<SubstanceRow> Rows;
    };
    std::vector<Printed> Prints;
    void Print(long long aMinute, double aDepth, double aDischarge, const std::vector<SubstanceRow>& aRows) override
    {
        Prints.push_back({aMinute, aDepth, aDischarge, aRows});
    }
};

// Every hour of aDays days: the same water (m3/m2/h) and dissolved flux of the first substance (g/m2/h).
inline void ConstantEntries(ModelInput& in, int aDays, double aWater, double aFlux)
{
    const size_t n = in.Compounds.size();
    for (int h = 0; h < aDays * 24; ++h) {
        in.Entries.Hour.push_back(h);
        in.Entries.Water.push_back(aWater);
        in.Entries.Soil.push_back(0);
        in.Entries.Dissolved.resize(in.Entries.Dissolved.size() + n, 0.0);
        in.Entries.Eroded.resize(in.Entries.Eroded.size() + n, 0.0);
        in.Entries.Dissolved[h * n] = aFlux;
    }
}

struct RunResult {
    Diagnostics Diag;
    Capture Rows;
    std::vector<double> Residual;
    double Volume = 0, SedArea = 0, Depth = 0;
};

inline RunResult Simulate(const ModelInput& in)
{
    RunResult r;
    Simulation sim(in, r.Diag);
    sim.Run(&r.Rows);
    // Geometry is read only after Run; Volume multiplies one segment's volume by the segment
    // count.
    r.Residual = sim.MaxResidual();
    r.Volume = sim.SegmentVolume() * sim.NumSegments();
    r.SedArea = sim.SedimentArea();
    r.Depth = sim.Depth();
    return r;
}

// Substance now held by the system in one printed row: the water's remaining mass plus the
// sediment's current mass.
inline double Total(const SubstanceRow& r) { return r.Water[wRemaining] + r.Sediment[sCurrent]; }

inline std::string ReadFile(const std::string& aPath)
{
    // Binary mode keeps the bytes, CRLF line ends included, unchanged; a file that cannot be
    // opened gives an empty string.
    std::ifstream f(aPath, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

}  // namespace model_test
