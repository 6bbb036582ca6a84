// Wall time of 40 jobs of a fake model that works 200 ms each, on 2 cores,
// against the ideal 40 x 0.2 s / 2 = 4 s.
#include "SpecialEnvUtils.h"
#include "TModelList.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include <chrono>

static void BM_RunnerFortyJobsOnTwoCores(benchmark::State& state)
{
    QTemporaryDir dir;
    // 200 ms per job matches the 0.2 s per job in kIdealSeconds.
    TScopedEnvVariable work(QStringLiteral("KAVELO_FAKE_MS"), QStringLiteral("200"));
    constexpr int kJobs = 40;
    // 40 × 0.2 / 2 = 4 seconds.
    constexpr double kIdealSeconds = kJobs * 0.2 / 2;
    double wall = 0;
    for (auto _ : state) {
        TModelList list(true, 2);
        list.SetCoresToUseCount(2);
        for (int i = 1; i <= kJobs; ++i)
            list.Add(new TExternalProgramJob(QStringLiteral(KAVELO_FAKEMODEL), QString::number(i), dir.path(), TWindowMode::wmHIDE));
        const auto start = std::chrono::steady_clock::now();
        list.Run();
        wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // Manual time counts only list.Run, not building the list and its 40 jobs.
        state.SetIterationTime(wall);
    }
    state.counters["wall_s"] = wall;
    // 1.0 means perfect use of both cores; a 5 s run gives 1.25.
    state.counters["ratio_to_ideal"] = wall / kIdealSeconds;
}
BENCHMARK(BM_RunnerFortyJobsOnTwoCores)->UseManualTime()->Iterations(2)->Unit(benchmark::kSecond);

BENCHMARK_MAIN();
