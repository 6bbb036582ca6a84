// The database completion of the start-up on a database with 10,000 runs:
// once with every run complete (the usual start), once with no run having its
// output-variable and status rows (the first start after another program
// wrote them all).
#include "TDACDatabase.h"
#include "TDACFirebird.h"
#include "TDatabaseCompletion.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>

namespace {
// Fills the %1 of the EXECUTE BLOCK, so the database holds exactly this many runs.
constexpr int kRuns = 10000;

QStringList Script(const char* aPath)
{
    QFile f(QString::fromUtf8(aPath));
    // Throws instead of returning an empty list, so a database is never built from a missing
    // script.
    if (!f.open(QIODevice::ReadOnly)) throw Exception(QStringLiteral("cannot read ") + QString::fromUtf8(aPath));
    return SplitSQLScript(QString::fromUtf8(f.readAll()));
}

// A project with kRuns runs at the standard locations, written as another program would.
QStringList RunStatements()
{
    // The EXECUTE BLOCK inserts all runs in one statement on the server; MOD(:i, 15) + 1 cycles
    // LOCATIONID through 1 to 15.
    return {
        QStringLiteral("INSERT INTO PROJECTS (PROJECTID, CAPTION, PATH) VALUES (3, 'Bench', '/tmp/bench')"),
        QStringLiteral("INSERT INTO APPLICATIONSCHEMES (APPLICATIONSCHEMEID, CAPTION, LOCKED, FOCUS) VALUES (1, 'S', 'NO', 'NO')"),
        QStringLiteral("EXECUTE BLOCK AS DECLARE i INTEGER = 1; BEGIN WHILE (i <= %1) DO BEGIN "
                       "INSERT INTO RUNS (RUNID, CAPTION, PROJECTID, LOCATIONID, LATERALENTRYTYPEID, CROPID, APPLICATIONSCHEMEID, "
                       "SUBSTANCEGUID, STARTDATE, ENDDATE, INITIALCONCWL, INITYEARS, OPTSIMHYDROLOGY, OPTLATENTRYMODEL, "
                       "OPTDELTIMPRN, OPTTIMSTP, OPTLOADINGHOURDAY, SELECTED, LOCKED) "
                       "VALUES (:i, 'Run ' || :i, 3, MOD(:i, 15) + 1, 3, 1, 1, '{6F0A1C52-3B7E-4D2A-9C11-0A5E7B1D2C01}', "
                       "'1975-01-01', '1994-12-31', 0, 6, 2, 4, 2, 1, 1, 'NO', 'NO'); i = i + 1; END END")
            .arg(kRuns),
        QStringLiteral("UPDATE SYSTABLES SET HIGHESTID = 0 WHERE TABLENAME = 'RUNS'"),
    };
}

class TBenchDatabase {
public:
    // Order matters: the path is set, the database created with schema, seed and runs, then
    // connected.
    TBenchDatabase()
    {
        FPath = FDir.filePath(QStringLiteral("bench.fdb"));
        TFirebirdCreateOptions options;
        options.UserName = DACDefaultUserName;
        options.Password = DACDefaultPassword;
        // Forced writes off keeps the 10,000 inserts from waiting on synchronous disk writes.
        options.ForcedWrites = false;
        CreateFirebirdDatabase(FPath, QStringLiteral(KAVELO_FIREBIRD_ROOT), options,
                               Script(KAVELO_SCHEMA_DDL) + Script(KAVELO_SEED_SQL) + RunStatements());
        FDB.Connect(dtDBXFirebirdEmbedded, QString(), FPath, DACDefaultUserName, DACDefaultPassword, false,
                    QStringLiteral(KAVELO_FIREBIRD_ROOT));
    }
    TDACDatabase& DB() { return FDB; }
    // Clears every row of both tables, giving the case where no run has its output-variable or
    // status rows.
    void RemoveDetailRows()
    {
        FDB.ExecuteDirect(QStringLiteral("DELETE FROM RUNPRINTVARIABLES"));
        FDB.ExecuteDirect(QStringLiteral("DELETE FROM RUNSTATUS"));
    }

private:
    // Declared first so it is built before FPath uses it and destroyed last, after FDB has closed
    // the database file inside it.
    QTemporaryDir FDir;
    QString FPath;
    TDACDatabase FDB;
};

TBenchDatabase& Database()
{
    // Both benchmarks share this one database, built on first use.
    static TBenchDatabase db;
    return db;
}

void BM_CompletionAllComplete(benchmark::State& aState)
{
    TDACDatabase& db = Database().DB();
    // This untimed call fills in whatever is missing, so the loop measures only runs that are
    // already complete.
    TDatabaseCompletion::Complete(db);  // every run complete from here on
    for (auto _ : aState) TDatabaseCompletion::Complete(db);
}
BENCHMARK(BM_CompletionAllComplete)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_CompletionAllMissing(benchmark::State& aState)
{
    for (auto _ : aState) {
        // The deletion is excluded from the timing.
        aState.PauseTiming();
        Database().RemoveDetailRows();
        aState.ResumeTiming();
        TDatabaseCompletion::Complete(Database().DB());
    }
}
// A single iteration, since each one deletes and recreates every detail row.
BENCHMARK(BM_CompletionAllMissing)->Unit(benchmark::kMillisecond)->Iterations(1);
}  // namespace

BENCHMARK_MAIN();
