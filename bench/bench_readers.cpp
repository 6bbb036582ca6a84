// Reading model-sized column files into their typed tables, next to a bare
// std::from_chars parse of the same bytes.
#include "DelphiFormat.h"
#include "TRead_KAVELOCSVFiles.h"

#include <benchmark/benchmark.h>

#include <QDate>
#include <QFile>
#include <QTemporaryDir>

#include <charconv>
#include <cstring>

namespace {
// BareParse and both reader benchmarks skip with an error whenever their row count differs from
// this, so the generator and the checks stay tied to one number.
constexpr int kRows = 175000;  // 20 years of hourly output
// Indexed by QDate::month() - 1, so month 1 gives "Jan".
const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// A file of run 1 in the folder: comment lines, the header, kRows hourly rows of aValueCount values.
QString MakeFile(const QTemporaryDir& aDir, const char* aName, const QByteArray& aHeader, int aValueCount)
{
    const QString path = aDir.filePath(QString::fromLatin1(aName));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return path;
    // Two comment lines plus the header give three lines before the data, which is why both
    // BareParse calls skip 3; every line ends in CRLF, which BareParse relies on when it finds
    // '\r' and steps two bytes on.
    QByteArray chunk = "* Output of run 1\r\n* Table: Concentrations in water and sediment of substance X\r\n" + aHeader + "\r\n";
    QDate day(1980, 1, 1);
    char stamp[32];
    for (int r = 0; r < kRows; ++r) {
        const int hour = r % 24;
        // The day moves on only when the hour wraps to 0 after the first row: r = 24 gives
        // 02-Jan-1980 at 00h00.
        if (r > 0 && hour == 0) day = day.addDays(1);
        // For r = 25 this yields "02-Jan-1980-01h00", 17 characters, well inside the 32-byte
        // buffer.
        std::snprintf(stamp, sizeof stamp, "%02d-%s-%04d-%02dh00", day.day(), kMonths[day.month() - 1], day.year(), hour);
        // The time column counts days with four decimals: r = 0 gives 0.0417 and r = 23 gives
        // 1.0000.
        chunk += QByteArray::number((r + 1) / 24.0, 'f', 4) + ',' + stamp;
        // Each value is 1.234567e-3 × (r + c + 1), so values differ by row and column and the
        // parser cannot meet a repeated string.
        for (int c = 0; c < aValueCount; ++c) chunk += ',' + QByteArray::number(1.234567e-3 * (r + c + 1), 'e', 5);
        chunk += "\r\n";
        // Writing out each chunk once it passes 1 MiB keeps memory bounded instead of building the
        // whole file in one array.
        if (chunk.size() > (1 << 20)) {
            f.write(chunk);
            chunk.clear();
        }
    }
    f.write(chunk);
    return path;
}

// Members initialise in declaration order, so Dir exists before either MakeFile call writes into
// it; moving Dir below them would hand MakeFile an unconstructed folder.
struct TFiles {
    QTemporaryDir Dir;
    // 12 values, one for each header name after TIME and DATE.
    QString WaterLayer = MakeFile(Dir, "1_MassBalanceWaterLayer_p.csv",
                                  "TIME,DATE,REMAINING,SPRAY_DRIFT,ATM_DEPOSIT,DRAINAGE,RUNOFF,TO_SEDIM,FROM_SEDIM,"
                                  "DOWNSTREAM,UPSTREAM,TRANSFORMED,FORMED,VOLATILIZED", 12);
    // 8 values, one for each header name after TIME and DATE.
    QString Concentrations = MakeFile(Dir, "1_ConcentrationsTgt_p.csv",
                                      "TIME,DATE,CON_DISS,CON_TOTAL,CNT_SED1,CNT_OMSED1,CON_SED1,CNT_SED2,CNT_OMSED2,CON_SED2", 8);
};

TFiles& Files()
{
    // Built on the first call, which each benchmark makes before its timed loop, so the files are
    // written once per process and deleted with the folder at exit.
    static TFiles files;
    return files;
}

void SetRates(benchmark::State& aState, const QString& aPath)
{
    // The on-disk size times the iteration count lets the bare parse and the reader report
    // throughput on the same bytes.
    aState.SetBytesProcessed(aState.iterations() * QFile(aPath).size());
    // kIsRate divides by elapsed time, so this reports rows per second.
    aState.counters["rows/s"] = benchmark::Counter(double(kRows) * aState.iterations(), benchmark::Counter::kIsRate);
}

// Reads the file and converts every number with from_chars, skipping the
// header lines and the timestamp field: the floor of what any reader costs.
void BareParse(benchmark::State& aState, const QString& aPath, int aSkipLines)
{
    for (auto _ : aState) {
        QFile f(aPath);
        if (!f.open(QIODevice::ReadOnly)) aState.SkipWithError("cannot open");
        const QByteArray bytes = f.readAll();
        const char* p = bytes.constData();
        const char* const end = p + bytes.size();
        // Each skipped line ends at its '\n'.
        for (int i = 0; i < aSkipLines; ++i) p = static_cast<const char*>(std::memchr(p, '\n', end - p)) + 1;
        double sum = 0;
        int rows = 0;
        while (p < end) {
            const char* lineEnd = static_cast<const char*>(std::memchr(p, '\r', end - p));
            for (int field = 0; p < lineEnd; ++field) {
                const char* comma = static_cast<const char*>(std::memchr(p, ',', lineEnd - p));
                const char* fieldEnd = comma ? comma : lineEnd;
                // Field 1 is the DATE stamp, which is not a number.
                if (field != 1) {
                    double v = 0;
                    // The result is not checked; a field from_chars cannot read leaves v at 0.
                    std::from_chars(p, fieldEnd, v);
                    sum += v;
                }
                p = comma ? comma + 1 : lineEnd;
            }
            p = lineEnd + 2;
            ++rows;
        }
        // Keeping the sum observable stops the compiler from discarding the parse loop.
        benchmark::DoNotOptimize(sum);
        if (rows != kRows) aState.SkipWithError("wrong row count");
    }
    SetRates(aState, aPath);
}
}  // namespace

static void BM_BareFromChars_WaterLayer(benchmark::State& state)
{
    BareParse(state, Files().WaterLayer, 3);
}
BENCHMARK(BM_BareFromChars_WaterLayer)->Unit(benchmark::kMillisecond)->MinTime(2.0);

static void BM_Reader_WaterLayer(benchmark::State& state)
{
    const QString dir = Files().Dir.path();
    for (auto _ : state) {
        // Constructed inside the loop so each iteration starts from an empty reader.
        TRead_KAVELOCSVFiles reader;
        reader.EnsureReadFilesMassBalanceWaterLayer(dir, "1", 0);
        benchmark::DoNotOptimize(reader.GetMassBalanceWaterLayer().data());
        if (reader.GetMassBalanceWaterLayer().size() != kRows) state.SkipWithError("wrong row count");
    }
    SetRates(state, Files().WaterLayer);
}
BENCHMARK(BM_Reader_WaterLayer)->Unit(benchmark::kMillisecond)->MinTime(2.0);

static void BM_BareFromChars_Concentrations(benchmark::State& state)
{
    BareParse(state, Files().Concentrations, 3);
}
BENCHMARK(BM_BareFromChars_Concentrations)->Unit(benchmark::kMillisecond)->MinTime(2.0);

static void BM_Reader_Concentrations(benchmark::State& state)
{
    const QString dir = Files().Dir.path();
    for (auto _ : state) {
        TRead_KAVELOCSVFiles reader;
        reader.EnsureReadFilesConcentrationsTgt(dir, "1", 0, true);
        benchmark::DoNotOptimize(reader.GetConcentrationsTgt().data());
        if (reader.GetConcentrationsTgt().size() != kRows) state.SkipWithError("wrong row count");
    }
    SetRates(state, Files().Concentrations);
}
BENCHMARK(BM_Reader_Concentrations)->Unit(benchmark::kMillisecond)->MinTime(2.0);

BENCHMARK_MAIN();
