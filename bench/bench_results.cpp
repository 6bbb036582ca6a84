// The results table of 1,000 calculated runs (one row per run and substance, from the maxima
// section of each summary file) next to reading the same files' bytes; the risk matrix of those
// rows against 6 RACs per substance, and its workbook.
#include "ModelRun.h"
#include "TResultTable.h"
#include "TRiskExport.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// Each summary yields three rows (parent and two metabolites), so the checks below expect 3 ×
// kRuns = 3000 rows.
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
        // Moves the end date from 1982 to 1999 for 20 years; 18 is the length of "31-Dec-1982
        // TimEnd", and if that text is absent find gives npos and std::string::replace throws
        // out_of_range.
        input.replace(input.find("31-Dec-1982 TimEnd"), 18, "31-Dec-1999 TimEnd");
        for (const char* output :
             {"ConcentrationsTgt", "MassBalWaterLayer", "MassBalSediment", "Distribution", "Hydrology", "LateralFluxes"}) {
            // Only the first "Yes" before each output name is overwritten with "No ", three
            // characters for three, so the column layout of the input stays intact; names not
            // found are left alone.
            const size_t at = input.find(std::string("Yes         ") + output);
            if (at != std::string::npos) input.replace(at, 3, "No ");
        }
        const std::filesystem::path folder = Dir.path().toStdString();
        std::ofstream(folder / "1.txw", std::ios::binary) << input;
        // If the model fails, Runs stays empty and each benchmark detects that by its size.
        if (kavelo_model::RunModel(folder, "1") != kavelo_model::ExitOk) return;
        for (int id = 1; id <= kRuns; ++id) {
            // Run 1 keeps the model's own file; runs 2 to 1000 are byte copies of it, so every run
            // parses identical content.
            if (id > 1) QFile::copy(Dir.filePath(QStringLiteral("1.sum")), Dir.filePath(QStringLiteral("%1.sum").arg(id)));
            TResultRun run;
            run.RunID = id;
            run.Caption = QStringLiteral("run %1").arg(id);
            run.Status = QStringLiteral("Available");
            // All runs share one folder; the run id selects the file, as BytesOf1000Summaries
            // builds RunDir/<id>.sum.
            run.RunDir = Dir.path();
            Runs << run;
        }
        // The copies are identical, so one file's size times kRuns gives the total bytes read per
        // pass.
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
        // Checks the count and that the first row actually carries values, not just that rows
        // exist.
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

// Six RACs of every substance: acute, two chronic windows, algae, sediment maximum and TWA.
QVector<TRac> SixRacsEach(const QVector<TResultRow>& aRows)
{
    QVector<TRac> racs;
    QStringList substances;
    for (const TResultRow& row : aRows)
        if (!substances.contains(row.Substance)) substances << row.Substance;
    // Ids run on across substances, so the first substance gets RACs 1 to 6, the second 7 to 12.
    qint64 id = 0;
    for (const QString& s : substances) {
        racs.append({++id, s, QStringLiteral("Fish"), TRacKind::Acute, 0, 1.0, QStringLiteral("µg/L"), QStringLiteral("bench")});
        racs.append({++id, s, QStringLiteral("Aquatic invertebrates"), TRacKind::Chronic, 7, 0.1, QStringLiteral("µg/L"), {}});
        racs.append({++id, s, QStringLiteral("Fish"), TRacKind::Chronic, 28, 0.05, QStringLiteral("µg/L"), {}});
        racs.append({++id, s, QStringLiteral("Algae"), TRacKind::Chronic, 4, 0.5, QStringLiteral("µg/L"), {}});
        racs.append({++id, s, QStringLiteral("Sediment dwellers"), TRacKind::Sediment, 0, 10, QStringLiteral("µg/kg"), {}});
        racs.append({++id, s, QStringLiteral("Sediment dwellers"), TRacKind::Sediment, 28, 5, QStringLiteral("µg/kg"), {}});
    }
    return racs;
}

const QVector<TResultRow>& StoredRows()
{
    // Computed once and kept, so the matrix benchmarks time only TRiskMatrix::Compute, not summary
    // parsing.
    static const QVector<TResultRow> rows = TResultTable::Rows(Summaries().Runs);
    return rows;
}

// From the rows the Results window holds: what editing a RAC costs before the window shows it.
void RiskMatrixOf1000Runs(benchmark::State& aState)
{
    const QVector<TResultRow>& rows = StoredRows();
    if (rows.size() != 3 * kRuns) aState.SkipWithError("the model did not write the summaries");
    const QVector<TRac> racs = SixRacsEach(rows);
    for (auto _ : aState) {
        const TRiskMatrix matrix = TRiskMatrix::Compute(rows, racs);
        // One matrix row per result row and six columns, one per RAC kind listed in SixRacsEach.
        if (matrix.Rows.size() != rows.size() || matrix.Columns.size() != 6) aState.SkipWithError("not the matrix asked for");
        benchmark::DoNotOptimize(matrix.Rows.data());
    }
    // 3000 rows × 6 RACs = 18000 cells.
    aState.counters["cells"] = static_cast<double>(rows.size() * 6);
}
BENCHMARK(RiskMatrixOf1000Runs)->Unit(benchmark::kMillisecond);

// The same by the 80th percentile of every run's 20 years: a sort of 20 values per cell.
void RiskMatrixOf1000RunsAt80thPercentile(benchmark::State& aState)
{
    const QVector<TResultRow>& rows = StoredRows();
    // The percentile needs at least 20 yearly values in each row.
    if (rows.size() != 3 * kRuns || rows.front().Years.size() < 20) aState.SkipWithError("the summaries have no 20 years");
    const QVector<TRac> racs = SixRacsEach(rows);
    for (auto _ : aState) {
        const TRiskMatrix matrix = TRiskMatrix::Compute(rows, racs, TPecBasis{80});
        // A first cell whose Year is still 0 is treated as not computed on the percentile basis.
        if (matrix.Rows.size() != rows.size() || matrix.Rows.front().Cells.front().Year == 0) aState.SkipWithError("not the matrix asked for");
        benchmark::DoNotOptimize(matrix.Rows.data());
    }
    aState.counters["cells"] = static_cast<double>(rows.size() * 6);
}
BENCHMARK(RiskMatrixOf1000RunsAt80thPercentile)->Unit(benchmark::kMillisecond);

void RiskWorkbookOf1000Runs(benchmark::State& aState)
{
    const QVector<TResultRow>& rows = StoredRows();
    // The matrix is built once outside the loop, so only writing the workbook is timed.
    const TRiskMatrix matrix = TRiskMatrix::Compute(rows, SixRacsEach(rows));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("risk.xlsx"));
    // Each iteration overwrites the same file.
    for (auto _ : aState) TRiskExport::WriteXlsx(matrix, path);
    // Reports the size of the last workbook written.
    aState.counters["bytes"] = static_cast<double>(QFile(path).size());
}
BENCHMARK(RiskWorkbookOf1000Runs)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
