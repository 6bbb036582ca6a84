// The results table of 1,000 calculated runs (one row per run and substance, from the maxima
// section of each summary file) next to reading the same files' bytes.
#include "ModelRun.h"
#include "TResultTable.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

constexpr int kRuns = 1000;

struct TSummaries {
    QTemporaryDir Dir;
    QVector<TResultRun> Runs;
    qint64 Bytes = 0;
    TSummaries()
    {
        // a ditch of 20 years with parent and two metabolites, as the shell writes it
        std::ifstream in(KAVELO_MODEL_DATA "/ditch.txw", std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        std::string input = text.str();
        input.replace(input.find("31-Dec-1982 TimEnd"), 18, "31-Dec-1999 TimEnd");
        for (const char* output :
             {"ConcentrationsTgt", "MassBalWaterLayer", "MassBalSediment", "Distribution", "Hydrology", "LateralFluxes"}) {
            const size_t at = input.find(std::string("Yes         ") + output);
            if (at != std::string::npos) input.replace(at, 3, "No ");
        }
        const std::filesystem::path folder = Dir.path().toStdString();
        std::ofstream(folder / "1.txw", std::ios::binary) << input;
        if (kavelo_model::RunModel(folder, "1") != kavelo_model::ExitOk) return;
        for (int id = 1; id <= kRuns; ++id) {
            if (id > 1) QFile::copy(Dir.filePath(QStringLiteral("1.sum")), Dir.filePath(QStringLiteral("%1.sum").arg(id)));
            TResultRun run;
            run.RunID = id;
            run.Caption = QStringLiteral("run %1").arg(id);
            run.Status = QStringLiteral("Available");
            run.RunDir = Dir.path();
            Runs << run;
        }
        Bytes = QFile(Dir.filePath(QStringLiteral("1.sum"))).size() * kRuns;
    }
};

TSummaries& Summaries()
{
    static TSummaries summaries;
    return summaries;
}

void ResultTableOf1000Runs(benchmark::State& aState)
{
    TSummaries& s = Summaries();
    if (s.Runs.size() != kRuns) aState.SkipWithError("the model did not write the summaries");
    for (auto _ : aState) {
        const QVector<TResultRow> rows = TResultTable::Rows(s.Runs);
        if (rows.size() != 3 * kRuns || !rows.front().HasValues) aState.SkipWithError("rows without values");
        benchmark::DoNotOptimize(rows.data());
    }
    aState.SetBytesProcessed(aState.iterations() * s.Bytes);
}
BENCHMARK(ResultTableOf1000Runs)->Unit(benchmark::kMillisecond);

// The floor: open and read every summary file, nothing else.
void BytesOf1000Summaries(benchmark::State& aState)
{
    TSummaries& s = Summaries();
    for (auto _ : aState) {
        qint64 total = 0;
        for (const TResultRun& run : s.Runs) {
            QFile f(run.RunDir + QStringLiteral("/%1.sum").arg(run.RunID));
            if (!f.open(QIODevice::ReadOnly)) aState.SkipWithError("cannot open");
            total += f.readAll().size();
        }
        benchmark::DoNotOptimize(total);
    }
    aState.SetBytesProcessed(aState.iterations() * s.Bytes);
}
BENCHMARK(BytesOf1000Summaries)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
