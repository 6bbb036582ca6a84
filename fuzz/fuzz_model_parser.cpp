// The model program's keyword input parser, then the set-up of the calculation
// for an input it accepts (sizes are capped, so the set-up stays small enough).
#include "InputParser.h"
#include "Simulation.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* aData, size_t aSize)
{
    using namespace kavelo_model;
    Diagnostics diag;
    const ModelInput input = ParseInput(std::string_view(reinterpret_cast<const char*>(aData), aSize), "1", diag);
    if (!diag.Errors.empty()) return 0;
    // the fuzzer's memory limit is below the model's own cap: bigger set-ups are skipped
    double cells = 1;
    for (const Horizon& h : input.Horizons) cells += h.NumSeg;
    if (cells * input.NumSeg * (input.Compounds.size() + 1) > 2e5) return 0;
    Simulation sim(input, diag);
    return 0;
}
