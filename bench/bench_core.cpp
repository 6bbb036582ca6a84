// Reading a model-sized comma-separated file with the general table reader.
#include "TFileReader.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>

namespace {
// 175,000 rows of 14 numeric columns, about 20 MB, like a 20-year hourly output file.
QString MakeFile(const QTemporaryDir& aDir)
{
    const QString path = aDir.filePath(QStringLiteral("big.csv"));
    QFile f(path);
    // Stops writing on failure but still returns the path.
    if (!f.open(QIODevice::WriteOnly)) return path;
    QByteArray chunk;
    chunk += "* comment line\r\nTIME,DATE,C1,C2,C3,C4,C5,C6,C7,C8,C9,C10,C11,C12\r\n";
    // Time runs in steps of 1/24 day with four decimals. The date column is the same text in every
    // row.
    for (int r = 0; r < 175000; ++r) {
        chunk += QByteArray::number(r / 24.0, 'f', 4) + ",01-Jan-1980-12h30";
        for (int c = 0; c < 12; ++c) chunk += ',' + QByteArray::number(1.234567e-3 * (r + c), 'e', 5);
        chunk += "\r\n";
        // Writes in pieces of just over 1 MiB, so the 20 MB file is never held in memory all at
        // once.
        if (chunk.size() > (1 << 20)) {
            f.write(chunk);
            chunk.clear();
        }
    }
    f.write(chunk);
    return path;
}
}  // namespace

static void BM_ReadFileAsTable(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = MakeFile(dir);
    const qint64 bytes = QFile(path).size();
    for (auto _ : state) {
        TStringTable table;
        TFileReader::ReadFileAsTable(path, 2, 14, table, true, QStringLiteral(","));
        benchmark::DoNotOptimize(table.data());
        // The two lines above the data rows must not be counted: only the 175,000 data rows may
        // come back.
        if (table.size() != 175000) state.SkipWithError("wrong row count");
    }
    // Bytes per read times the number of reads, so the benchmark library reports throughput.
    state.SetBytesProcessed(state.iterations() * bytes);
    // kIsRate divides the total row count by the elapsed time, which gives rows per second.
    state.counters["rows/s"] = benchmark::Counter(175000.0 * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ReadFileAsTable)->Unit(benchmark::kMillisecond)->MinTime(2.0);

BENCHMARK_MAIN();
