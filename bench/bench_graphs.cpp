// A chart window of 20 years of hourly output: 10 series of 175,000 points
// (the water-layer mass balance) built, shown and painted, and its values
// exported as CSV; the same for the 5 stacked areas of the distribution.
#include "TGraphSeries.h"
#include "TfrmGraph01.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

// 175,000 hourly rows make about 20 years: 20 × 8,760 = 175,200. Row r lies r/24 days after the
// start, so the last row lies about 7,291.6 days on.
constexpr int kRows = 175000;

// A value as the model writes it ("%.8e") and the reader reads it back.
double AsWritten(double aValue)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.8e", aValue);
    return std::strtod(text, nullptr);
}

const TTableMassBalanceWaterLayer& WaterLayer()
{
    // This static is built on the first call only, so every benchmark in the process shares one
    // table and its build is never timed.
    static const TTableMassBalanceWaterLayer table = [] {
        TTableMassBalanceWaterLayer t(kRows);
        const TDateTime start = EncodeDate(1975, 1, 1);
        for (int r = 0; r < kRows; ++r) {
            TMassBalanceWaterLayer& row = t[r];
            row.SubstanceNo = 0;
            row.Time = r / 24.0;
            row.Date = start + r / 24.0;
            // wave runs from 0.5 to 2.5. spike is 3.0 for the first 48 rows of each 8,760-row
            // block: r = 8,761 gives 1, which is below 48.
            const double wave = std::sin(r * 0.001) + 1.5, spike = (r % 8760 < 48) ? 3.0 : 0.0;
            double* values[] = {&row.Remaining,  &row.Spray_drift, &row.Atm_deposit, &row.Drainage,    &row.Runoff, &row.To_sedim,
                                &row.From_sedim, &row.Downstream,  &row.Upstream,    &row.Transformed, &row.Formed, &row.Volatilized};
            // With r = 0 and v = 1: 0.02 × 1.5 + 3 × 1 + 0 = 3.03. Fields with v % 3 == 0 never
            // get the spike. The count 12 must match the pointer array.
            for (int v = 0; v < 12; ++v) *values[v] = AsWritten((v + 1) * 0.01 * wave + spike * (v % 3) + r * 1e-6 * v);
        }
        return t;
    }();
    return table;
}

const TTableDistribution& Distribution()
{
    static const TTableDistribution table = [] {
        TTableDistribution t(kRows);
        const TDateTime start = EncodeDate(1975, 1, 1);
        for (int r = 0; r < kRows; ++r) {
            // Decay restarts every 8,760 rows: r = 0 gives 1, r = 500 gives about 0.368, and r =
            // 8,760 gives 1 again.
            const double decay = std::exp(-(r % 8760) / 500.0);
            // The brace list follows the member order of the row type; the five values are scaled
            // by 1, 0.1, 0.05, 0.3 and 0.6.
            t[r] = {0,
                    r / 24.0,
                    start + r / 24.0,
                    AsWritten(decay),
                    AsWritten(0.1 * decay),
                    AsWritten(0.05 * decay),
                    AsWritten(0.3 * decay),
                    AsWritten(0.6 * decay)};
        }
        return t;
    }();
    return table;
}

template <class TTable>
std::unique_ptr<TfrmGraph01> BuildChart(const TTable& aTable, TGraphKind aKind)
{
    const TGraphSpec& spec = GraphSpec(aKind);
    auto window = std::make_unique<TfrmGraph01>(nullptr);
    // The unique_ptr owns the window, so closing it must not also delete it.
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    window->SetTitle(QStringLiteral("Benchmark"));
    window->SetLeftAxisCaption(spec.LeftCaption);
    for (const TSeriesSpec& s : spec.Series) {
        // Each series is read for substance 0 over all years. Stacked charts ignore the right-axis
        // flag.
        const TSeriesValues values = FillSeries(aTable, 0, TYearFilter::AllYears(), s.Variable);
        if (spec.Stacked)
            window->AddStackedAreaSeries(s.Title, s.Colour, values);
        else
            window->AddLineSeries(s.Title, s.Colour, values, s.RightAxis);
    }
    // Called after every series is added, so the axis ranges cover all of them.
    window->ScaleAxes();
    return window;
}

template <class TTable>
void OpenAndPaint(benchmark::State& aState, const TTable& aTable, TGraphKind aKind)
{
    // The timed work is building, showing and grab(), which renders the window to a pixmap. It
    // also includes destroying the window at the end of each iteration.
    for (auto _ : aState) {
        auto window = BuildChart(aTable, aKind);
        window->show();
        benchmark::DoNotOptimize(window->grab());
    }
    // For 10 series this gives 10 × 175,000 = 1,750,000 points.
    aState.counters["points"] = static_cast<double>(GraphSpec(aKind).Series.size()) * kRows;
}

void BM_OpenAndPaintMassBalance(benchmark::State& aState)
{
    OpenAndPaint(aState, WaterLayer(), TGraphKind::MassBalanceWaterLayer);
}
BENCHMARK(BM_OpenAndPaintMassBalance)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_OpenAndPaintStackedDistribution(benchmark::State& aState)
{
    OpenAndPaint(aState, Distribution(), TGraphKind::Distribution);
}
BENCHMARK(BM_OpenAndPaintStackedDistribution)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ExportCsvMassBalance(benchmark::State& aState)
{
    // The chart is built once outside the loop, so only the export is timed. Each iteration
    // overwrites the same file.
    const auto window = BuildChart(WaterLayer(), TGraphKind::MassBalanceWaterLayer);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("chart.csv"));
    for (auto _ : aState) window->ExportCsv(path);
    // Uses the final file's size for every iteration, assuming each export writes the same bytes.
    aState.SetBytesProcessed(aState.iterations() * QFileInfo(path).size());
}
BENCHMARK(BM_ExportCsvMassBalance)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
    // Uses the offscreen platform unless the caller chose one, so no display is needed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
