// Writing and saving the input files of 1,000 runs of a real database: the
// example database with its six runs copied until there are 1,000.
#include "ExampleRunsProgram.h"
#include "ScriptedDialogs.h"
#include "TApplicationLifetime.h"
#include "TCollectionGenerator.h"
#include "TDACDatabase.h"
#include "TDACFirebird.h"
#include "TRegistryKey.h"
#include "TSaveToKaveloMFile.h"
#include "TMakeDb.h"
#include "TestDatabase.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <optional>
#include <ctime>

namespace {

constexpr int kRuns = 1000;

// aShared: one writer for all runs, as a calculation and the outdated check write them (the shared
// rows read once); else one per run, as a single preview does.
void WriteRuns(benchmark::State& aState, bool aSave, bool aShared)
{
    const TExampleRunsProgram program(kRuns);

    double seconds = 0;
    double cpuSeconds = 0;
    for (auto _ : aState) {
        const std::clock_t cpuStart = std::clock();
        const auto start = std::chrono::steady_clock::now();
        std::optional<TSaveToKaveloMFile> shared;
        if (aShared) shared.emplace();
        for (int id = 1; id <= kRuns; ++id) {
            std::optional<TSaveToKaveloMFile> own;
            TSaveToKaveloMFile& writer = aShared ? *shared : own.emplace();
            writer.CreateInputFile(id, aSave);
            benchmark::DoNotOptimize(writer.getInputList().size());
        }
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        cpuSeconds += static_cast<double>(std::clock() - cpuStart) / CLOCKS_PER_SEC;
    }
    aState.counters["ms_per_run"] = seconds * 1000.0 / (static_cast<double>(aState.iterations()) * kRuns);
    // the process's CPU, the engine's threads included
    aState.counters["cpu_ms_per_run"] = cpuSeconds * 1000.0 / (static_cast<double>(aState.iterations()) * kRuns);
}

void BM_WriteAndSave1000Runs(benchmark::State& aState)
{
    WriteRuns(aState, true, aState.range(0) != 0);
}
void BM_Write1000RunsWithoutSaving(benchmark::State& aState)
{
    WriteRuns(aState, false, aState.range(0) != 0);
}
BENCHMARK(BM_WriteAndSave1000Runs)->ArgName("shared")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_Write1000RunsWithoutSaving)->ArgName("shared")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// The formatter alone on gathered values: no database, settings or plug-in.
void BM_Format1000GatheredRuns(benchmark::State& aState)
{
    const TExampleRunsProgram program(kRuns);
    QList<TRunInput> inputs;
    TRunInputGather gather;
    for (int id = 1; id <= kRuns; ++id) inputs << gather.Gather(id);
    const std::clock_t cpuStart = std::clock();
    for (auto _ : aState)
        for (const TRunInput& input : inputs) benchmark::DoNotOptimize(TRunInputFormatter::Lines(input).Lines.size());
    aState.counters["cpu_ms_per_run"] =
        static_cast<double>(std::clock() - cpuStart) / CLOCKS_PER_SEC * 1000.0 / (static_cast<double>(aState.iterations()) * kRuns);
}
BENCHMARK(BM_Format1000GatheredRuns)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
