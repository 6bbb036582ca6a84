// Making 1,000 mitigation variants in one step: 25 runs of the example database, each with every
// buffer of the drift table (and none) times every nozzle class, 40 combinations each.
#include "ExampleRunsProgram.h"
#include "TDACDatabase.h"
#include "TMitigationVariants.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int kSourceRuns = 25;

void BM_Create1000VariantRuns(benchmark::State& aState)
{
    const TExampleRunsProgram program(kSourceRuns);
    TDACDatabase& db = TDACDatabaseConnection::GetSingleton().GetDACDatabase();

    QList<int> sources;
    for (int id = 1; id <= kSourceRuns; ++id) sources << id;
    TMitigationPlan plan;
    plan.Buffers = {NullDouble, 1, 3, 5, 10, 15, 20, 30, 40, 50};
    plan.Nozzles = {50, 75, 90, 95};
    int made = 0;
    for (auto _ : aState) {
        aState.PauseTiming();
        db.ExecuteDirect(QStringLiteral("DELETE FROM RUNS WHERE RUNID > %1").arg(kSourceRuns));
        aState.ResumeTiming();
        made = TMitigationVariants::Create(db, 3, sources, plan).Variants.size();
    }
    aState.counters["runs"] = made;
}

}  // namespace

BENCHMARK(BM_Create1000VariantRuns)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK_MAIN();
