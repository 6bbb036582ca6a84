// Writing and saving the input files of 1,000 runs of a real database: the
// example database with its six runs copied until there are 1,000.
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

QStringList RunColumns()
{
    QFile f(QStringLiteral(KAVELO_SCHEMA_TABLES "/RUNS.table"));
    if (!f.open(QIODevice::ReadOnly)) throw Exception(QStringLiteral("no RUNS.table"));
    QStringList columns;
    for (const QString& line : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'))) {
        const QStringList words = line.simplified().split(QLatin1Char(' '));
        if (words.size() >= 2 && words[0] == QStringLiteral("column")) columns << words[1];
    }
    return columns;
}

constexpr int kRuns = 1000;

void WriteRuns(benchmark::State& aState, bool aSave)
{
    TSettingsSandbox sandbox;
    QTemporaryDir dir;
    const QString program = dir.filePath(QStringLiteral("KAVELO"));
    QDir().mkpath(program);
    TRegistryKey(TRegistryRoot::CurrentUser, QStringLiteral("SOFTWARE\\Velderwerk\\KORA"))
        .WriteString(QStringLiteral("kora_dll"), QStringLiteral(KORA_STANDIN));

    QStringList statements = TemplateStatements({}, {}, {QStringLiteral(KAVELO_EXAMPLE_DIR)},
                                                {{QStringLiteral("PROJECTSDIR"), dir.filePath(QStringLiteral("Projects"))}});
    statements << QStringLiteral("UPDATE PROJECTS SET PATH='%1'").arg(dir.filePath(QStringLiteral("Projects/Example")));
    const QStringList columns = RunColumns();
    for (int id = 7; id <= kRuns; ++id) {
        QStringList values = columns;
        values[columns.indexOf(QStringLiteral("RUNID"))] = QString::number(id);
        values[columns.indexOf(QStringLiteral("CAPTION"))] = QStringLiteral("'copy %1'").arg(id);
        statements << QStringLiteral("INSERT INTO RUNS (%1) SELECT %2 FROM RUNS WHERE RUNID=%3")
                          .arg(columns.join(QLatin1Char(',')), values.join(QLatin1Char(',')))
                          .arg((id - 1) % 6 + 1);
    }
    TTestDatabase database(statements);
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
    QList<int> types;
    for (int id = 1; id <= kRuns; ++id) types << TCollectionGenerator::GenRun(id, false)->Item(0)->LATERALENTRYTYPEID();

    double seconds = 0;
    double cpuSeconds = 0;
    for (auto _ : aState) {
        const std::clock_t cpuStart = std::clock();
        const auto start = std::chrono::steady_clock::now();
        for (int id = 1; id <= kRuns; ++id) {
            TSaveToKaveloMFile writer;
            writer.CreateInputFile(id, aSave, types[id - 1]);
            benchmark::DoNotOptimize(writer.getInputList().size());
        }
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        cpuSeconds += static_cast<double>(std::clock() - cpuStart) / CLOCKS_PER_SEC;
    }
    aState.counters["ms_per_run"] = seconds * 1000.0 / (static_cast<double>(aState.iterations()) * kRuns);
    // the process's CPU, the engine's threads included
    aState.counters["cpu_ms_per_run"] = cpuSeconds * 1000.0 / (static_cast<double>(aState.iterations()) * kRuns);
    lifetime.ShutDown();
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
