// The overlay of ten runs of 20 years: five with hourly and five with daily
// output of the parent's concentrations (175,320 and 7,305 rows), in the
// model's file format. Measured: the first drawing (reading every run's file,
// assembling the series, filling a chart of ten series and painting it), another year or
// quantity of the same runs (files already read), and the CSV export aligned on
// the dates of all runs.
#include "TGraphSeries.h"
#include "TRunComparison.h"
#include "TfrmGraph01.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>
#include <memory>

namespace {

// Odd run IDs get hourly files and even IDs daily ones, which gives the five and five of each.
constexpr int kRuns = 10;
constexpr int kFirstYear = 1990;
constexpr int kYears = 20;

// Indexed with the month from DecodeDate minus one, so January (1) maps to "Jan".
const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// A concentration file as the model writes it, one row per step of aHours.
void WriteConcentrations(const QString& aPath, int aHours, int aRun)
{
    QByteArray out =
        "* KAVELO model kavelo_focus_3, run 1\r\n"
        "* Table of concentrations in water and contents in sediment for substance PAR\r\n"
        "* TIME          days since 01-Jan-1990 00h00\r\n"
        "TIME,DATE,CON_DISS,CON_TOTAL,CNT_SED1,CNT_OMSED1,CON_SED1\r\n";
    const TDateTime start = EncodeDate(kFirstYear, 1, 1);
    // The twenty years 1990 to 2009 hold 7,305 days, five of them leap days, so the hourly file
    // gets 7,305 × 24 = 175,320 steps and the daily file 175,320 / 24 = 7,305.
    const int steps = static_cast<int>((EncodeDate(kFirstYear + kYears, 1, 1) - start) * 24) / aHours;
    // About 110 bytes per row are reserved up front, so appending a row rarely has to grow the
    // buffer.
    out.reserve(out.size() + static_cast<qsizetype>(steps) * 110);
    char line[256];
    for (int s = 0; s < steps; ++s) {
        const double days = s * aHours / 24.0;
        int y, m, d;
        // The date is taken from the whole day, and the hour within it is worked out separately
        // below.
        DecodeDate(std::floor(start + days), y, m, d);
        // For daily files aHours is 24, so the hour is always 0, and the date below leaves it out.
        const int hour = (s * aHours) % 24;
        char date[24];
        if (aHours < 24)
            std::snprintf(date, sizeof date, "%02d-%s-%04d-%02dh00", d, kMonths[m - 1], y, hour);
        else
            std::snprintf(date, sizeof date, "%02d-%s-%04d", d, kMonths[m - 1], y);
        // The value decays within each 365-day stretch and starts again after it, with a decay and
        // a height that depend on the run. Run 1 starts at 1.1 and run 2 at 1.2, so the ten series
        // differ.
        const double c = std::exp(-std::fmod(days, 365.0) / (20.0 + aRun)) * (1 + 0.1 * aRun);
        const int n =
            std::snprintf(line, sizeof line, "%.6f,%s,%.8e,%.8e,%.8e,%.8e,%.8e\r\n", days, date, c, 1.01 * c, 30 * c, 300 * c, 0.5 * c);
        out.append(line, n);
    }
    QFile file(aPath);
    // Aborts instead of going on, so no benchmark times files that are missing or cut short.
    if (!file.open(QIODevice::WriteOnly) || file.write(out) != out.size()) std::abort();
}

// Owns the temporary folder, so the ten files last as long as this object does.
class TTenRuns {
public:
    TTenRuns()
    {
        if (!FDir.isValid()) std::abort();
        for (int id = 1; id <= kRuns; ++id) {
            // The path comes from the same naming function the reader uses, so the comparison
            // finds each file. All runs share one folder and differ only by ID.
            WriteConcentrations(TRead_KAVELOCSVFiles::SubstanceFileName(FDir.path(), QString::number(id), "ConcentrationsTgt", 0),
                                id % 2 ? 1 : 24, id);
            TCompareRun run;
            run.RunID = id;
            run.Caption = QStringLiteral("scenario %1").arg(id);
            run.Status = QStringLiteral("Available");
            run.RunDir = FDir.path();
            run.FirstYear = kFirstYear;
            // LastYear is the last year covered, so 1990 to 2009 matches the twenty years written.
            run.LastYear = kFirstYear + kYears - 1;
            FRuns << run;
        }
    }
    const QList<TCompareRun>& Runs() const { return FRuns; }

private:
    QTemporaryDir FDir;
    QList<TCompareRun> FRuns;
};

const TTenRuns& TenRuns()
{
    // Built once on first use and shared by all three benchmarks, so writing the files is never
    // timed.
    static const TTenRuns runs;
    return runs;
}

// The chart as the comparison window fills it.
std::unique_ptr<TfrmGraph01> Chart(const TOverlay& aOverlay)
{
    auto chart = std::make_unique<TfrmGraph01>(nullptr);
    // Kept off so that closing the window never deletes it: the unique_ptr remains its only owner.
    chart->setAttribute(Qt::WA_DeleteOnClose, false);
    chart->SetTitle(aOverlay.Title);
    for (int i = 0; i < aOverlay.Series.size(); ++i) {
        const TOverlaySeries& s = aOverlay.Series.at(i);
        // Each series steps every colour channel by 0x10 from the first colour. For i = 9 the sum
        // is 0xB00844, as carries cross from one channel into the next.
        chart->AddLineSeries(s.Name, 0x1F77B4 + i * 0x101010, TSeriesValues{s.Dates, s.Values}, false);
    }
    chart->ScaleAxes();
    return chart;
}

// Shown and painted once, as the window shows it.
void Paint(TfrmGraph01& aChart)
{
    aChart.show();
    // grab renders the widget into a pixmap, which forces a full paint. DoNotOptimize keeps that
    // work from being dropped.
    benchmark::DoNotOptimize(aChart.grab());
}

void BM_OverlayOfTenRunsFirstDrawing(benchmark::State& aState)
{
    const TTenRuns& runs = TenRuns();
    for (auto _ : aState) {
        // A new comparison in each iteration, so every iteration reads all ten files again.
        TRunComparison comparison(runs.Runs());
        const TOverlay overlay = comparison.Overlay(TCompareQuantity::ConcentrationWater, QStringLiteral("PAR"), 0);
        if (overlay.Series.size() != kRuns) aState.SkipWithError("a run was left out");
        auto chart = Chart(overlay);
        Paint(*chart);
    }
}
BENCHMARK(BM_OverlayOfTenRunsFirstDrawing)->Unit(benchmark::kMillisecond);

void BM_OverlayOfTenRunsRedrawnFromReadFiles(benchmark::State& aState)
{
    TRunComparison comparison(TenRuns().Runs());
    // This untimed call reads the files. The loop then asks for another quantity, so it measures
    // only assembling and drawing.
    comparison.Overlay(TCompareQuantity::ConcentrationWater, QStringLiteral("PAR"), 0);
    for (auto _ : aState) {
        const TOverlay overlay = comparison.Overlay(TCompareQuantity::ContentSediment, QStringLiteral("PAR"), 0);
        auto chart = Chart(overlay);
        Paint(*chart);
    }
}
BENCHMARK(BM_OverlayOfTenRunsRedrawnFromReadFiles)->Unit(benchmark::kMillisecond);

void BM_OverlayOfTenRunsAlignedCsv(benchmark::State& aState)
{
    TRunComparison comparison(TenRuns().Runs());
    const TOverlay overlay = comparison.Overlay(TCompareQuantity::ConcentrationWater, QStringLiteral("PAR"), 0);
    for (auto _ : aState) {
        // Only the export is timed: the overlay it aligns is built once, before the loop.
        const QByteArray csv = TRunComparison::Csv(overlay);
        benchmark::DoNotOptimize(csv.constData());
    }
}
BENCHMARK(BM_OverlayOfTenRunsAlignedCsv)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    // Uses the offscreen platform only when none is set, so the benchmark runs without a display
    // but a platform chosen by the user still holds.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
