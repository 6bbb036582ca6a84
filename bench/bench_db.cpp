// Identifier requests, single-value fetches, database creation, and the two
// Firebird drivers side by side (the native layer and Qt's QIBASE).
#include "TDACDatabase.h"
#include "TDACFirebird.h"
#include "TFileLock.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTemporaryDir>

namespace {
// Firebird root given to every embedded connection and database creation below.
const QString kClientDir = QStringLiteral(KAVELO_FIREBIRD_ROOT);

// A fresh database with a table of 1000 rows; forced writes as a real file has them.
struct TBenchDatabase {
    // Turning forced writes off lets the engine defer writing to disk. The identifier benchmark
    // measures both settings.
    explicit TBenchDatabase(bool aForcedWrites)
    {
        Path = Dir.filePath(QStringLiteral("bench.fdb"));
        TFirebirdCreateOptions options{DACDefaultUserName, DACDefaultPassword};
        options.ForcedWrites = aForcedWrites;
        // A single EXECUTE BLOCK inserts the keys 0 to 999, named 'run 0' to 'run 999', so later
        // lookups by key always hit one row.
        QStringList sql{QStringLiteral("CREATE TABLE RUNS (RUNID BIGINT NOT NULL PRIMARY KEY, NAME VARCHAR(40))"),
                        QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < 1000) DO BEGIN "
                                       "INSERT INTO RUNS VALUES (:I, 'run ' || :I); I = I + 1; END END")};
        CreateFirebirdDatabase(Path, kClientDir, options, sql);
    }
    QTemporaryDir Dir;
    QString Path;
};

struct TConnected {
    // File is declared before DB, so the database exists before Connect. On destruction DB goes
    // first, while the file is still there.
    explicit TConnected(bool aForcedWrites) : File(aForcedWrites)
    {
        DB.Connect(dtDBXFirebirdEmbedded, QString(), File.Path, DACDefaultUserName, DACDefaultPassword, false, kClientDir);
    }
    TBenchDatabase File;
    TDACDatabase DB;
};

void BM_GetNewID(benchmark::State& state)
{
    TConnected c(state.range(0) != 0);
    // This first request happens before the loop, so the timing excludes whatever the first call
    // costs.
    c.DB.GetNewID(QStringLiteral("RUNS"), QStringLiteral("RUNID"));
    for (auto _ : state) benchmark::DoNotOptimize(c.DB.GetNewID(QStringLiteral("RUNS"), QStringLiteral("RUNID")));
    state.counters["per_second"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
// Argument 1 runs with forced writes on and 0 with them off.
BENCHMARK(BM_GetNewID)->ArgName("forced_writes")->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_SingleValueFetch(benchmark::State& state)
{
    TConnected c(true);
    QVariant v;
    const bool sameText = state.range(0) != 0;
    int i = 0;
    for (auto _ : state) {
        // With same_sql the statement text never changes. Otherwise every call builds new text,
        // cycling over the keys 0 to 999.
        const QString where = sameText ? QStringLiteral("RUNID = 500") : QStringLiteral("RUNID = %1").arg(i++ % 1000);
        c.DB.SingleValueFetch(QStringLiteral("NAME"), QStringLiteral("RUNS"), v, where);
        benchmark::DoNotOptimize(v);
    }
    state.counters["per_second"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SingleValueFetch)->ArgName("same_sql")->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_CreateTestDatabase(benchmark::State& state)
{
    // Each iteration creates the database in a fresh temporary folder, which is deleted again at
    // the end of the iteration.
    for (auto _ : state) {
        QTemporaryDir dir;
        TFirebirdCreateOptions options{DACDefaultUserName, DACDefaultPassword};
        options.ForcedWrites = false;
        CreateFirebirdDatabase(dir.filePath(QStringLiteral("t.fdb")), kClientDir, options,
                               {QStringLiteral("CREATE TABLE RUNS (RUNID BIGINT NOT NULL PRIMARY KEY, NAME VARCHAR(40))")});
    }
}
BENCHMARK(BM_CreateTestDatabase)->Unit(benchmark::kMillisecond)->UseRealTime();

// --- driver comparison on the same file: 0 = native layer, 1 = QIBASE ---

std::unique_ptr<IDACConnection> OpenDriver(int aDriver, const QString& aPath)
{
    // The client scope is held until the connection is open.
    TFirebirdClientScope scope(kClientDir);
    // Driver 0 is the native layer and 1 is Qt's QIBASE, under the connection name "bench".
    auto c = aDriver == 0 ? CreateFirebirdConnection() : CreateQtSqlConnection(QStringLiteral("QIBASE"), QStringLiteral("bench"));
    c->Open({QString(), aPath, DACDefaultUserName, DACDefaultPassword, QString()});
    return c;
}

void BM_DriverSelectByKey(benchmark::State& state)
{
    TBenchDatabase file(true);
    auto c = OpenDriver(static_cast<int>(state.range(0)), file.Path);
    auto q = c->CreateQuery();
    // Prepared once, so each iteration only binds a new key, opens, reads one value and closes.
    q->Prepare(QStringLiteral("SELECT NAME FROM RUNS WHERE RUNID = ?"));
    int i = 0;
    for (auto _ : state) {
        q->SetParam(0, i++ % 1000);
        q->Open();
        q->Next();
        benchmark::DoNotOptimize(q->Value(0));
        q->Close();
    }
    state.counters["per_second"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DriverSelectByKey)->ArgName("qibase")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The identifier pattern at driver level: update and read back in one transaction.
void BM_DriverUpdateAndRead(benchmark::State& state)
{
    TBenchDatabase file(true);
    auto c = OpenDriver(static_cast<int>(state.range(0)), file.Path);
    for (auto _ : state) {
        // Each iteration updates row 1 and reads it back in its own transaction, then commits
        // before the next one.
        c->StartTransaction();
        // QIBASE commits a statement prepared before the transaction on its own: run fresh text inside it
        c->ExecuteDirect(QStringLiteral("UPDATE RUNS SET NAME = 'x' WHERE RUNID = 1"));
        auto q = c->CreateQuery();
        q->Prepare(QStringLiteral("SELECT NAME FROM RUNS WHERE RUNID = 1"));
        q->Open();
        q->Next();
        benchmark::DoNotOptimize(q->Value(0));
        q->Close();
        c->Commit();
    }
    state.counters["per_second"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DriverUpdateAndRead)->ArgName("qibase")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->UseRealTime();
}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // The file lock singleton exists from before the first benchmark until after the last.
    TFileLock::CreateSingleton();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    TFileLock::DestroySingleton();
    return 0;
}
