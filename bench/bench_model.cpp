// The model program on 20 simulated years with hourly steps: a pond and a 20-segment ditch,
// parent and two metabolites, from the input file to the last output file; the ditch also as a
// watercourse with drainage entries in every wet season (transient hydrology).
#include "ModelRun.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Read in binary so the "\r\n" line ends stay, which the replacement patterns below include.
std::string ReadFile(const fs::path& aPath)
{
    std::ifstream f(aPath, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// Replaces every occurrence. The search resumes after the inserted text, so a replacement that
// contains aFrom is not matched again.
void Replace(std::string& s, const std::string& aFrom, const std::string& aTo)
{
    size_t p = 0;
    while ((p = s.find(aFrom, p)) != std::string::npos) {
        s.replace(p, aFrom.size(), aTo);
        p += aTo.size();
    }
}

// Each flag picks a set of text patches in RunCase. Drainage defaults to false, so four-value
// initializers leave it off.
struct Case {
    const char* File;
    bool TwentySegments;
    bool Hourly;
    bool Linear;
    bool Drainage = false;
};

// Drainage on about half the days of October to March, 1980-1999, the parent and its first
// metabolite decaying after an application each 1 November: about a quarter of all hours.
std::string DrainageFile()
{
    std::string t = "KAVELO lateral entries 1\r\nRoute Drainage\r\nTime Water(mm/h) PAR(mg/m2/h) MET1(mg/m2/h)\r\n";
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // A fixed seed gives the same file on every run. The state steps once per day, including
    // skipped days.
    unsigned state = 12345;
    char buf[128];
    for (int y = 1980; y <= 1999; ++y) {
        // Counts days since 1 November. It becomes 62 on 1 January, and on 1 November the
        // increment is overridden to 0.
        int sinceApp = 61;  // from 1 November of the year before
        for (int m = 1; m <= 12; ++m) {
            // y % 4 is enough here, because every year from 1980 to 1999 divisible by 4 is a leap
            // year.
            const int days = kDays[m - 1] + (m == 2 && y % 4 == 0 ? 1 : 0);
            for (int d = 1; d <= days; ++d) {
                ++sinceApp;
                if (m == 11 && d == 1) sinceApp = 0;
                state = state * 1103515245u + 12345u;
                // April to September are always skipped. Other days are kept when bit 16 of the
                // state is odd, about half of them.
                if ((m > 3 && m < 10) || (state >> 16) % 2 == 0) continue;
                // Thirty days after 1 November the parent factor is 0.01 × e⁻¹ ≈ 0.0037.
                const double parent = 0.01 * std::exp(-sinceApp / 30.0), met = 0.003 * std::exp(-sinceApp / 90.0);
                for (int h = 0; h < 24; ++h) {
                    // The sine factor runs from 0.5 to 1.5 and the daily multiplier from 1 to 4,
                    // so water lies between 0.025 and 0.3.
                    const double water = 0.05 * (1.0 + 0.5 * std::sin(h / 4.0)) * (1 + (state >> 20) % 4);
                    std::snprintf(buf, sizeof buf, "%02d-%s-%04d-%02dh00 %.4g %.4g %.4g\r\n", d, kMonths[m - 1], y, h, water,
                                  water * parent, water * met);
                    t += buf;
                }
            }
        }
    }
    return t;
}

const char* const kWatercourse =
    "Transient           OptFloWat\r\n"
    "WaterCourse OptWaterSystemType\r\n"
    "2.          AreaUpsWatCrsInp (ha)\r\n"
    "200.        QBasWatCrsInp (m3.d-1)\r\n"
    "0.001       SloBotRepCha (-)\r\n"
    "0.2         HgtCreRepCha (m)\r\n"
    "0.5         WidCreRepCha (m)\r\n"
    "1.          WidBotRepCha (m)\r\n"
    "40.         CofRghRef (s-1)\r\n";

void RunCase(benchmark::State& state, const Case& c)
{
    std::string text = ReadFile(fs::path(KAVELO_MODEL_DATA) / c.File);
    // Patterns must match the input file exactly, spacing included. A pattern that is absent
    // leaves the text unchanged without any error.
    Replace(text, "31-Dec-1982 TimEnd", "31-Dec-1999 TimEnd");
    if (c.TwentySegments) Replace(text, "100.      5         ", "100.      20        ");
    if (c.Hourly) Replace(text, "Day         OptDelTimPrn", "Hour        OptDelTimPrn");
    if (c.Linear) {
        Replace(text, "0.9         ExpFreSed_", "1.          ExpFreSed_");
        Replace(text, "0.9         ExpFreSusSol_", "1.          ExpFreSusSol_");
    }
    // The process id keeps parallel benchmark processes from sharing a folder.
    const fs::path dir = fs::temp_directory_path() / ("kavelo_bench_model_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    if (c.Drainage) {
        // The span runs from the line with the constant-flow option through the end of the line
        // containing "VelWatFlwBas (m.d-1)", its "\r\n" included by the +2. The watercourse block
        // replaces it.
        const size_t from = text.find("Constant           OptFloWat");
        const size_t to = text.find("\r\n", text.find("VelWatFlwBas (m.d-1)"));
        text.replace(from, to + 2 - from, kWatercourse);
        Replace(text, "DriftOnly   OptLoa", "MACRO       OptLoa");
        Replace(text, "Yes     OptLoaStr", "100.        WidFldDra (m)\r\ntable Soil Substances\r\n" + (dir / "drain.m2t").string() +
                                            "\r\nend_table\r\nYes     OptLoaStr");
        // The temporary stream closes at the end of this statement, so the file is complete before
        // the model reads it.
        std::ofstream(dir / "drain.m2t", std::ios::binary) << DrainageFile();
    }
    std::ofstream(dir / "1.txw", std::ios::binary) << text;
    // Every iteration reruns the model in the same folder on the same input.
    for (auto _ : state) {
        if (kavelo_model::RunModel(dir, "1") != kavelo_model::ExitOk) state.SkipWithError("the run failed");
    }
    std::uintmax_t bytes = 0;
    // The total also counts the two input files written above.
    for (const auto& e : fs::directory_iterator(dir)) bytes += e.file_size();
    state.counters["output MB"] = static_cast<double>(bytes) / 1e6;
    fs::remove_all(dir);
}

}  // namespace

// Case fields in order: file, twenty segments, hourly output, linear, drainage.
BENCHMARK_CAPTURE(RunCase, pond_daily_output, Case{"pond.txw", false, false, false})
    ->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(RunCase, pond_linear_daily_output, Case{"pond.txw", false, false, true})
    ->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(RunCase, ditch20_daily_output, Case{"ditch.txw", true, false, false})
    ->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(RunCase, ditch20_linear_daily_output, Case{"ditch.txw", true, false, true})
    ->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(RunCase, ditch20_drainage_daily_output, Case{"ditch.txw", true, false, false, true})
    ->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(RunCase, ditch20_hourly_output, Case{"ditch.txw", true, true, false})
    ->Unit(benchmark::kMillisecond)->Iterations(2);

BENCHMARK_MAIN();
