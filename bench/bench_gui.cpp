// Binding a 10,000-row collection to the grid of an editor window and showing
// the first screen, against opening the collection alone: the grid model reads
// cells on demand, so binding may cost at most a fifth more than opening. The
// same for the runs window of a project of 10,000 runs, whose refresh also reads
// the substances, the run folder and the correction factors of every run.
// The runs are calculated: each has a summary and the record of the input file its
// results came from, so the window checks every one for outdated inputs; that
// check runs off the window thread, and how long its statuses take to arrive and
// how long the window thread is held meanwhile are measured as well.
// The windows open as in the program: after its start-up, on the database it connected.
#include "Exceptions.h"
#include "IDialogs.h"
#include "KaveloTables.gen.h"
#include "TApplicationLifetime.h"
#include "TDACDatabase.h"
#include "TDACFirebird.h"
#include "TMakeDb.h"
#include "TRegistryKey.h"
#include "TfrmBuildingBlocks.h"
#include "TfrmRuns.h"
#include "FileUtils.h"
#include "TCollectionGenerator.h"
#include "TInputRecord.h"
#include "TRunFiles.h"
#include "TStatusCheck.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTableView>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

constexpr int kBlocks = 10000;
constexpr int kRuns = 10000;
constexpr int kProject = 3;

// A window that would ask something here is a fault of the benchmark's data.
class TNoDialogs : public IDialogs {
public:
    void ShowInformation(const QString& aText) override { Refuse(aText); }
    void ShowWarning(const QString& aText) override { Refuse(aText); }
    void ShowError(const QString& aText) override { Refuse(aText); }
    TDialogResult Ask(TDialogKind, const QString& aText, TDialogButtons, TDialogResult) override { Refuse(aText); }
    bool SelectDirectory(const QString& aCaption, const QString&, bool, QString&) override { Refuse(aCaption); }
    QString OpenFileName(const QString& aTitle, const QString&) override { Refuse(aTitle); }
    QString SaveFileName(const QString& aTitle, const QString&, const QString&) override { Refuse(aTitle); }

private:
    [[noreturn]] static void Refuse(const QString& aText) { throw Exception(QStringLiteral("Unexpected dialog: ") + aText); }
};

// The program started on the example database, whose project holds 10,000 runs
// of the example's first one, each with its correction factors, beside 10,000
// building blocks, over the stand-in substance library. Settings, cache and
// database live in a temporary folder.
class TBenchProgram {
public:
    TBenchProgram()
    {
        for (QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat}) {
            QSettings::setPath(format, QSettings::UserScope, FDir.filePath(QStringLiteral("user")));
            QSettings::setPath(format, QSettings::SystemScope, FDir.filePath(QStringLiteral("machine")));
        }
        // the start-up clears old pages from the user's cache folder: this one's
        qputenv("XDG_CACHE_HOME", FDir.filePath(QStringLiteral("cache")).toLocal8Bit());
        TRegistryKey(TRegistryRoot::CurrentUser, QStringLiteral("SOFTWARE\\Velderwerk\\KORA"))
            .WriteString(QStringLiteral("kora_dll"), QStringLiteral(KAVELO_KORA));
        QDir().mkpath(FDir.filePath(QStringLiteral("Projects/Example/KAVELO")));
        const QString program = FDir.filePath(QStringLiteral("program"));
        QDir().mkpath(program);

        const QString blocks = QStringLiteral(
                                   "EXECUTE BLOCK AS DECLARE i INTEGER = 100; BEGIN WHILE (i < %1) DO BEGIN "
                                   "INSERT INTO BUILDINGBLOCKS (BUILDINGBLOCKID, CAPTION, BULKDENSITY, POROSITY, TORTUOSITY, "
                                   "RATIOORGANICMATTER, LENDISSEDLIQ, LOCKED) VALUES (:i, 'Block ' || :i, 800 + MOD(:i, 700), 0.6, 0.6, "
                                   "0.09, 0.05, 'NO'); i = i + 1; END END")
                                   .arg(100 + kBlocks);
        const QString runs = QStringLiteral(
                                 "EXECUTE BLOCK AS DECLARE i INTEGER = 100; BEGIN WHILE (i < %1) DO BEGIN "
                                 "INSERT INTO RUNS (RUNID, CAPTION, PROJECTID, LOCATIONID, LATERALENTRYTYPEID, SUBSTANCEGUID, CROPID, "
                                 "APPLICATIONSCHEMEID, SELECTED, LOCKED, RUNRESULTS, STARTDATE, ENDDATE, TIMESTEPSEDIMENT, TIMSTPWAT, "
                                 "INITIALCONCWL) VALUES (:i, 'Run ' || :i, 3, 1, 3, '{6F0A1C52-3B7E-4D2A-9C11-0A5E7B1D2C01}', 1, 1, "
                                 "'NO', 'NO', '', '1975-01-01', '1994-12-31', 1800, 1800, 0); "
                                 "INSERT INTO CFMETABOLITEUPSTREAMCATCHMENT (CFID, RUNID, SUBSTANCEGUID, CORRECTIONFACTOR) VALUES "
                                 "(2 * :i + 100000, :i, '{6F0A1C52-3B7E-4D2A-9C11-0A5E7B1D2C02}', 0); "
                                 "INSERT INTO CFMETABOLITEUPSTREAMCATCHMENT (CFID, RUNID, SUBSTANCEGUID, CORRECTIONFACTOR) VALUES "
                                 "(2 * :i + 100001, :i, '{6F0A1C52-3B7E-4D2A-9C11-0A5E7B1D2C04}', 0); "
                                 "i = i + 1; END END")
                                 .arg(100 + kRuns);
        // the example's first run stays until the others took its settings
        const QString clear = QStringLiteral("DELETE FROM RUNS WHERE PROJECTID=%1 AND RUNID<>1").arg(kProject);
        const QString database = FDir.filePath(QStringLiteral("bench.fdb"));
        TFirebirdCreateOptions create;
        create.UserName = DACDefaultUserName;
        create.Password = DACDefaultPassword;
        create.ForcedWrites = false;  // thrown away afterwards
        CreateFirebirdDatabase(database, QStringLiteral(KAVELO_FIREBIRD_ROOT), create,
                               TemplateStatements({}, {}, {QStringLiteral(KAVELO_EXAMPLE_DIR)},
                                                  {{QStringLiteral("PROJECTSDIR"), FDir.filePath(QStringLiteral("Projects"))}}) +
                                   QStringList{blocks, clear, runs});

        QFile ini(program + QStringLiteral("/kavelo.ini"));
        if (!ini.open(QIODevice::WriteOnly)) throw Exception(QStringLiteral("Cannot write ") + ini.fileName());
        ini.write(QStringLiteral("[Database]\nDatabaseName=%1\nPath=%2\n").arg(QFileInfo(database).fileName(), FDir.path()).toUtf8());
        ini.close();
        TStartupOptions options;
        options.ExecutablePath = program + QStringLiteral("/kavelo");
        options.ClientDir = QStringLiteral(KAVELO_FIREBIRD_ROOT);
        TApplicationLifetime::CreateSubstanceInterface();
        FLifetime = std::make_unique<TApplicationLifetime>(options);
        FLifetime->StartUp();
        Calculated();
    }
    ~TBenchProgram()
    {
        const QStringList failures = FLifetime->ShutDown();
        for (const QString& f : failures) qWarning("%s", qPrintable(f));
    }
    TDACDatabase& DB() { return TDACDatabaseConnection::GetSingleton().GetDACDatabase(); }
    QString RunDir() const { return FDir.filePath(QStringLiteral("Projects/Example/KAVELO")); }

private:
    // Every run gets results of the input file it would get now, as a calculation leaves them.
    void Calculated()
    {
        // every setting of the example's first run, which its input file needs, but its own substance
        QStringList sets;
        {
            std::unique_ptr<IDACQuery> first;
            DB().OpenQuery(QStringLiteral("SELECT * FROM RUNS WHERE RUNID=1"), first);
            const QStringList own{"RUNID", "CAPTION", "PROJECTID", "SUBSTANCEGUID", "SELECTED", "RUNRESULTS"};
            for (int c = 0; c < first->ColumnCount(); ++c)
                if (!own.contains(first->Column(c).Name)) sets << QStringLiteral("r.%1=s.%1").arg(first->Column(c).Name);
        }
        DB().ExecuteDirect(QStringLiteral("MERGE INTO RUNS r USING (SELECT * FROM RUNS WHERE RUNID=1) s ON r.PROJECTID=%1 AND r.RUNID>=100 "
                                          "WHEN MATCHED THEN UPDATE SET %2")
                               .arg(kProject)
                               .arg(sets.join(QStringLiteral(", "))));
        DB().ExecuteDirect(QStringLiteral("DELETE FROM RUNS WHERE RUNID=1"));
        DB().ExecuteDirect(QStringLiteral("UPDATE RUNS SET RUNRESULTS='Available' WHERE PROJECTID=%1").arg(kProject));
        const QString runDir = RunDir();
        TCurrentInputs inputs(runDir);
        TdcRUNS runs(&DB());
        runs.SetBoundFilter(QStringLiteral("PROJECTID=?"), {kProject});
        runs.Open(omReplace);
        for (int i = 0; i < runs.Count(); ++i) {
            const TdciRUNS& run = *runs.Item(i);
            const int id = static_cast<int>(run.RUNID());
            // raises why a run would get no input file
            const QString sha = TRunInputFile::Sha256(inputs.Lines(id, inputs.RecordedOption(qint64(id))).Lines);
            WriteFileAtomically(TRunFiles::InputChecksumFileIn(runDir, id), TInputRecord::Make(sha, runDir, {}).Text(), false);
            WriteFileAtomically(TRunFiles::RunFileIn(runDir, id, QStringLiteral(".sum")), "* summary\r\n", false);
        }
    }

    QTemporaryDir FDir;
    std::unique_ptr<TApplicationLifetime> FLifetime;
};

// Started by the first benchmark that needs it, shut down before the application object goes.
std::unique_ptr<TBenchProgram> gProgram;

TBenchProgram& Program()
{
    if (!gProgram) gProgram = std::make_unique<TBenchProgram>();
    return *gProgram;
}

// Opening a collection, timed; closing is not timed in either benchmark.
void TimeOpen(benchmark::State& aState, TDACDatabaseClass& aCollection)
{
    for (auto _ : aState) {
        aCollection.Open(omReplace);
        benchmark::DoNotOptimize(aCollection.Count());
        aState.PauseTiming();
        aCollection.Close();
        aState.ResumeTiming();
    }
}

// Runs the events until the runs window told every status; the longest time the
// window thread was held meanwhile (between two ticks of a 5 ms timer) in aLongest.
void WaitForStatuses(TfrmRuns& aWindow, qint64* aLongest = nullptr)
{
    QElapsedTimer clock;
    clock.start();
    qint64 last = 0, longest = 0;
    QTimer tick;
    tick.setInterval(5);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        longest = std::max(longest, clock.elapsed() - last);
        last = clock.elapsed();
    });
    tick.start();
    while (aWindow.CheckingStatuses()) QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    longest = std::max(longest, clock.elapsed() - last);
    if (aLongest) *aLongest = std::max(*aLongest, longest);
}

// A window's refresh up to its first painted screen, which must show aRows rows.
void TimeFirstScreen(benchmark::State& aState, TEditorWindow& aWindow, int aRows, const std::function<void()>& aAfter = {})
{
    aWindow.show();  // first activation: caption, columns, a first binding
    QApplication::processEvents();
    for (auto _ : aState) {
        aWindow.Refresh();
        aWindow.Grid()->viewport()->repaint();
        aState.PauseTiming();
        const int rows = aWindow.Connector().Model()->rowCount();
        // what the refresh started off the window thread ends before the next one
        if (aAfter) aAfter();
        aWindow.Connector().Stop();
        aWindow.Collection().Close();
        if (rows != aRows) {
            aState.SkipWithError(QStringLiteral("%1 rows bound").arg(rows).toStdString().c_str());
            break;
        }
        aState.ResumeTiming();
    }
}

void BM_OpenCollection(benchmark::State& aState)
{
    TdcBUILDINGBLOCKS blocks(&Program().DB());
    TimeOpen(aState, blocks);
}
BENCHMARK(BM_OpenCollection)->Unit(benchmark::kMillisecond);

void BM_OpenBindAndShowFirstScreen(benchmark::State& aState)
{
    TfrmBuildingBlocks window(&Program().DB());
    TimeFirstScreen(aState, window, kBlocks + 1);
}
BENCHMARK(BM_OpenBindAndShowFirstScreen)->Unit(benchmark::kMillisecond);

void BM_OpenRunsOfProject(benchmark::State& aState)
{
    TdcRUNS runs(&Program().DB());
    runs.SetBoundFilter(QStringLiteral("PROJECTID=?"), {kProject});
    runs.SetOrderBy(QStringLiteral("RUNID"));
    TimeOpen(aState, runs);
}
BENCHMARK(BM_OpenRunsOfProject)->Unit(benchmark::kMillisecond);

void BM_RunsWindowFirstScreen(benchmark::State& aState)
{
    TfrmRuns window(&Program().DB(), kProject);
    TimeFirstScreen(aState, window, kRuns, [&] { WaitForStatuses(window); });
}
BENCHMARK(BM_RunsWindowFirstScreen)->Unit(benchmark::kMillisecond);

// From the first screen until every status is known, nothing changed since the last check;
// with aState.range(0) a shared row every run refers to changes before each refresh.
void BM_RunsWindowStatusesKnown(benchmark::State& aState)
{
    TfrmRuns window(&Program().DB(), kProject);
    window.show();
    WaitForStatuses(window);
    qint64 longest = 0;
    int change = 0;
    for (auto _ : aState) {
        aState.PauseTiming();
        if (aState.range(0) != 0)
            Program().DB().ExecuteDirect(QStringLiteral("UPDATE LOCATIONS SET COUNTRY='%1' WHERE LOCATIONID=1").arg(++change));
        window.Refresh();
        window.Grid()->viewport()->repaint();
        aState.ResumeTiming();
        WaitForStatuses(window, &longest);
        aState.PauseTiming();
        const QString shown = window.Connector().Model()->Cell(0, 4);
        if (shown != QStringLiteral("Available")) {
            aState.SkipWithError(("first run shows " + shown).toStdString().c_str());
            break;
        }
        aState.ResumeTiming();
    }
    aState.counters["longest_hold_ms"] = static_cast<double>(longest);
}
BENCHMARK(BM_RunsWindowStatusesKnown)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_RunsWindowStatusesKnown)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// The first screen and the comparison of every run's correction factors that follows it.
void BM_RunsWindowFirstScreenAndFactors(benchmark::State& aState)
{
    TfrmRuns window(&Program().DB(), kProject);
    window.show();
    QApplication::processEvents();
    for (auto _ : aState) {
        window.Refresh();
        window.Grid()->viewport()->repaint();
        QApplication::processEvents();
        aState.PauseTiming();
        window.Connector().Stop();
        window.Collection().Close();
        aState.ResumeTiming();
    }
}
BENCHMARK(BM_RunsWindowFirstScreenAndFactors)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    TNoDialogs dialogs;
    TScopedDialogs scope(dialogs);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    gProgram.reset();
    return 0;
}
