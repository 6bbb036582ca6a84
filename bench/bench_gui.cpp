// Binding a 10,000-row collection to the grid of an editor window and showing
// the first screen, against opening the collection alone: the grid model reads
// cells on demand, so binding may cost at most a fifth more than opening.
#include "TDACDatabase.h"
#include "TFileLock.h"
#include "TDACFirebird.h"
#include "TMakeDb.h"
#include "TfrmBuildingBlocks.h"
#include "KaveloTables.gen.h"

#include <QApplication>
#include <QTableView>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

constexpr int kBlocks = 10000;

class TBenchDatabase {
public:
    TBenchDatabase()
    {
        FPath = FDir.filePath(QStringLiteral("bench.fdb"));
        TFirebirdCreateOptions options;
        options.UserName = DACDefaultUserName;
        options.Password = DACDefaultPassword;
        options.ForcedWrites = false;
        const QString blocks = QStringLiteral(
                                   "EXECUTE BLOCK AS DECLARE i INTEGER = 100; BEGIN WHILE (i < %1) DO BEGIN "
                                   "INSERT INTO BUILDINGBLOCKS (BUILDINGBLOCKID, CAPTION, BULKDENSITY, POROSITY, TORTUOSITY, "
                                   "RATIOORGANICMATTER, LENDISSEDLIQ, LOCKED) VALUES (:i, 'Block ' || :i, 800 + MOD(:i, 700), 0.6, 0.6, "
                                   "0.09, 0.05, 'NO'); i = i + 1; END END")
                                   .arg(100 + kBlocks);
        CreateFirebirdDatabase(FPath, QStringLiteral(KAVELO_FIREBIRD_ROOT), options, TemplateStatements({}, {}) + QStringList{blocks});
        FDB.Connect(dtDBXFirebirdEmbedded, QString(), FPath, DACDefaultUserName, DACDefaultPassword, false,
                    QStringLiteral(KAVELO_FIREBIRD_ROOT));
    }
    TDACDatabase& DB() { return FDB; }

private:
    QTemporaryDir FDir;
    QString FPath;
    TDACDatabase FDB;
};

TBenchDatabase& Database()
{
    static TBenchDatabase db;
    return db;
}

void BM_OpenCollection(benchmark::State& aState)
{
    TdcBUILDINGBLOCKS blocks(&Database().DB());
    for (auto _ : aState) {
        blocks.Open(omReplace);
        benchmark::DoNotOptimize(blocks.Count());
        // closing is not timed in either benchmark
        aState.PauseTiming();
        blocks.Close();
        aState.ResumeTiming();
    }
}
BENCHMARK(BM_OpenCollection)->Unit(benchmark::kMillisecond);

void BM_OpenBindAndShowFirstScreen(benchmark::State& aState)
{
    TfrmBuildingBlocks window(&Database().DB());
    window.show();  // first activation: caption, columns, a first binding
    QApplication::processEvents();
    for (auto _ : aState) {
        window.Refresh();
        window.Grid()->viewport()->repaint();
        aState.PauseTiming();
        const int rows = window.Connector().Model()->rowCount();
        window.Connector().Stop();
        window.Collection().Close();
        if (rows != kBlocks + 1) {
            aState.SkipWithError(QStringLiteral("%1 rows bound").arg(rows).toStdString().c_str());
            break;
        }
        aState.ResumeTiming();
    }
}
BENCHMARK(BM_OpenBindAndShowFirstScreen)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    TFileLock::CreateSingleton();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    TFileLock::DestroySingleton();
    return 0;
}
