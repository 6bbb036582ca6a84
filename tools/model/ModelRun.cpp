/*
 * Runs one model run in a folder. It validates the run id, takes an exclusive lock on <id>.lck and
 * deletes outputs an earlier run of the id left. It then parses <id>.txw and its lateral entries,
 * builds the Simulation and runs it into CSV files, and writes the log, the warnings and, last,
 * the summary. Input problems end with an <id>.err listing the messages and ExitInputError. The
 * paths already written are kept, so that a failure once writing began removes them again and
 * leaves only the error file.
 */
#include "ModelRun.h"

#include "EntryFiles.h"
#include "InputParser.h"
#include "Simulation.h"
#include "TWorkLock.h"
#include "Writers.h"

#include <QString>

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace kavelo_model {

namespace fs = std::filesystem;

namespace {

// The CSV kinds whose per-substance files RemoveOldOutputs deletes; a name must read
// <id>_<kind>_p.csv or <id>_<kind>_m<digits>.csv.
const char* const kCsvKinds[] = {"ConcentrationsTgt", "MassBalanceWaterLayer", "MassBalanceSediment", "Distribution",
                                 "LateralFluxes"};

// The files an earlier run of this id may have left; none may survive into a new result.
void RemoveOldOutputs(const fs::path& aFolder, const std::string& aRunId)
{
    std::error_code ec;
    // A missing file is no error: the error_code overload reports into ec instead of throwing.
    for (const char* ext : {".err", ".wrn", ".sum", ".log"}) fs::remove(aFolder / (aRunId + ext), ec);
    fs::remove(aFolder / (aRunId + "_Hydrology.csv"), ec);
    // A folder that cannot be listed yields the end iterator with ec set, so the loop is skipped
    // rather than throwing.
    for (const fs::directory_entry& e : fs::directory_iterator(aFolder, ec)) {
        const std::string name = e.path().filename().string();
        for (const char* kind : kCsvKinds) {
            const std::string prefix = aRunId + "_" + kind + "_";
            // The size check requires at least one character between the prefix and ".csv", so
            // "<id>_Distribution_.csv" is left alone.
            if (name.size() > prefix.size() + 4 && name.compare(0, prefix.size(), prefix) == 0 &&
                name.compare(name.size() - 4, 4, ".csv") == 0) {
                const std::string sfx = name.substr(prefix.size(), name.size() - prefix.size() - 4);
                // For id "a", "a_Distribution_m12.csv" and "a_Distribution_p.csv" are removed,
                // while "a_Distribution_m.csv" and "a_Distribution_m1x.csv" are kept.
                const bool ours = sfx == "p" || (sfx.size() > 1 && sfx[0] == 'm' &&
                                                  sfx.find_first_not_of("0123456789", 1) == std::string::npos);
                if (ours) fs::remove(e.path(), ec);
            }
        }
    }
}

std::string Describe(const Message& m, const std::string& aFile)
{
    std::string s = "\"" + aFile + "\"";
    if (m.Line > 0) s += " line " + std::to_string(m.Line);
    if (!m.Keyword.empty()) s += ", keyword \"" + m.Keyword + "\"";
    return s + ": " + m.Text;
}

// Local wall-clock time for the output headers: day, abbreviated month, four-digit year and time,
// within 32 bytes.
std::string Now()
{
    const std::time_t t = std::time(nullptr);
    char buf[32];
    std::strftime(buf, sizeof buf, "%d-%b-%Y %H:%M:%S", std::localtime(&t));
    return buf;
}

// Writes <id>.err with a two-line header and one "Error in" line per error, each located in
// <id>.txw; warnings are not written here.
void WriteErrors(const fs::path& aFolder, const std::string& aRunId, const Diagnostics& aDiag)
{
    const std::string file = aRunId + ".txw";
    std::vector<std::string> lines = {"* KAVELO model kavelo_focus_3: run " + aRunId + " stopped, " + Now(),
                                      "* Nothing was calculated. Correct the input and run again.", ""};
    for (const Message& m : aDiag.Errors) lines.push_back("Error in " + Describe(m, file));
    WriteLines(aFolder / (aRunId + ".err"), lines);
}

// How many steps each hour is split into. An unset, non-numeric (atoi gives 0), out-of-range or
// non-dividing value falls back to 1: 7 gives 1, 15 gives 15.
int StepDivisorFromEnvironment()
{
    // only divisors of the hour: the hydrology's hours and the loads' minutes stay step boundaries
    const char* v = std::getenv("KAVELO_MODEL_STEP_DIVISOR");
    if (!v) return 1;
    const int d = std::atoi(v);
    return d > 0 && d <= 60 && 60 % d == 0 ? d : 1;
}

}  // namespace

// The cast to unsigned char keeps isalnum defined for bytes above 127; with no '/' or '\\' allowed
// and no "..", the id stays a plain name in the folder.
bool ValidRunId(const std::string& aRunId)
{
    if (aRunId.empty() || aRunId.find("..") != std::string::npos) return false;
    for (char c : aRunId)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.' || c == '-')) return false;
    return true;
}

fs::path RunLockFile(const fs::path& aFolder, const std::string& aRunId)
{
    return aFolder / (aRunId + ".lck");
}

ExitCode RunModel(const fs::path& aFolder, const std::string& aRunId)
{
    // Checked before the lock, so that an invalid id touches no file.
    if (!ValidRunId(aRunId)) return ExitUsage;
    std::vector<fs::path> written;
    // Held for the whole run: a second process of the same run would delete
    // and mix this one's files.
    TWorkLock lock;
    try {
        // False means another process holds the lock: ExitBusy before any file is removed.
        if (!lock.TryAcquire(QString::fromStdU16String(RunLockFile(aFolder, aRunId).u16string()))) return ExitBusy;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "kavelo_focus_3: %s\n", e.what());
        return ExitInternal;
    }
    try {
        // Done under the lock and before reading the input, so that an input error leaves only the
        // new .err and no results of an earlier run.
        RemoveOldOutputs(aFolder, aRunId);
        const auto started = std::chrono::steady_clock::now();
        Diagnostics diag;
        const std::string inputName = aRunId + ".txw";
        std::ifstream f(aFolder / inputName, std::ios::binary);
        std::stringstream text;
        if (f) text << f.rdbuf();
        // An unopenable file leaves f false and bad() catches a failed read; both become an error
        // without a line or keyword.
        if (!f || f.bad()) {
            diag.Error(0, "", "the input file cannot be read");
            WriteErrors(aFolder, aRunId, diag);
            return ExitInputError;
        }
        // The stages record errors in diag instead of throwing, and each later stage runs only
        // while diag has none, so the .err shows the first failing stage's messages.
        ModelInput input = ParseInput(text.str(), aRunId, diag);
        // Set after parsing, so the environment alone decides the divisor, and before the
        // Simulation that takes the input is built.
        input.StepDivisor = StepDivisorFromEnvironment();
        if (diag.Errors.empty()) ReadLateralEntries(input, aFolder, diag);
        std::unique_ptr<Simulation> sim;
        if (diag.Errors.empty()) sim = std::make_unique<Simulation>(input, diag);
        if (!diag.Errors.empty()) {
            WriteErrors(aFolder, aRunId, diag);
            return ExitInputError;
        }

        // a typo in a period or a print step must not fill the disk
        const double outputBytes = EstimatedOutputBytes(input, *sim);
        const fs::space_info space = fs::space(aFolder);
        if (outputBytes > static_cast<double>(space.available)) {
            char text[200];
            std::snprintf(text, sizeof text,
                          "the output files would take about %.0f MB, more than the %.0f MB free in the run folder: "
                          "print less often, switch outputs off or shorten the run",
                          outputBytes / 1e6, static_cast<double>(space.available) / 1e6);
            // Filed under keyword OptDelTimPrn so the message points at the print step setting.
            diag.Error(0, "OptDelTimPrn", text);
            WriteErrors(aFolder, aRunId, diag);
            return ExitInputError;
        }
        CsvWriter csv(aFolder, input, *sim);
        // Taken before Run, so that a failure during the run still removes the CSV files already
        // created.
        written = csv.Files();
        sim->Run(&csv);
        csv.Close();
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        const std::vector<std::string> summary = SummaryLines(input, *sim, diag);

        std::vector<std::string> log = {
            "* KAVELO model kavelo_focus_3: run " + aRunId + ", " + Now(),
            "Input file            : " + inputName,
            "Substances            : " + std::to_string(sim->Annual().size()),
            "Segments x cells      : " + std::to_string(sim->NumSegments()) + " x " + std::to_string(1 + sim->NumLayers()),
            "Time steps            : " + std::to_string(sim->Steps()),
            "Warnings              : " + std::to_string(diag.Warnings.size()),
        };
        for (size_t s = 0; s < sim->MaxResidual().size(); ++s) {
            char buf[64];
            std::snprintf(buf, sizeof buf, "%.3e", sim->MaxResidual()[s]);
            // Index s of MaxResidual is paired with input.Compounds[s].
            log.push_back("Mass balance residual : " + input.Compounds[s].Code + " largest relative " + buf);
        }
        for (const std::string& file : input.Entries.Files)
            log.push_back("Lateral entries       : " + file);
        if (input.Route != EntryRoute::None)
            log.push_back("Entry hours           : " + std::to_string(input.Entries.Hour.size()) + " in the run, " +
                          std::to_string(input.Entries.RowsOutside) + " outside it");
        for (const fs::path& p : written) log.push_back("Written               : " + p.filename().string());
        char secs[32];
        std::snprintf(secs, sizeof secs, "%.3f s", seconds);
        log.push_back("Calculation time      : " + std::string(secs));
        WriteLines(aFolder / (aRunId + ".log"), log);
        // Added only once written, so a later failure removes the log as well.
        written.push_back(aFolder / (aRunId + ".log"));
        if (!diag.Warnings.empty()) {
            std::vector<std::string> w = {"* KAVELO model kavelo_focus_3: warnings of run " + aRunId, ""};
            for (const Message& m : diag.Warnings)
                w.push_back("Warning" + std::string(m.Line > 0 || !m.Keyword.empty() ? " in " : ": ") +
                            (m.Line > 0 || !m.Keyword.empty() ? Describe(m, inputName) : m.Text));
            WriteLines(aFolder / (aRunId + ".wrn"), w);
            written.push_back(aFolder / (aRunId + ".wrn"));
        }
        // The summary marks a finished run, so it comes last and appears whole.
        const fs::path tmp = aFolder / (aRunId + ".sum.tmp");
        WriteLines(tmp, summary);
        // Written under .sum.tmp and renamed, so a reader never sees a partial .sum; both catch
        // blocks delete the .tmp if writing or renaming fails.
        fs::rename(tmp, aFolder / (aRunId + ".sum"));
        return ExitOk;
    } catch (const NonFiniteResult& e) {
        // the input's fault, so an input error: nothing of the run stays
        std::error_code ec;
        for (const fs::path& p : written) fs::remove(p, ec);
        fs::remove(aFolder / (aRunId + ".sum.tmp"), ec);
        Diagnostics d;
        // The exception's Column becomes the message's keyword.
        d.Error(0, e.Column, e.what());
        try {
            WriteErrors(aFolder, aRunId, d);
        } catch (...) {
            // When even the .err cannot be written, only the exit code reports the failure.
            return ExitInternal;
        }
        return ExitInputError;
    } catch (const std::exception& e) {
        std::error_code ec;
        for (const fs::path& p : written) fs::remove(p, ec);
        fs::remove(aFolder / (aRunId + ".sum.tmp"), ec);
        try {
            Diagnostics d;
            d.Error(0, "", std::string("internal error: ") + e.what());
            WriteErrors(aFolder, aRunId, d);
        } catch (...) {
        }
        return ExitInternal;
    }
}

}  // namespace kavelo_model
