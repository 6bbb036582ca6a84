// The model program as the shell runs it: a process in the run folder, its files read back the
// way the shell's readers read them.
#include "InputParser.h"
#include "ModelFixtures.h"
#include "ModelRun.h"
#include "TWorkLock.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cctype>
#include <map>
#include <set>

using namespace model_test;

namespace {

// Splits on '\r' and swallows one '\n' right after it, so both CRLF and a lone CR end a line,
// while a lone '\n' stays inside the line. A final terminator adds no empty last line, but empty
// lines in the middle are kept: "a\r\n\r\nb\r\n" gives {"a", "", "b"}, so an index into the result
// still counts CRLF lines from zero.
std::vector<std::string> SplitLines(const std::string& aText)
{
    std::vector<std::string> lines;
    size_t p = 0;
    while (p < aText.size()) {
        size_t e = aText.find('\r', p);
        if (e == std::string::npos) e = aText.size();
        lines.push_back(aText.substr(p, e - p));
        p = e + 1;
        if (p < aText.size() && aText[p] == '\n') ++p;
    }
    return lines;
}

// Empty pieces are dropped, so runs of separators count as one; with the default space, tabs
// separate too. With ',' an empty field vanishes, so "1,,2" gives {"1", "2"}, and ReadCsv's
// column-count check then fails on that row.
std::vector<std::string> Words(const std::string& s, char aSep = ' ')
{
    std::vector<std::string> w;
    std::string cur;
    for (char c : s) {
        if (c == aSep || (aSep == ' ' && c == '\t')) {
            if (!cur.empty()) w.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    if (!cur.empty()) w.push_back(cur);
    return w;
}

std::string Upper(std::string s)
{
    // The cast to unsigned char keeps bytes above 127 out of std::toupper, which is undefined for
    // negative values.
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// Returns the index of the first non-empty line whose upper-cased text contains every word as a
// substring, in any order, or -1. Only the line is upper-cased, so the words must be given in
// upper case. With no words at all, the first non-empty line matches.
int FindLineWithWords(const std::vector<std::string>& aLines, const std::vector<std::string>& aWords)
{
    for (size_t i = 0; i < aLines.size(); ++i) {
        const std::string u = Upper(aLines[i]);
        if (!u.empty() && std::all_of(aWords.begin(), aWords.end(), [&](const std::string& w) { return u.find(w) != std::string::npos; }))
            return static_cast<int>(i);
    }
    return -1;
}

// Accepts "dd-Mon-yyyy" (11 characters) or that followed by a time (17 characters), with the month
// in any case. Only digit positions and the two dashes are checked: characters 11 and 14 may be
// anything, and "99-Jan-1980" passes because no value is range-checked.
bool TimestampOk(const std::string& s)
{
    static const std::set<std::string> months = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                                 "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
    if (s.size() != 11 && s.size() != 17) return false;
    if (s[2] != '-' || s[6] != '-' || !months.count(Upper(s.substr(3, 3)))) return false;
    for (int i : {0, 1, 7, 8, 9, 10})
        if (!std::isdigit(static_cast<unsigned char>(s[i]))) return false;
    if (s.size() == 17)
        for (int i : {12, 13, 15, 16})
            if (!std::isdigit(static_cast<unsigned char>(s[i]))) return false;
    return true;
}

// A column file: the header words located as the shell does, then the rows as numbers by column.
struct Table {
    // The lines above the header, each expected to start with '*'; test titles are searched here.
    std::vector<std::string> Leading;
    // Keyed by header word, with the DATE column left out; each vector holds one value per row in
    // file order.
    std::map<std::string, std::vector<double>> Columns;
    // The second field of each row, kept as text.
    std::vector<std::string> Dates;
    size_t Rows = 0;
};

// Reports problems as gtest failures rather than throwing, except that a field std::stod cannot
// parse at all throws. It returns whatever rows it read before the first row with the wrong field
// count, and an empty Table when no header is found, so callers still see a row count to compare.
Table ReadCsv(const std::string& aPath, const std::vector<std::string>& aHeaderWords)
{
    Table t;
    const std::string text = ReadFile(aPath);
    EXPECT_FALSE(text.empty()) << aPath;
    // Every '\n' must be matched by a '\r'; this is the CRLF layout that SplitLines and the
    // shell's readers expect.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), std::count(text.begin(), text.end(), '\r')) << aPath;
    const auto lines = SplitLines(text);
    const int h = FindLineWithWords(lines, aHeaderWords);
    EXPECT_GE(h, 0) << aPath;
    if (h < 0) return t;
    t.Leading.assign(lines.begin(), lines.begin() + h);
    for (const std::string& l : t.Leading) EXPECT_EQ(l.front(), '*') << aPath;
    const auto names = Words(lines[h], ',');
    // The header must hold exactly these words in this order; finding the line by substring alone
    // would also accept extra or reordered columns.
    EXPECT_EQ(names, aHeaderWords) << aPath;
    for (size_t i = h + 1; i < lines.size(); ++i) {
        const auto f = Words(lines[i], ',');
        // i + 1 is the 1-based line number in the file, because SplitLines keeps empty lines.
        EXPECT_EQ(f.size(), names.size()) << aPath << " line " << i + 1;
        if (f.size() != names.size()) return t;
        EXPECT_TRUE(TimestampOk(f[1])) << f[1];
        t.Dates.push_back(f[1]);
        for (size_t k = 0; k < f.size(); ++k) {
            // Column 1 is the date, already checked and stored as text.
            if (k == 1) continue;
            size_t used = 0;
            const double v = std::stod(f[k], &used);
            // used must cover the whole field, so trailing text such as "1.5x" fails even though
            // stod returns 1.5.
            EXPECT_EQ(used, f[k].size()) << f[k];
            EXPECT_TRUE(std::isfinite(v));
            t.Columns[names[k]].push_back(v);
        }
        ++t.Rows;
    }
    return t;
}

// The header words of each output file type, in their expected order. The lateral-flux names
// contain spaces, which Words(…, ',') keeps.
const std::vector<std::string> kConcWords = {"TIME", "DATE", "CON_DISS", "CON_TOTAL", "CNT_SED1", "CNT_OMSED1",
                                             "CON_SED1", "CNT_SED2", "CNT_OMSED2", "CON_SED2"};
const std::vector<std::string> kWaterWords = {"TIME", "DATE", "REMAINING", "SPRAY_DRIFT", "ATM_DEPOSIT",
                                              "DRAINAGE", "RUNOFF", "TO_SEDIM", "FROM_SEDIM", "DOWNSTREAM",
                                              "UPSTREAM", "TRANSFORMED", "FORMED", "VOLATILIZED"};
const std::vector<std::string> kSedWords = {"TIME", "DATE", "CURRENT", "EROSION", "FROM_WATER", "TO_WATER",
                                            "TRANSFORMED", "FORMED", "DOWNWARD"};
const std::vector<std::string> kDistWords = {"TIME", "DATE", "WATER_DISS", "SUSP_SOLIDS", "MACROPHYTES",
                                             "SED_POREW", "SED_SORBED"};
const std::vector<std::string> kLatWords = {"TIME", "DATE", "DRAIN FLOW", "DRAIN FLUX", "RUNOFF FLOW",
                                            "RUNOFF FLUX", "EROSION FLUX"};
const std::vector<std::string> kHydWords = {"TIME", "DATE", "WATER_DEPTH", "DISCHARGE"};

// Each test gets a fresh QTemporaryDir as the run folder. It is removed when the fixture is
// destroyed, so files from one test never reach another.
class ModelProgram : public ::testing::Test {
protected:
    std::string Path(const std::string& aName) const { return FDir.filePath(QString::fromStdString(aName)).toStdString(); }
    void WriteInput(const std::string& aRunId, const std::string& aText) const
    {
        // Binary mode writes the text unchanged, keeping the CRLF line ends of the data files.
        std::ofstream(Path(aRunId + ".txw"), std::ios::binary) << aText;
    }
    int Run(const QStringList& aArgs) const
    {
        QProcess p;
        p.setWorkingDirectory(FDir.path());
        // Starts the model program at the path given by the build macro. The program gets only the
        // arguments and the working directory, so it must find its input by the run id relative to
        // the folder.
        p.start(QStringLiteral(KAVELO_MODEL_PROGRAM), aArgs);
        // Waits at most 120000 ms (two minutes). A crash returns -1, so it can never match an
        // expected exit code.
        EXPECT_TRUE(p.waitForFinished(120000));
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    }
    int Run(const std::string& aRunId) const { return Run(QStringList{QString::fromStdString(aRunId)}); }
    bool Exists(const std::string& aName) const { return QFile::exists(QString::fromStdString(Path(aName))); }
    // Lists regular files only, sorted by name, so tests can compare against a sorted literal
    // list.
    QStringList Files() const { return QDir(FDir.path()).entryList(QDir::Files, QDir::Name); }
    QTemporaryDir FDir;
};

// The sum of absolute values of the given columns in one row, used as the magnitude for a relative
// tolerance.
double Scale(const Table& t, size_t row, const std::vector<std::string>& aCols)
{
    double s = 0;
    for (const std::string& c : aCols) s += std::fabs(t.Columns.at(c)[row]);
    return s;
}

// The flux columns are compared as running totals from the start: row r must equal row 0 plus all
// inputs minus all outputs so far. For example, with REMAINING[0]=0, inputs totalling 10 and
// outputs totalling 4, REMAINING[r] must be 6 within 2e-8*(6+0+10+4)=4e-7. The 1e-300 keeps the
// bound above zero when every term is zero.
void CheckBalances(const Table& w, const Table& s, const Table& d)
{
    // More than one row is needed so that the balance is checked beyond the starting row.
    ASSERT_GT(w.Rows, 1u);
    ASSERT_EQ(w.Rows, s.Rows);
    ASSERT_EQ(w.Rows, d.Rows);
    const auto& W = w.Columns;
    const auto& S = s.Columns;
    for (size_t r = 0; r < w.Rows; ++r) {
        const double inW = W.at("SPRAY_DRIFT")[r] + W.at("ATM_DEPOSIT")[r] + W.at("DRAINAGE")[r] + W.at("RUNOFF")[r] +
                           W.at("FROM_SEDIM")[r] + W.at("UPSTREAM")[r] + W.at("FORMED")[r];
        const double outW = W.at("TO_SEDIM")[r] + W.at("DOWNSTREAM")[r] + W.at("TRANSFORMED")[r] + W.at("VOLATILIZED")[r];
        const double scaleW = Scale(w, r, {"REMAINING"}) + std::fabs(W.at("REMAINING")[0]) + std::fabs(inW) + std::fabs(outW);
        EXPECT_LE(std::fabs(W.at("REMAINING")[r] - (W.at("REMAINING")[0] + inW - outW)), 2e-8 * scaleW + 1e-300)
            << "water row " << r;
        const double inS = S.at("EROSION")[r] + S.at("FROM_WATER")[r] + S.at("FORMED")[r];
        const double outS = S.at("TO_WATER")[r] + S.at("TRANSFORMED")[r] + S.at("DOWNWARD")[r];
        const double scaleS = std::fabs(S.at("CURRENT")[r]) + std::fabs(S.at("CURRENT")[0]) + std::fabs(inS) + std::fabs(outS);
        EXPECT_LE(std::fabs(S.at("CURRENT")[r] - (S.at("CURRENT")[0] + inS - outS)), 2e-8 * scaleS + 1e-300)
            << "sediment row " << r;
        // Mass leaving the water layer for the sediment must appear as the sediment's inflow from
        // the water.
        EXPECT_NEAR(W.at("TO_SEDIM")[r], S.at("FROM_WATER")[r], 1e-8 * W.at("TO_SEDIM")[r] + 1e-300);
        double dist = 0;
        // The five distribution compartments together must equal the water layer's remaining mass
        // plus the sediment's current mass.
        for (const char* c : {"WATER_DISS", "SUSP_SOLIDS", "MACROPHYTES", "SED_POREW", "SED_SORBED"}) dist += d.Columns.at(c)[r];
        const double total = W.at("REMAINING")[r] + S.at("CURRENT")[r];
        EXPECT_LE(std::fabs(dist - total), 1e-8 * total + 1e-300) << "distribution row " << r;
    }
}

// The number that follows aLabel in aLine; NaN when the label is missing.
double NumberAfter(const std::string& aLine, const std::string& aLabel)
{
    const size_t p = aLine.find(aLabel);
    // strtod skips whitespace after the label and yields 0 when no number follows, so only a
    // missing label gives NaN. Only the first occurrence of the label counts.
    return p == std::string::npos ? std::nan("") : std::strtod(aLine.c_str() + p + aLabel.size(), nullptr);
}

// Hourly selects 17-character timestamps and one row per hour. When Entries is set, that file is
// copied next to the input, because the input refers to it by that name.
struct ProgramCase {
    const char* File;
    bool Hourly;
    const char* Entries = nullptr;  // the lateral-entry file the input names
};

class ModelProgramRuns : public ModelProgram, public ::testing::WithParamInterface<ProgramCase> {};

TEST_P(ModelProgramRuns, OutputsReadBackWithBalancesThatClose)
{
    const ProgramCase& c = GetParam();
    WriteInput("7", ReadFile(std::string(KAVELO_MODEL_DATA) + "/" + c.File));
    if (c.Entries) std::ofstream(Path(c.Entries), std::ios::binary) << ReadFile(std::string(KAVELO_MODEL_DATA) + "/" + c.Entries);
    ASSERT_EQ(Run("7"), 0);
    EXPECT_FALSE(Exists("7.err"));
    EXPECT_FALSE(Exists("7.wrn")) << ReadFile(Path("7.wrn"));
    ASSERT_TRUE(Exists("7.sum"));
    ASSERT_TRUE(Exists("7.log"));
    // Suffix _p goes with the parent substance, code PAR, and _m1/_m2 go with MET1/MET2; each
    // title line must end with its substance's code.
    const std::vector<std::string> codes = {"PAR", "MET1", "MET2"};
    for (size_t s = 0; s < codes.size(); ++s) {
        const std::string sfx = s == 0 ? "_p" : "_m" + std::to_string(s);
        const Table conc = ReadCsv(Path("7_ConcentrationsTgt" + sfx + ".csv"), kConcWords);
        const int title = FindLineWithWords(conc.Leading, {"*", "TABLE", "CONCENTRATIONS", "WATER", "SEDIMENT", "SUBSTANCE"});
        ASSERT_GE(title, 0);
        EXPECT_EQ(Words(conc.Leading[title]).back(), codes[s]);
        EXPECT_EQ(conc.Dates.front().size(), c.Hourly ? 17u : 11u);
        EXPECT_EQ(conc.Dates.front().substr(0, 11), "01-Jan-1980");
        // The run covers 1980 to 1982, 366+365+365=1096 days. Daily output has 1097 rows, one more
        // than the days; hourly output has 1096*24+1.
        EXPECT_EQ(conc.Rows, c.Hourly ? 1096u * 24 + 1 : 1097u);
        EXPECT_GT(*std::max_element(conc.Columns.at("CON_DISS").begin(), conc.Columns.at("CON_DISS").end()), 0);
        const Table w = ReadCsv(Path("7_MassBalanceWaterLayer" + sfx + ".csv"), kWaterWords);
        const Table sed = ReadCsv(Path("7_MassBalanceSediment" + sfx + ".csv"), kSedWords);
        const Table dist = ReadCsv(Path("7_Distribution" + sfx + ".csv"), kDistWords);
        CheckBalances(w, sed, dist);
        const Table lat = ReadCsv(Path("7_LateralFluxes" + sfx + ".csv"), kLatWords);
        EXPECT_EQ(lat.Rows, conc.Rows);
        if (s == 0) {
            // Three drift events of 1.93 mg/m2 on the whole water surface.
            EXPECT_GT(w.Columns.at("SPRAY_DRIFT").back(), 0);
            // SPRAY_DRIFT accumulates over time. If two of three equal events fall before the
            // middle row and the third after it, the end-to-middle ratio is 1.5; the 0.51
            // tolerance accepts any ratio from 0.99 to 2.01.
            EXPECT_NEAR(w.Columns.at("SPRAY_DRIFT").back() / w.Columns.at("SPRAY_DRIFT")[conc.Rows / 2], 1.5, 0.51);
        } else {
            // Metabolites receive no drift; they must at least have been formed.
            EXPECT_GT(w.Columns.at("FORMED").back(), 0);
        }
    }
    const Table hyd = ReadCsv(Path("7_Hydrology.csv"), kHydWords);
    EXPECT_GT(hyd.Columns.at("WATER_DEPTH")[0], 0);
    // There are only two metabolites, so a third set of files must not appear.
    EXPECT_FALSE(Exists("7_ConcentrationsTgt_m3.csv"));

    // The summary: balanced report sections, one of them the balances, and the percentile block.
    const auto lines = SplitLines(ReadFile(Path("7.sum")));
    std::vector<std::string> open;
    std::set<std::string> titles;
    // Report sections must open and close in pairs, with no nesting. A start line is only allowed
    // when no section is open, and its end line must repeat the title; 17 and 24 are the lengths
    // of the two prefixes.
    for (const std::string& l : lines) {
        if (l.rfind("* KAVELO REPORT: ", 0) == 0) {
            EXPECT_TRUE(open.empty());
            open.push_back(l.substr(17));
            titles.insert(l.substr(17));
        } else if (l.rfind("* End of KAVELO REPORT: ", 0) == 0) {
            ASSERT_FALSE(open.empty());
            EXPECT_EQ(l.substr(24), open.back());
            open.pop_back();
        }
    }
    EXPECT_TRUE(open.empty());
    EXPECT_TRUE(titles.count("Water and mass balances"));
    EXPECT_GE(titles.size(), 3u);
    // The first and third lines after the percentile marker must have a year as their fifth word,
    // and that year must lie within the simulated period.
    auto marker = std::find_if(lines.begin(), lines.end(),
                               [](const std::string& l) { return l.rfind("* Percentile year parent", 0) == 0; });
    ASSERT_TRUE(marker != lines.end());
    ASSERT_TRUE(marker + 3 < lines.end());
    for (const auto& l : {*(marker + 1), *(marker + 3)}) {
        const auto w = Words(l);
        ASSERT_GE(w.size(), 5u) << l;
        const int year = std::stoi(w[4]);
        EXPECT_GE(year, 1980);
        EXPECT_LE(year, 1982);
    }

    // The water balance says what the hydrology did: constant without entries; with them the water
    // of the entry file's rows of the run on the field and on the upstream catchment, and the peak.
    const auto balance =
        std::find_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("Water balance:", 0) == 0; });
    ASSERT_TRUE(balance != lines.end());
    // Without an entry file, the water balance reports a constant flow and nothing else needs
    // checking.
    if (!c.Entries) {
        EXPECT_NE(balance->find(" m3/d, constant"), std::string::npos) << *balance;
        return;
    }
    EXPECT_EQ(balance->find("constant"), std::string::npos) << *balance;
    Diagnostics diag;
    // The input is parsed with the same parser the program uses, so the geometry and base flow
    // match what the run used.
    const ModelInput in = ParseInput(ReadFile(std::string(KAVELO_MODEL_DATA) + "/" + c.File), "7", diag);
    ASSERT_TRUE(diag.Errors.empty());
    double water = 0, peak = 0;  // mm over the run, mm/h in its wettest hour
    for (const std::string& l : SplitLines(ReadFile(std::string(KAVELO_MODEL_DATA) + "/" + c.Entries))) {
        const auto w = Words(l);
        // Only timestamp rows are summed: a 17-character first word with '-' at position 2, and
        // the year in characters 7 to 10. Rows outside the run's years are skipped.
        if (w.size() < 2 || w[0].size() != 17 || w[0].substr(2, 1) != "-") continue;
        const int year = std::stoi(w[0].substr(7, 4));
        if (year < 1980 || year > 1982) continue;
        water += std::stod(w[1]);
        peak = std::max(peak, std::stod(w[1]));
    }
    ASSERT_GT(water, 0);
    // The water per row is in mm, and 1e-3 turns it into metres, so mm over an area gives m3. For
    // example, 500 mm in total over 10000 m2 gives 5000 m3.
    const double field = in.WidFldDra * in.Len, base = NumberAfter(*balance, "base inflow and outflow ");
    EXPECT_NEAR(NumberAfter(*balance, "lateral water "), 1e-3 * water * field, 1e-5 * 1e-3 * water * field) << *balance;
    EXPECT_NEAR(NumberAfter(*balance, "upstream water "), 1e-3 * water * in.AreaUps, 1e-5 * 1e-3 * water * in.AreaUps)
        << *balance;
    EXPECT_NEAR(base, in.QBasWatCrs, 1e-5 * in.QBasWatCrs) << *balance;
    // in the wettest hour the flow through the watercourse carries that hour's water as well
    const double highest = base + 24e-3 * peak * (field + in.AreaUps);
    EXPECT_NEAR(NumberAfter(*balance, "highest discharge "), highest, 1e-4 * highest) << *balance;
    EXPECT_GT(NumberAfter(*balance, "highest depth "), 0) << *balance;
}

INSTANTIATE_TEST_SUITE_P(Model, ModelProgramRuns,
                         ::testing::Values(ProgramCase{"ditch.txw", false}, ProgramCase{"pond.txw", false},
                                           ProgramCase{"stream.txw", true}, ProgramCase{"drainage.txw", false, "drainage.m2t"}),
                         [](const auto& info) { const std::string f = info.param.File; return f.substr(0, f.find('.')); });

// The first, valid run leaves outputs behind. The second run must delete them while writing its
// error, leaving only the error file and the input.
TEST_F(ModelProgram, InputErrorLeavesOnlyTheErrorFile)
{
    std::string text = ReadFile(std::string(KAVELO_MODEL_DATA) + "/ditch.txw");
    WriteInput("7", text);
    ASSERT_EQ(Run("7"), 0);
    ASSERT_TRUE(Exists("7_Hydrology.csv"));
    const size_t p = text.find("31-Dec-1982 TimEnd");
    // Only the 11-character date is replaced, so the keyword stays. 1981 is not a leap year, so 29
    // February is invalid.
    text.replace(p, 11, "29-Feb-1981");
    WriteInput("7", text);
    EXPECT_EQ(Run("7"), 1);
    EXPECT_EQ(Files(), QStringList({"7.err", "7.txw"}));
    const std::string err = ReadFile(Path("7.err"));
    // The expected line number is one more than the count of '\n' before the bad date.
    const int line = 1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(p), '\n'));
    EXPECT_NE(err.find("\"7.txw\" line " + std::to_string(line) + ", keyword \"TimEnd\""), std::string::npos) << err;
    EXPECT_NE(err.find("29-Feb-1981"), std::string::npos);
}

TEST_F(ModelProgram, ASecondProcessOfARunThatIsBeingCalculatedTouchesNothing)
{
    WriteInput("7", ReadFile(std::string(KAVELO_MODEL_DATA) + "/pond.txw"));
    std::ofstream(Path("7.sum"), std::ios::binary) << "the summary of the process that still runs";
    // This process holds the lock on 7.lck, standing in for a run still being calculated. The
    // second process must exit as busy without touching the summary or adding files.
    TWorkLock running;
    ASSERT_TRUE(running.TryAcquire(QString::fromStdString(Path("7.lck"))));
    EXPECT_EQ(Run("7"), ExitBusy);
    EXPECT_EQ(ReadFile(Path("7.sum")), "the summary of the process that still runs");
    EXPECT_EQ(Files(), QStringList({"7.lck", "7.sum", "7.txw"}));
    running.Release();
    // After the lock is released, the same run succeeds and removes its lock file.
    EXPECT_EQ(Run("7"), ExitOk);
    EXPECT_FALSE(Exists("7.lck"));  // a finished run leaves no lock file behind
}

TEST_F(ModelProgram, AMissingEntryFileIsAnInputErrorNamingIt)
{
    const std::string text = ReadFile(std::string(KAVELO_MODEL_DATA) + "/drainage.txw");
    // The entry file that drainage.txw names is not copied, so its absence must be reported at the
    // line where the name appears.
    WriteInput("7", text);
    EXPECT_EQ(Run("7"), 1);
    EXPECT_EQ(Files(), QStringList({"7.err", "7.txw"}));
    const std::string err = ReadFile(Path("7.err"));
    const int line = 1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(text.find("drainage.m2t")), '\n'));
    EXPECT_NE(err.find("\"7.txw\" line " + std::to_string(line) + ", keyword \"table Soil Substances\": lateral-entry file \"drainage.m2t\" does not exist"),
              std::string::npos)
        << err;
}

TEST_F(ModelProgram, MissingInputFileIsAnInputError)
{
    // No 8.txw exists, but the error file is still written under the run id.
    EXPECT_EQ(Run("8"), 1);
    EXPECT_NE(ReadFile(Path("8.err")).find("cannot be read"), std::string::npos);
}

TEST_F(ModelProgram, RunIdCannotLeaveTheFolder)
{
    // Ids containing a path separator, "..", or nothing at all are rejected with exit code 2, as
    // are a missing argument and a second one. None of these may create any file.
    for (const QString& id : {QStringLiteral("../x"), QStringLiteral("a/b"), QStringLiteral(".."), QStringLiteral("")})
        EXPECT_EQ(Run(QStringList{id}), 2) << id.toStdString();
    EXPECT_EQ(Run(QStringList{}), 2);
    EXPECT_EQ(Run(QStringList{"1", "2"}), 2);
    EXPECT_TRUE(Files().isEmpty());
}

TEST_F(ModelProgram, WarningsFileAndSwitchedOffOutputs)
{
    std::string text = ReadFile(std::string(KAVELO_MODEL_DATA) + "/pond.txw");
    const std::string clean = text;
    // Each replacement has the same length as the original text, keeping the column layout. The
    // added line before the loadings table uses an unknown keyword, which only warns.
    text.replace(text.find("Yes         Distribution"), 24, "No          Distribution");
    text.replace(text.find("Yes         LateralFluxes"), 25, "No          LateralFluxes");
    text.insert(text.find("table Loadings"), "2.          WindSpeed (m.s-1)\r\n");
    WriteInput("9", text);
    ASSERT_EQ(Run("9"), 0);
    const std::string wrn = ReadFile(Path("9.wrn"));
    EXPECT_NE(wrn.find("keyword \"WindSpeed\": unknown keyword"), std::string::npos) << wrn;
    EXPECT_TRUE(Exists("9_ConcentrationsTgt_p.csv"));
    EXPECT_FALSE(Exists("9_Distribution_p.csv"));
    // Switched-off outputs are missing for the metabolites as well as for the parent.
    EXPECT_FALSE(Exists("9_LateralFluxes_m1.csv"));
    // Rerunning the clean input must remove the old warnings file and restore the outputs that had
    // been switched off.
    WriteInput("9", clean);
    ASSERT_EQ(Run("9"), 0);
    EXPECT_FALSE(Exists("9.wrn"));
    EXPECT_TRUE(Exists("9_Distribution_p.csv"));
}

}  // namespace
