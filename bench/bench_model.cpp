// The model program on 20 simulated years with hourly steps: a pond and a 20-segment ditch,
// parent and two metabolites, from the input file to the last output file.
#include "ModelRun.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& aPath)
{
    std::ifstream f(aPath, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

void Replace(std::string& s, const std::string& aFrom, const std::string& aTo)
{
    size_t p = 0;
    while ((p = s.find(aFrom, p)) != std::string::npos) {
        s.replace(p, aFrom.size(), aTo);
        p += aTo.size();
    }
}

struct Case {
    const char* File;
    bool TwentySegments;
    bool Hourly;
    bool Linear;
};

void RunCase(benchmark::State& state, const Case& c)
{
    std::string text = ReadFile(fs::path(KAVELO_MODEL_DATA) / c.File);
    Replace(text, "31-Dec-1982 TimEnd", "31-Dec-1999 TimEnd");
    if (c.TwentySegments) Replace(text, "100.      5         ", "100.      20        ");
    if (c.Hourly) Replace(text, "Day         OptDelTimPrn", "Hour        OptDelTimPrn");
    if (c.Linear) {
        Replace(text, "0.9         ExpFreSed_", "1.          ExpFreSed_");
        Replace(text, "0.9         ExpFreSusSol_", "1.          ExpFreSusSol_");
    }
    const fs::path dir = fs::temp_directory_path() / ("kavelo_bench_model_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::ofstream(dir / "1.txw", std::ios::binary) << text;
    for (auto _ : state) {
        if (kavelo_model::RunModel(dir, "1") != kavelo_model::ExitOk) state.SkipWithError("the run failed");
    }
    std::uintmax_t bytes = 0;
    for (const auto& e : fs::directory_iterator(dir)) bytes += e.file_size();
    state.counters["output MB"] = static_cast<double>(bytes) / 1e6;
    fs::remove_all(dir);
}

}  // namespace

BENCHMARK_CAPTURE(RunCase, pond_daily_output, Case{"pond.txw", false, false, false})
    ->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(RunCase, pond_linear_daily_output, Case{"pond.txw", false, false, true})
    ->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(RunCase, ditch20_daily_output, Case{"ditch.txw", true, false, false})
    ->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(RunCase, ditch20_linear_daily_output, Case{"ditch.txw", true, false, true})
    ->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(RunCase, ditch20_hourly_output, Case{"ditch.txw", true, true, false})
    ->Unit(benchmark::kMillisecond)->Iterations(2);

BENCHMARK_MAIN();
