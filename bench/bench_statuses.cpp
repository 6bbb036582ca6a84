// The statuses of 1,000 calculated runs of a real database: checked for
// outdated inputs (every input file written again in memory and compared with
// the SHA-256 its results came from, or only the runs whose rows changed since
// the last check) against reading the stored statuses alone.
// The example database with its six runs copied until there are 1,000.
#include "CalculatedProject.h"
#include "TRunStatuses.h"
#include "TStatusCheck.h"

#include <benchmark/benchmark.h>

#include <algorithm>

namespace {

TCalculatedProject& Project()
{
    static TCalculatedProject project;
    return project;
}

// No check before: every input file is written.
void BM_StatusesOf1000RunsCheckedForOutdatedInputs(benchmark::State& aState)
{
    Project();
    int outdated = 0;
    for (auto _ : aState) {
        aState.PauseTiming();
        QFile::remove(TStatusCheck::StampsFile(Project().RunDir()));
        aState.ResumeTiming();
        const QMap<int, QString> statuses = TRunStatuses::Effective(kProject, {});
        outdated = static_cast<int>(std::count(statuses.cbegin(), statuses.cend(), TRunStatuses::OutdatedText()));
        benchmark::DoNotOptimize(statuses.size());
    }
    // none: every run's results came from the input file it would get now
    aState.counters["outdated"] = outdated;
}

// Checked before, nothing changed since: no input file is written.
void BM_StatusesOf1000RunsUnchangedSinceTheLastCheck(benchmark::State& aState)
{
    Project();
    TRunStatuses::Effective(kProject, {});
    int outdated = 0;
    for (auto _ : aState) {
        const QMap<int, QString> statuses = TRunStatuses::Effective(kProject, {});
        outdated = static_cast<int>(std::count(statuses.cbegin(), statuses.cend(), TRunStatuses::OutdatedText()));
        benchmark::DoNotOptimize(statuses.size());
    }
    aState.counters["outdated"] = outdated;
}

// What the check costs beyond writing: the same 1,000 input files written in memory, nothing compared.
void BM_InputFilesOf1000RunsWrittenInMemory(benchmark::State& aState)
{
    Project();
    TdcRUNS runs(&TDACDatabaseConnection::GetSingleton().GetDACDatabase());
    runs.SetBoundFilter(QStringLiteral("PROJECTID=?"), {kProject});
    runs.Open(omReplace);
    for (auto _ : aState) {
        TSaveToKaveloMFile writer;
        for (int i = 0; i < runs.Count(); ++i) {
            writer.CreateInputFile(static_cast<int>(runs.Item(i)->RUNID()), false);
            benchmark::DoNotOptimize(writer.getInputList().size());
        }
    }
}

void BM_StoredStatusesOf1000Runs(benchmark::State& aState)
{
    Project();
    for (auto _ : aState) {
        TdcRUNS runs(&TDACDatabaseConnection::GetSingleton().GetDACDatabase());
        runs.SetBoundFilter(QStringLiteral("PROJECTID=?"), {kProject});
        runs.Open(omReplace);
        QMap<int, QString> statuses;
        for (int i = 0; i < runs.Count(); ++i) statuses.insert(static_cast<int>(runs.Item(i)->RUNID()), runs.Item(i)->RUNRESULTS());
        benchmark::DoNotOptimize(statuses.size());
    }
}

BENCHMARK(BM_StatusesOf1000RunsCheckedForOutdatedInputs)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_StatusesOf1000RunsUnchangedSinceTheLastCheck)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_InputFilesOf1000RunsWrittenInMemory)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_StoredStatusesOf1000Runs)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
