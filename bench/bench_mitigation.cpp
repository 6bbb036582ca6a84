// Making 1,000 mitigation variants in one step: 25 runs of the example database, each with every
// buffer of the drift table (and none) times every nozzle class, 40 combinations each.
#include "ExampleRuns.h"
#include "ScriptedDialogs.h"
#include "TApplicationLifetime.h"
#include "TDACDatabase.h"
#include "TDACFirebird.h"
#include "TMitigationVariants.h"
#include "TRegistryKey.h"
#include "TestDatabase.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

constexpr int kSourceRuns = 25;

void BM_Create1000VariantRuns(benchmark::State& aState)
{
    TSettingsSandbox sandbox;
    QTemporaryDir dir;
    const QString program = dir.filePath(QStringLiteral("KAVELO"));
    QDir().mkpath(program);
    TRegistryKey(TRegistryRoot::CurrentUser, QStringLiteral("SOFTWARE\\Velderwerk\\KORA"))
        .WriteString(QStringLiteral("kora_dll"), QStringLiteral(KORA_STANDIN));
    TTestDatabase database(ExampleRunsStatements(dir.filePath(QStringLiteral("Projects")), kSourceRuns));
    QFile ini(program + QStringLiteral("/kavelo.ini"));
    ini.open(QIODevice::WriteOnly);
    ini.write(QStringLiteral("[Database]\nDatabaseName=%1\nPath=%2\n").arg(QFileInfo(database.Path()).fileName(), database.Folder()).toUtf8());
    ini.close();
    TStartupOptions options;
    options.ExecutablePath = program + QStringLiteral("/kavelo");
    options.ClientDir = TestClientDir();
    TApplicationLifetime::CreateSubstanceInterface();
    TApplicationLifetime lifetime(options);
    lifetime.StartUp();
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
    lifetime.ShutDown();
}

}  // namespace

BENCHMARK(BM_Create1000VariantRuns)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK_MAIN();
