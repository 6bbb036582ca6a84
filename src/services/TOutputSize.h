#pragma once

#include <QString>

// What a run's model writes for its graphs, as far as its size goes.
struct TOutputSizeChoice {
    // Days simulated (end - start + 1).
    double Days = 0;
    // The print time step option: 1 Hour, 2 Day, 3 Decade, 4 Month, 5 Year, 6 Automatic, 7 Other.
    int PrintOption = 2;
    // Days between prints with option 7.
    int PrintDays = 1;
    bool Concentrations = false;
    bool SecondTargetLayer = false;
    bool MassBalanceWater = false;
    bool MassBalanceSediment = false;
    bool Distribution = false;
    bool LateralFluxes = false;
    bool Hydrology = false;
    // The parent and its metabolites.
    int Compounds = 1;
};

namespace TOutputSize {
// Bytes the output files for the graphs will take, estimated as the model estimates
// them for its own disk check: rows by the print step, columns by the outputs and compounds.
double ExpectedBytes(const TOutputSizeChoice& aChoice);
// "Expected size of the graph output: about 35 MB (2 compounds)"; "No graph output" when nothing is chosen.
QString Text(const TOutputSizeChoice& aChoice);
}  // namespace TOutputSize
