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
#include <ctime>

namespace {

constexpr int kRuns = 1000;

void WriteRuns(benchmark::State& aState, bool aSave)
{
    const TExampleRunsProgram program(kRuns);

    double seconds = 0;
    double cpuSeconds = 0;
    for (auto _ : aState) {
        const std::clock_t cpuStart = std::clock();
        const auto start = std::chrono::steady_clock::now();
        for (int id = 1; id <= kRuns; ++id) {
            TSaveToKaveloMFile writer;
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
    WriteRuns(aState, true);
}
void BM_Write1000RunsWithoutSaving(benchmark::State& aState)
{
    WriteRuns(aState, false);
}
BENCHMARK(BM_WriteAndSave1000Runs)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_Write1000RunsWithoutSaving)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
