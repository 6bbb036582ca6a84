// The statuses of 1,000 calculated runs of a real database: checked for
// outdated inputs (every input file written again in memory and compared with
// the SHA-256 its results came from) against reading the stored statuses alone.
// The example database with its six runs copied until there are 1,000.
#include "AnsiText.h"
#include "ExampleRuns.h"
#include "FileUtils.h"
#include "ScriptedDialogs.h"
#include "TApplicationLifetime.h"
#include "TCollectionGenerator.h"
#include "TDACDatabase.h"
#include "TMakeDb.h"
#include "TRegistryKey.h"
#include "TRunChecks.h"
#include "TRunFiles.h"
#include "TRunStatuses.h"
#include "TSaveToKaveloMFile.h"
#include "TestDatabase.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

namespace {

constexpr int kRuns = 1000;
constexpr int kProject = 3;

// 1,000 runs whose results came from the input files they would get now: each
// run's file written as a calculation writes it, its checksum and a summary beside it.
class TCalculatedProject {
public:
    TCalculatedProject()
    {
        const QString program = FDir.filePath(QStringLiteral("KAVELO"));
        QDir().mkpath(program);
        TRegistryKey(TRegistryRoot::CurrentUser, QStringLiteral("SOFTWARE\\Velderwerk\\KORA"))
            .WriteString(QStringLiteral("kora_dll"), QStringLiteral(KORA_STANDIN));
        QStringList statements = ExampleRunsStatements(FDir.filePath(QStringLiteral("Projects")), kRuns);
        // drainage and run-off runs need their entry files named
        statements << QStringLiteral("UPDATE RUNS SET LATENTRYFILE='D3_maize_p.m2t' WHERE LATENTRYFILE IS NULL OR LATENTRYFILE=''");
        statements << QStringLiteral("UPDATE RUNS SET RUNRESULTS='Available'");
        FDatabase = std::make_unique<TTestDatabase>(statements);
        QFile ini(program + QStringLiteral("/kavelo.ini"));
        ini.open(QIODevice::WriteOnly);
        ini.write(QStringLiteral("[Database]\nDatabaseName=%1\nPath=%2\n")
                      .arg(QFileInfo(FDatabase->Path()).fileName(), FDatabase->Folder())
                      .toUtf8());
        ini.close();

        TStartupOptions options;
        options.ExecutablePath = program + QStringLiteral("/kavelo");
        options.ClientDir = TestClientDir();
        TApplicationLifetime::CreateSubstanceInterface();
        FLifetime = std::make_unique<TApplicationLifetime>(options);
        FLifetime->StartUp();

        const QString runDir = FDir.filePath(QStringLiteral("Projects/Example/KAVELO"));
        const bool focus = TCollectionGenerator::GenProject(kProject)->Item(0)->FOCUS();
        TdcRUNS runs(&TDACDatabaseConnection::GetSingleton().GetDACDatabase());
        runs.SetBoundFilter(QStringLiteral("PROJECTID=?"), {kProject});
        runs.Open(omReplace);
        for (int i = 0; i < runs.Count(); ++i) {
            TdciRUNS& run = *runs.Item(i);
            QStringList highKoc;
            if (focus && !TRunChecks::HighKocCompounds(run).isEmpty()) highKoc << QString::number(run.RUNID());
            TSaveToKaveloMFile writer;
            writer.SetHighKOCList(&highKoc);
            writer.CreateInputFile(static_cast<int>(run.RUNID()), true, run.LATERALENTRYTYPEID());
            WriteFileAtomically(TRunFiles::InputChecksumFileIn(runDir, run.RUNID()), Sha256OfFile(writer.OutputPath()).toLatin1(), false);
            WriteFileAtomically(TRunFiles::RunFileIn(runDir, run.RUNID(), QStringLiteral(".sum")), "* summary\r\n", false);
        }
    }
    ~TCalculatedProject() { FLifetime->ShutDown(); }

private:
    TSettingsSandbox FSandbox;
    QTemporaryDir FDir;
    std::unique_ptr<TTestDatabase> FDatabase;
    std::unique_ptr<TApplicationLifetime> FLifetime;
};

TCalculatedProject& Project()
{
    static TCalculatedProject project;
    return project;
}

void BM_StatusesOf1000RunsCheckedForOutdatedInputs(benchmark::State& aState)
{
    Project();
    int outdated = 0;
    for (auto _ : aState) {
        const QMap<int, QString> statuses = TRunStatuses::Effective(kProject, {});
        outdated = static_cast<int>(std::count(statuses.cbegin(), statuses.cend(), TRunStatuses::OutdatedText()));
        benchmark::DoNotOptimize(statuses.size());
    }
    // none: every run's results came from the input file it would get now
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
            writer.CreateInputFile(static_cast<int>(runs.Item(i)->RUNID()), false, runs.Item(i)->LATERALENTRYTYPEID());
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
BENCHMARK(BM_InputFilesOf1000RunsWrittenInMemory)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_StoredStatusesOf1000Runs)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
