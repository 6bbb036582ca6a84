// `kavelo calculate` of 40 runs of the stand-in model on 2 cores, run as the
// user runs it: the program as a process on a database of its own. The time
// is the program's wall time from start to exit; "ideal" is the sum of the
// model processes' own wall times divided by the 2 cores, and "ratio" the
// wall time over it (the overhead of start-up, input files, scheduling and
// statuses). The same 40 runs then go to the one-node Slurm cluster of
// scripts/local-slurm (2 CPUs, at most 2 tasks at once), which the benchmark
// starts when it does not run and then stops again; "overhead_per_task_ms" is
// the wall time beyond the ideal per run and core, and "cluster_extra_per_task_ms"
// what the cluster path adds per run over the calculation on this computer.
#include "TDACDatabase.h"
#include "TDACFirebird.h"
#include "TMakeDb.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdlib>

namespace {
constexpr int kRuns = 40;
constexpr int kCores = 2;

// A program folder with the program, the database engine's root, the timing
// wrapper as the model program and an ini file naming a database with the
// example project reduced to its two drift runs and 38 copies of them.
class TProgramFolder {
public:
    TProgramFolder()
    {
        const QString root = QStringLiteral(KAVELO_FIREBIRD_ROOT);
        QDir().mkpath(Program(QStringLiteral("intl")));
        QFile::copy(QStringLiteral(KAVELO_PROGRAM), Program(QStringLiteral("kavelo")));
        for (const char* entry : {"firebird.conf", "plugins", "firebird.msg", "intl/fbintl.conf"})
            QFile::link(root + QLatin1Char('/') + QString::fromLatin1(entry), Program(QString::fromLatin1(entry)));
        // the engine refuses its character-set module through a link
        QFile::copy(root + QStringLiteral("/intl/libfbintl.so"), Program(QStringLiteral("intl/libfbintl.so")));
        QFile::copy(QStringLiteral(KAVELO_TIMEDMODEL), Program(QStringLiteral("kavelo_focus_3")));
        QFile::link(QStringLiteral(KAVELO_MET_ROOT), FDir.filePath(QStringLiteral("PELKA")));

        const QString database = FDir.filePath(QStringLiteral("bench.fdb"));
        TFirebirdCreateOptions options;
        options.UserName = DACDefaultUserName;
        options.Password = DACDefaultPassword;
        CreateFirebirdDatabase(database, root, options,
                               TemplateStatements({}, {}, {QStringLiteral(KAVELO_EXAMPLE_DIR)},
                                                  {{QStringLiteral("PROJECTSDIR"), FDir.filePath(QStringLiteral("Projects"))}}));
        CopyRuns(database);
        QFile ini(Program(QStringLiteral("kavelo.ini")));
        ini.open(QIODevice::WriteOnly);
        ini.write(QStringLiteral("[Database]\nDatabaseName=bench.fdb\nPath=%1/\n").arg(FDir.path()).toUtf8());
        ini.close();
        QDir().mkpath(FDir.filePath(QStringLiteral("config/Velderwerk")));
        QFile kora(FDir.filePath(QStringLiteral("config/Velderwerk/KORA.conf")));
        kora.open(QIODevice::WriteOnly);
        kora.write(QStringLiteral("[General]\nkora_dll=%1\n").arg(QStringLiteral(KORA_STANDIN)).toUtf8());
    }
    QString Program(const QString& aName) const { return FDir.filePath(QStringLiteral("KAVELO/") + aName); }
    QString TimesFile() const { return FDir.filePath(QStringLiteral("times.txt")); }
    QProcessEnvironment Environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), FDir.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("KAVELO_BENCH_MODEL"), QStringLiteral(KAVELO_MODEL));
        env.insert(QStringLiteral("KAVELO_BENCH_TIMES"), TimesFile());
        return env;
    }

private:
    static void CopyRuns(const QString& aDatabase)
    {
        TDACDatabase db;
        db.Connect(dtDBXFirebirdEmbedded, QString(), aDatabase, DACDefaultUserName, DACDefaultPassword, false,
                   QStringLiteral(KAVELO_FIREBIRD_ROOT));
        std::unique_ptr<IDACQuery> query;
        db.OpenQuery(QStringLiteral("SELECT TRIM(RDB$FIELD_NAME) FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME='RUNS' "
                                    "ORDER BY RDB$FIELD_POSITION"),
                     query);
        QStringList columns;
        while (query->Next()) columns << query->Value(0).toString();
        query->Close();
        db.ExecuteDirect(QStringLiteral("DELETE FROM RUNS WHERE RUNID BETWEEN 2 AND 5"));
        for (int id = 101; id < 101 + kRuns - 2; ++id) {
            QStringList values = columns;
            values[columns.indexOf(QStringLiteral("RUNID"))] = QString::number(id);
            values[columns.indexOf(QStringLiteral("CAPTION"))] = QStringLiteral("'copy %1'").arg(id);
            db.ExecuteDirect(QStringLiteral("INSERT INTO RUNS (%1) SELECT %2 FROM RUNS WHERE RUNID=%3")
                                 .arg(columns.join(QLatin1Char(',')), values.join(QLatin1Char(',')))
                                 .arg(id % 2 == 0 ? 1 : 6));
        }
        db.Disconnect();
    }

    QTemporaryDir FDir;
};

// The overhead per run of the calculation on this computer, for the cluster's comparison.
double gLocalOverheadMs = -1;

void Calculate(benchmark::State& state, const QStringList& aWhere, bool aOnCluster)
{
    TProgramFolder folder;
    for (auto _ : state) {
        QFile::remove(folder.TimesFile());
        QProcess program;
        program.setProcessEnvironment(folder.Environment());
        QElapsedTimer clock;
        clock.start();
        program.start(folder.Program(QStringLiteral("kavelo")), QStringList{"calculate", "--project", "Example", "--all"} + aWhere);
        program.waitForFinished(-1);
        const double wall = clock.nsecsElapsed() / 1e9;
        state.SetIterationTime(wall);
        if (program.exitCode() != 0) {
            state.SkipWithError(("kavelo calculate ended with " + QString::number(program.exitCode()) + ": " +
                                 QString::fromLocal8Bit(program.readAllStandardError()))
                                    .toStdString()
                                    .c_str());
            break;
        }
        QFile times(folder.TimesFile());
        times.open(QIODevice::ReadOnly);
        double modelSeconds = 0;
        int models = 0;
        for (const QByteArray& line : times.readAll().split('\n')) {
            const QList<QByteArray> parts = line.split(' ');
            if (parts.size() != 2) continue;
            modelSeconds += parts[1].toLongLong() / 1e9;
            ++models;
        }
        if (models != kRuns) {
            state.SkipWithError(("model processes: " + std::to_string(models)).c_str());
            break;
        }
        const double ideal = modelSeconds / kCores;
        state.counters["models_s"] = modelSeconds;
        state.counters["ideal_s"] = ideal;
        state.counters["ratio"] = wall / ideal;
        // the model's own times vary with the machine's load: the overhead is measured against them
        const double overheadMs = (wall - ideal) * kCores / kRuns * 1000;
        state.counters["overhead_per_task_ms"] = overheadMs;
        if (!aOnCluster) gLocalOverheadMs = overheadMs;
        if (aOnCluster && gLocalOverheadMs >= 0) state.counters["cluster_extra_per_task_ms"] = overheadMs - gLocalOverheadMs;
    }
}

void BM_CalculateFortyRunsOnTwoCores(benchmark::State& state)
{
    Calculate(state, {"--cores", QString::number(kCores)}, false);
}
BENCHMARK(BM_CalculateFortyRunsOnTwoCores)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

// The local cluster for the benchmark below: started when it does not run, and then stopped again.
class TLocalCluster {
public:
    TLocalCluster()
    {
        FStarted = QProcess::execute(QStringLiteral(KAVELO_LOCAL_SLURM), {QStringLiteral("status")}) != 0;
        if (FStarted)
            FRunning = QProcess::execute(QStringLiteral(KAVELO_LOCAL_SLURM), {QStringLiteral("start")}) == 0;
        else
            FRunning = true;
        qputenv("SLURM_CONF", KAVELO_SLURM_CONF);
    }
    ~TLocalCluster()
    {
        if (FStarted) QProcess::execute(QStringLiteral(KAVELO_LOCAL_SLURM), {QStringLiteral("stop")});
    }
    bool Running() const { return FRunning; }

private:
    bool FStarted = false;
    bool FRunning = false;
};

void BM_CalculateFortyRunsOnTheLocalCluster(benchmark::State& state)
{
    TLocalCluster cluster;
    if (!cluster.Running()) {
        state.SkipWithError("the local Slurm cluster does not start (scripts/local-slurm start, as root)");
        for (auto _ : state) {
        }
        return;
    }
    Calculate(state, {"--slurm", "--max-tasks", QString::number(kCores)}, true);
}
BENCHMARK(BM_CalculateFortyRunsOnTheLocalCluster)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);
}  // namespace

BENCHMARK_MAIN();
