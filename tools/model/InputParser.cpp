/*
 * Turns the text of a model input file into a ModelInput in two passes. Reader splits the text
 * into lines and collects three things: one-off keyword entries, written as value, keyword and an
 * optional unit; substance keyword entries keyed by compound code; and named tables of rows.
 * Builder then turns those raw strings into typed, range-checked ModelInput fields and reports
 * each problem to Diagnostics. ParseInput runs Builder only when Reader left no error. Builder's
 * sections run in a fixed order because later ones read fields that earlier ones set.
 */
#include "InputParser.h"

#include "DateTimeUtils.h"
#include "Physics.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <optional>
#include <set>

namespace kavelo_model {

namespace {

// Month abbreviations in calendar order; MonthNumber turns the index into 1..12.
const std::array<const char*, 12> kMonths = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                             "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};

// Returns an ASCII lower-case copy; the Reader maps use it as their key so that lookups ignore
// case.
std::string Lower(std::string_view s)
{
    std::string r(s);
    for (char& c : r) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return r;
}

// Case-insensitive equality; strings of different length are never equal.
bool IEq(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// Case-insensitive prefix test; a prefix longer than the string never matches.
bool IStarts(std::string_view s, std::string_view prefix)
{
    return s.size() >= prefix.size() && IEq(s.substr(0, prefix.size()), prefix);
}

// Line breaks are not blanks here because Read splits the text into lines before any of these
// helpers see it.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\f' || c == '\v'; }

std::string_view Trim(std::string_view s)
{
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

// Pos is the byte offset of the word in the line it came from; KeywordLine uses it to cut the
// value text just before the keyword.
struct Tok {
    std::string_view Text;
    size_t Pos = 0;
};

// Splits on runs of blanks; an empty or all-blank string gives an empty vector, so callers must
// check that the line is non-empty first.
std::vector<Tok> Tokens(std::string_view s)
{
    std::vector<Tok> r;
    size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && IsBlank(s[i])) ++i;
        if (i >= s.size()) break;
        size_t j = i;
        while (j < s.size() && !IsBlank(s[j])) ++j;
        r.push_back({s.substr(i, j - i), i});
        i = j;
    }
    return r;
}

// Formats with %g, that is six significant digits with an exponent for large or small values, e.g.
// 0.001 gives "0.001" and 1e6 gives "1e+06".
std::string Num(double v)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

// Numbers far from 1 (denormals, 1e308) overflow or vanish inside the
// calculation; no quantity of the input needs them.
constexpr double kSmallestMagnitude = 1e-30, kLargestMagnitude = 1e30;
// Zero is accepted as is; e.g. 1e-31 and 2e30 are rejected, while -1e30 and 1e-30 pass because the
// bounds are inclusive.
bool ComputableMagnitude(double v)
{
    const double a = std::fabs(v);
    return a == 0 || (a >= kSmallestMagnitude && a <= kLargestMagnitude);
}
std::string MagnitudeText(const std::string& aValue)
{
    return "value " + aValue + " is beyond the magnitudes the model computes with (0, or 1e-30 to 1e30 in size)";
}

// Returns 1..12, or 0 for a name that is not an exact three-letter abbreviation (case ignored), so
// "Sept" gives 0.
int MonthNumber(std::string_view aName)
{
    for (size_t m = 0; m < kMonths.size(); ++m)
        if (IEq(aName, kMonths[m])) return static_cast<int>(m) + 1;
    return 0;
}

// The whole string must be consumed, so "12a" and "1.0" fail; std::from_chars also rejects a
// leading '+' and reports out-of-range values, so "+5" and "99999999999" both fail.
bool ParseInt(std::string_view s, int& v)
{
    if (s.empty()) return false;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    return ec == std::errc() && p == s.data() + s.size();
}

// Accepts "d-Mon" or "dd-Mon" with the month name matched whole, so "5-Mar" passes and "5-March"
// fails. February allows day 29 because no year is known.
bool ParseDayMonth(std::string_view s, int& aDay, int& aMonth)
{
    const size_t dash = s.find('-');
    if (dash == std::string_view::npos || dash == 0 || dash > 2) return false;
    if (!ParseInt(s.substr(0, dash), aDay)) return false;
    aMonth = MonthNumber(s.substr(dash + 1));
    if (aMonth == 0) return false;
    static const int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return aDay >= 1 && aDay <= kDays[aMonth - 1];
}

// ---------------------------------------------------------------------------------------------
// Keywords

enum class Kind { Number, Integer, Text, Date, Option, DayMonth };

// Describes one keyword. Unit is compared case-insensitively with the unit written after the
// keyword, and Options lists the accepted words, whose positions Builder uses as indices.
struct Def {
    const char* Name;
    const char* Unit;  // as written after the keyword, "" for none
    Kind K;
    const char* Options = "";  // "A|B|C" for Kind::Option
};

// Keywords that may appear once each, matched as whole words with case ignored. The order inside
// each Options string is part of the meaning: Builder tests the returned index (e.g. OptHyd 0 is
// Only and 2 is OffLine, and every Yes|No has Yes at 0), so reordering options changes behaviour.
const Def kScalars[] = {
    {"Location", "", Kind::Text},
    {"WaterbodyID", "", Kind::Text},
    {"CropName", "", Kind::Text},
    {"SedimentTypeID", "", Kind::Text},
    {"SubstanceName", "", Kind::Text},
    {"ApplicationScheme", "", Kind::Text},
    {"CallingProgram", "", Kind::Text},
    {"CallingProgramVersion", "", Kind::Text},
    {"DirData", "", Kind::Text},
    {"HydFile", "", Kind::Text},
    {"TemFile", "", Kind::Text},
    {"MeteoStation", "", Kind::Text},
    {"RealFormat", "", Kind::Text},
    {"TimStart", "", Kind::Date},
    {"TimEnd", "", Kind::Date},
    {"OptInp", "", Kind::Option, "Hourly|Daily"},
    {"OptHyd", "", Kind::Option, "Only|OnLine|OffLine|Automatic"},
    {"TimStpHyd", "(s)", Kind::Number},
    {"OptTem", "", Kind::Option, "Only|OnLine|OffLine|Automatic|ExtModel"},
    {"OptTimStp", "", Kind::Option, "Input|Calc"},
    {"OptCalcStabilityWater", "", Kind::Option, "Yes|No"},
    {"OptCalcStabilitySediment", "", Kind::Option, "Yes|No"},
    {"TimStpWat", "(s)", Kind::Number},
    {"TimStpSed", "(s)", Kind::Number},
    {"MaxTimStpWat", "(s)", Kind::Number},
    {"MaxTimStpSed", "(s)", Kind::Number},
    {"ConSus", "(g.m-3)", Kind::Number},
    {"CntOmSusSol", "(g.g-1)", Kind::Number},
    {"AmaMphWatLay", "(g.m-2)", Kind::Number},
    {"OptFloWat", "", Kind::Option, "Constant|Transient|SimpleDitch|InfiltrationPond"},
    {"OptWaterSystemType", "", Kind::Option, "Pond|WaterCourse"},
    {"OptDis", "", Kind::Option, "Input|Fischer"},
    {"CofDisPhsInp", "(m2.d-1)", Kind::Number},
    {"DepWat", "(m)", Kind::Number},
    {"VelWatFlwBas", "(m.d-1)", Kind::Number},
    {"AreaSurPndInp", "(ha)", Kind::Number},
    {"QBasPndInp", "(m3.d-1)", Kind::Number},
    {"HgtCrePnd", "(m)", Kind::Number},
    {"WidCrePnd", "(m)", Kind::Number},
    {"AreaErsSurPndInp", "(ha)", Kind::Number},
    {"AreaUpsWatCrsInp", "(ha)", Kind::Number},
    {"QBasWatCrsInp", "(m3.d-1)", Kind::Number},
    {"SloBotRepCha", "(-)", Kind::Number},
    {"HgtCreRepCha", "(m)", Kind::Number},
    {"WidCreRepCha", "(m)", Kind::Number},
    {"LenRepCha", "(m)", Kind::Number},
    {"WidBotRepCha", "(m)", Kind::Number},
    {"CofRghRef", "(s-1)", Kind::Number},
    {"CofVelHea", "(m.s-1)", Kind::Number},
    {"OptSedProperties", "", Kind::Option, "Input|Calc"},
    {"FlwWatSpg", "(m3.m-2.d-1)", Kind::Number},
    {"OptMetInp", "", Kind::Option, "MonthlyAir|DailyAir"},
    {"OptLoa", "", Kind::Option, "DriftOnly|MACRO|PRZM"},
    {"OptLoaStr", "", Kind::Option, "Yes|No"},
    {"WidFldDra", "(m)", Kind::Number},
    {"WidFldRnf", "(m)", Kind::Number},
    {"WidFldErs", "(m)", Kind::Number},
    {"RatInfDir", "(-)", Kind::Number},
    {"ThiLayErs", "(m)", Kind::Number},
    {"FraRedRnf", "(-)", Kind::Number},
    {"FraRedErs", "(-)", Kind::Number},
    {"OptUpsInp", "", Kind::Option, "Yes|No"},
    {"RatAreaUpsApp", "(-)", Kind::Number},
    {"ConSysWatIni", "(g.m-3)", Kind::Number},
    {"ConAir", "(g.m-3)", Kind::Number},
    {"ConWatSpg", "(g.m-3)", Kind::Number},
    {"OptDelOutFiles", "", Kind::Option, "Yes|No"},
    {"DateFormat", "", Kind::Option, "DaysFromSta|DaysFrom1900|Years"},
    {"OptDelTimPrn", "", Kind::Option, "Hour|Day|Week|Decade|Month|Year|Automatic|Other"},
    {"DelTimPrn", "(d)", Kind::Integer},
    {"ThiLayTgt1", "(m)", Kind::Number},
    {"OptOutputThiLayTgt2", "", Kind::Option, "Yes|No"},
    {"ThiLayTgt2", "(m)", Kind::Number},
    {"OptSedLayTargetPercentile", "", Kind::Option, "Tgt1|Tgt2"},
    {"OptOutputDistances", "", Kind::Option, "None|All|Table"},
    {"OptReport", "", Kind::Option, "FOCUS"},
    {"ExposureReport", "", Kind::Option, "Yes|No"},
    {"InitYears", "(-)", Kind::Integer},
    {"TargetPercentile", "(%)", Kind::Number},
    {"StaTimPrdTgt", "", Kind::DayMonth},
    {"EndTimPrdTgt", "", Kind::DayMonth},
    {"ConcentrationsTgt", "", Kind::Option, "Yes|No"},
    {"MassBalWaterLayer", "", Kind::Option, "Yes|No"},
    {"MassBalSediment", "", Kind::Option, "Yes|No"},
    {"Distribution", "", Kind::Option, "Yes|No"},
    {"Hydrology", "", Kind::Option, "Yes|No"},
    {"LateralFluxes", "", Kind::Option, "Yes|No"},
    {"PrintCumulatives", "", Kind::Option, "Yes|No"},
};

// Substance keywords: the prefix followed by a code of the compounds table.
const Def kPerCompound[] = {
    {"MolMas_", "(g.mol-1)", Kind::Number},       {"PreVapRef_", "(Pa)", Kind::Number},
    {"TemRefVap_", "(C)", Kind::Number},          {"MolEntVap_", "(kJ.mol-1)", Kind::Number},
    {"SlbWatRef_", "(mg.L-1)", Kind::Number},     {"TemRefSlb_", "(C)", Kind::Number},
    {"MolEntSlb_", "(kJ.mol-1)", Kind::Number},   {"CofDifWatRef_", "(m2.d-1)", Kind::Number},
    {"KomSed_", "(L.kg-1)", Kind::Number},        {"ConLiqRefSed_", "(mg.L-1)", Kind::Number},
    {"ExpFreSed_", "(-)", Kind::Number},          {"KomSusSol_", "(L.kg-1)", Kind::Number},
    {"ConLiqRefSusSol_", "(mg.L-1)", Kind::Number}, {"ExpFreSusSol_", "(-)", Kind::Number},
    {"CofSorMph_", "(L.kg-1)", Kind::Number},     {"DT50WatRef_", "(d)", Kind::Number},
    {"TemRefTraWat_", "(C)", Kind::Number},       {"MolEntTraWat_", "(kJ.mol-1)", Kind::Number},
    {"DT50SedRef_", "(d)", Kind::Number},         {"TemRefTraSed_", "(C)", Kind::Number},
    {"MolEntTraSed_", "(kJ.mol-1)", Kind::Number}, {"DT50SoilRef_", "(d)", Kind::Number},
    {"TemRefTraSoil_", "(C)", Kind::Number},      {"FraMetForUps_", "(-)", Kind::Number},
};

// The ranges the input file documents in its comments; a value outside is used, with a warning.
struct Documented {
    // Compared exactly with Def::Name, so a substance entry carries the prefix (e.g. "MolMas_"),
    // not the full keyword.
    const char* Name;
    // Both bounds are inclusive; a value outside them is still accepted by CheckedNumber, only
    // with a warning.
    double Lo, Hi;
};
// Checked only in CheckedNumber, so table columns never get these warnings; a keyword missing here
// gets no documented-range check.
const Documented kDocumented[] = {
    {"TimStpHyd", 0.001, 3600}, {"TimStpWat", 0.001, 3600}, {"TimStpSed", 0.001, 3600},
    {"MaxTimStpWat", 0.001, 3600}, {"MaxTimStpSed", 0.001, 3600}, {"ConSus", 0, 1e5},
    {"AmaMphWatLay", 0, 1000}, {"CofDisPhsInp", 0, 1e6}, {"DepWat", 0.001, 10},
    {"VelWatFlwBas", -1e5, 1e5}, {"AreaSurPndInp", 0, 100}, {"QBasPndInp", 0, 50},
    {"HgtCrePnd", 0.1, 5}, {"WidCrePnd", 0.01, 10}, {"AreaErsSurPndInp", 0, 100},
    {"AreaUpsWatCrsInp", 0, 1e4}, {"QBasWatCrsInp", 0, 1e4}, {"SloBotRepCha", 0, 0.01},
    {"HgtCreRepCha", 0.01, 5}, {"WidCreRepCha", 0.01, 10}, {"LenRepCha", 10, 2000},
    {"WidBotRepCha", 0.1, 10}, {"CofRghRef", 1, 100}, {"CofVelHea", 1.1, 1.5},
    {"FlwWatSpg", -0.01, 0.01}, {"WidFldRnf", 0, 1000}, {"WidFldErs", 0, 1000},
    {"ThiLayErs", 1e-5, 1}, {"ThiLayTgt1", 1e-5, 1}, {"ThiLayTgt2", 1e-5, 1},
    {"MolMas_", 10, 10000}, {"PreVapRef_", 0, 2e5}, {"TemRefVap_", 0, 40}, {"MolEntVap_", -200, 200},
    {"SlbWatRef_", 0.001, 1e6}, {"TemRefSlb_", 0, 40}, {"MolEntSlb_", -200, 200},
    {"CofDifWatRef_", 0, 2e-3}, {"KomSed_", 0, 1e7}, {"ConLiqRefSed_", 0.001, 100},
    {"KomSusSol_", 0, 1e7}, {"ConLiqRefSusSol_", 0.001, 100}, {"CofSorMph_", 0, 1e7},
    {"DT50WatRef_", 0.1, 1e5}, {"TemRefTraWat_", 5, 30}, {"MolEntTraWat_", 0, 200},
    {"DT50SedRef_", 0.1, 1e5}, {"TemRefTraSed_", 5, 30}, {"MolEntTraSed_", 0, 200},
    {"DT50SoilRef_", 0.1, 1e5}, {"TemRefTraSoil_", 5, 30},
};

// D points into kScalars or kPerCompound, which are static, so the pointer stays valid; Code keeps
// the text after the prefix as the user wrote it.
struct Recognised {
    const Def* D = nullptr;
    std::string Code;  // for substance keywords
    bool PerCompound = false;
};

// Scalars are tried first and must match whole; a substance prefix must be followed by at least
// one character, so "MolMas_" alone is not recognised while "MolMas_A" gives code "A".
std::optional<Recognised> Recognise(std::string_view aWord)
{
    for (const Def& d : kScalars)
        if (IEq(aWord, d.Name)) return Recognised{&d, {}, false};
    for (const Def& d : kPerCompound) {
        const std::string_view prefix = d.Name;
        if (aWord.size() > prefix.size() && IStarts(aWord, prefix))
            return Recognised{&d, std::string(aWord.substr(prefix.size())), true};
    }
    return std::nullopt;
}

// ---------------------------------------------------------------------------------------------
// Raw file contents

struct Entry {
    // File line of the keyword; Builder's messages point at it, and 0 is used elsewhere for "no
    // line".
    int Line = 0;
    std::string Keyword;  // as written
    // The trimmed text before the keyword; a text value may contain blanks.
    std::string Value;
    std::string Unit;
};

struct Row {
    int Line = 0;
    // The trimmed line with any trailing '!' comment removed; Words holds its blank-separated
    // tokens and is never empty.
    std::string Text;
    std::vector<std::string> Words;
};

struct TableDef {
    const char* Name;
    const char* Unit;
};

// A name may contain a blank ("Soil Substances"); Read joins the header words with single blanks
// before matching. An empty Unit means the header's unit is not checked.
const TableDef kTables[] = {
    {"WaterBody", ""},         {"SedimentProfile", ""},  {"SedimentProperties", ""},
    {"compounds", ""},         {"FraPrtDauWat", "(mol.mol-1)"}, {"FraPrtDauSed", "(mol.mol-1)"},
    {"Loadings", ""},          {"Soil Substances", ""},  {"CntSysSedIni", "(mg.kg-1)"},
    {"HorVertProfiles", ""},
};

struct Table {
    int Line = 0;
    std::string Name;
    std::vector<Row> Rows;
};

// First pass: it checks only structure (tables closed, keywords known, no duplicates) and stores
// strings for Builder.
class Reader {
public:
    explicit Reader(Diagnostics& aDiag) : FDiag(aDiag) {}

    // Keyed by the lower-cased canonical Def name, not by the spelling used; Entry::Keyword keeps
    // the spelling as written for messages.
    std::map<std::string, Entry> Scalars;                       // lower-case keyword
    // Outer key is the lower-cased prefix; the inner key is the code as spelled in the compounds
    // table, whatever case the keyword used.
    std::map<std::string, std::map<std::string, Entry>> PerCompound;  // lower prefix -> upper code
    std::map<std::string, Table> Tables;                        // lower-case name
    // Filled when the compounds table closes, from the first word of each row in order; duplicates
    // are kept here and reported by Builder::Substances.
    std::vector<std::string> Codes;                             // compounds, in order

    // Reads line by line, keeping at most one open table. Inside a table each line is a row until
    // end_table. Outside a table a line is a table header, a stray end_table or a keyword line.
    // Line numbers count every physical line, including blank and comment lines.
    void Read(std::string_view aText)
    {
        size_t pos = 0;
        int lineNo = 0;
        // Points into the Tables map; std::map keeps element addresses stable when other tables
        // are inserted later.
        const Table* open = nullptr;
        std::string openKey;
        bool skipping = false;  // inside an unknown table
        int skipLine = 0;
        std::string skipName;
        while (pos < aText.size()) {
            size_t end = aText.find_first_of("\r\n", pos);
            if (end == std::string_view::npos) end = aText.size();
            std::string_view raw = aText.substr(pos, end - pos);
            // "\r\n" counts as one line end and a lone '\r' or '\n' as another, so files with any
            // of these line endings number their lines the same way.
            if (end == aText.size()) pos = end;
            else if (aText[end] == '\r' && end + 1 < aText.size() && aText[end + 1] == '\n') pos = end + 2;
            else pos = end + 1;
            ++lineNo;
            std::string_view line = Trim(raw);
            // A line whose first non-blank character is '*' is a full comment line.
            if (line.empty() || line.front() == '*') continue;
            const size_t bang = line.find('!');
            // A '!' anywhere starts a trailing comment, even inside a text value, so values cannot
            // contain '!'.
            if (bang != std::string_view::npos) line = Trim(line.substr(0, bang));
            if (line.empty()) continue;
            // The line is non-empty after trimming, so toks has at least one element and toks[0]
            // is safe.
            const std::vector<Tok> toks = Tokens(line);
            const bool isTable = IEq(toks[0].Text, "table");
            const bool isEnd = IEq(toks[0].Text, "end_table");
            if (open || skipping) {
                const std::string name = open ? open->Name : skipName;
                const int at = open ? open->Line : skipLine;
                if (isEnd) {
                    // The code list is built only when the compounds table closes, so substance
                    // keywords are recognised only if they come after this table in the file.
                    if (open && openKey == "compounds")
                        for (const Row& r : open->Rows) Codes.push_back(r.Words[0]);
                    open = nullptr;
                    skipping = false;
                    continue;
                }
                // A new table header, or a later word that is a one-off keyword, means the open
                // table was never closed. Reading stops at once, and the error keeps ParseInput
                // from building anything. Substance keywords do not trigger this, so rows whose
                // words only look like one are kept as rows.
                if (isTable || LooksLikeKeywordLine(toks)) {
                    FDiag.Error(at, "table " + name, "table " + name + " has no end_table before line " +
                                                         std::to_string(lineNo));
                    return;
                }
                // Rows of an unknown table are dropped until its end_table.
                if (skipping) continue;
                Row row{lineNo, std::string(line), {}};
                for (const Tok& t : toks) row.Words.emplace_back(t.Text);
                Tables[openKey].Rows.push_back(std::move(row));
                continue;
            }
            // A stray end_table is reported, but reading goes on.
            if (isEnd) {
                FDiag.Error(lineNo, "end_table", "end_table without a table");
                continue;
            }
            // Header words starting with '(' give the unit (the last one wins), "horizon" and
            // "interpolate" are skipped, and the rest form the name. E.g. "table CntSysSedIni
            // (mg.kg-1)" gives the name CntSysSedIni with unit (mg.kg-1). A bare "table" gives an
            // empty name, which matches no TableDef.
            if (isTable) {
                std::string name, unit;
                for (size_t i = 1; i < toks.size(); ++i) {
                    const std::string_view w = toks[i].Text;
                    if (w.front() == '(') { unit = std::string(w); continue; }
                    if (IEq(w, "horizon") || IEq(w, "interpolate")) continue;
                    if (!name.empty()) name += ' ';
                    name += w;
                }
                const TableDef* def = nullptr;
                for (const TableDef& t : kTables)
                    if (IEq(name, t.Name)) def = &t;
                // An unknown table is only warned about; its rows are skipped up to its end_table.
                if (!def) {
                    FDiag.Warning(lineNo, "table " + name, "unknown table, ignored");
                    skipping = true;
                    skipLine = lineNo;
                    skipName = name;
                    continue;
                }
                openKey = Lower(def->Name);
                // The duplicate is reported, and then the assignment below replaces the earlier
                // table, so its rows are dropped.
                if (Tables.count(openKey)) {
                    FDiag.Error(lineNo, std::string("table ") + def->Name,
                                "duplicate table (first at line " + std::to_string(Tables[openKey].Line) + ")");
                }
                // The unit is checked only when the table defines one and the header gives one.
                if (*def->Unit && !unit.empty() && !IEq(unit, def->Unit))
                    FDiag.Warning(lineNo, std::string("table ") + def->Name,
                                  "unit " + unit + " differs from the expected " + def->Unit);
                Table& t = Tables[openKey];
                t = Table{lineNo, def->Name, {}};
                open = &t;
                continue;
            }
            KeywordLine(line, toks, lineNo);
        }
        if (open || skipping) {
            const std::string name = open ? open->Name : skipName;
            FDiag.Error(open ? open->Line : skipLine, "table " + name,
                        "table " + name + " has no end_table before the end of the file");
        }
    }

private:
    // The first word is skipped because it is the value in a keyword line; only one-off keywords
    // count.
    bool LooksLikeKeywordLine(const std::vector<Tok>& aToks) const
    {
        for (size_t i = 1; i < aToks.size(); ++i) {
            auto r = Recognise(aToks[i].Text);
            if (r && !r->PerCompound) return true;
        }
        return false;
    }

    // Expects "value keyword [unit]". It finds the keyword, cuts the value before it, picks up a
    // unit right after it and stores the entry, rejecting duplicates and unknown substance codes.
    void KeywordLine(std::string_view aLine, const std::vector<Tok>& aToks, int aLineNo)
    {
        // A keyword as the first word means the value is missing, e.g. "TimStart 01-Jan-1980" with
        // the order reversed.
        if (auto first = Recognise(aToks[0].Text)) {
            FDiag.Error(aLineNo, std::string(aToks[0].Text), "no value before the keyword");
            return;
        }
        // The keyword follows the value; a text value may hold blanks, so prefer the last
        // keyword that is followed by nothing but its unit.
        int chosen = -1, firstFound = -1;
        // E.g. "My Location Name Location": the "Location" at index 1 has two words after it and
        // is not chosen; the one at index 3 has none, so the value becomes "My Location Name".
        for (size_t i = 1; i < aToks.size(); ++i) {
            if (!Recognise(aToks[i].Text)) continue;
            if (firstFound < 0) firstFound = static_cast<int>(i);
            const size_t after = aToks.size() - i - 1;
            // A keyword counts as final when only a unit, a word starting with '(', follows it.
            if (after == 0 || (after == 1 && aToks[i + 1].Text.front() == '('))
                chosen = static_cast<int>(i);
        }
        // With no clean final keyword, the first one recognised is used, and the words after it
        // are ignored apart from a unit.
        if (chosen < 0) chosen = firstFound;
        std::string_view value, keyword;
        size_t keywordEnd = 0;
        if (chosen > 0) {
            value = Trim(aLine.substr(0, aToks[chosen].Pos));
            keyword = aToks[chosen].Text;
            keywordEnd = chosen + 1;
        } else {
            // A value that fills its whole field is written without a blank before the keyword.
            for (size_t i = 0; i < aToks.size() && keyword.empty(); ++i) {
                const std::string_view w = aToks[i].Text;
                for (size_t k = 1; k < w.size(); ++k) {
                    if (Recognise(w.substr(k))) {
                        value = Trim(aLine.substr(0, aToks[i].Pos + k));
                        keyword = w.substr(k);
                        keywordEnd = i + 1;
                        break;
                    }
                }
            }
        }
        // The second word is named because that is where the keyword would normally stand.
        if (keyword.empty()) {
            const std::string_view name = aToks.size() >= 2 ? aToks[1].Text : aToks[0].Text;
            FDiag.Warning(aLineNo, std::string(name), "unknown keyword, line ignored");
            return;
        }
        // keyword is non-empty only when Recognise succeeded on it, so dereferencing cannot fail.
        const Recognised rec = *Recognise(keyword);
        Entry e{aLineNo, std::string(keyword), std::string(value), {}};
        // Only the word right after the keyword can be the unit.
        if (keywordEnd < aToks.size() && aToks[keywordEnd].Text.front() == '(')
            e.Unit = std::string(aToks[keywordEnd].Text);
        // A unit mismatch is only warned about; the value is used unconverted.
        if (!e.Unit.empty() && *rec.D->Unit && !IEq(e.Unit, rec.D->Unit))
            FDiag.Warning(aLineNo, e.Keyword, "unit " + e.Unit + " differs from the expected " + rec.D->Unit);
        if (rec.PerCompound) {
            std::string code;
            // The code is matched with case ignored and stored in the compounds table's spelling,
            // so Builder::FindC can look it up with codes from Codes.
            for (const std::string& c : Codes)
                if (IEq(c, rec.Code)) code = c;
            if (code.empty()) {
                FDiag.Error(aLineNo, e.Keyword, "substance code " + rec.Code + " is not in the compounds table");
                return;
            }
            auto& byCode = PerCompound[Lower(rec.D->Name)];
            // The first occurrence is kept and later ones are reported; the same holds for one-off
            // keywords below.
            if (byCode.count(code)) {
                FDiag.Error(aLineNo, e.Keyword,
                            "duplicate keyword (first at line " + std::to_string(byCode[code].Line) + ")");
                return;
            }
            byCode[code] = std::move(e);
            return;
        }
        const std::string key = Lower(rec.D->Name);
        if (Scalars.count(key)) {
            FDiag.Error(aLineNo, e.Keyword,
                        "duplicate keyword (first at line " + std::to_string(Scalars[key].Line) + ")");
            return;
        }
        Scalars[key] = std::move(e);
    }

    // Held by reference, so the Diagnostics object must outlive the Reader.
    Diagnostics& FDiag;
};

}  // namespace

// -------------------------------------------------------------------------------------------------

bool ParseNumber(std::string_view s, double& aValue)
{
    // A leading '+' is stripped because std::from_chars rejects it. The whole text must be
    // consumed, out-of-range text fails, and "inf" or "nan", which from_chars accepts, are
    // rejected by the isfinite test.
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    if (s.empty()) return false;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), aValue);
    return ec == std::errc() && p == s.data() + s.size() && std::isfinite(aValue);
}

bool ParseDate(std::string_view s, int& aDay)
{
    // The day has one or two digits before the first dash.
    const size_t d1 = s.find('-');
    if (d1 == std::string_view::npos || d1 == 0 || d1 > 2) return false;
    const size_t d2 = s.find('-', d1 + 1);
    // The month must have exactly three characters and the year exactly four. E.g. "01-Jan-1980"
    // has its dashes at 2 and 6 and a length of 11 = 6 + 5.
    if (d2 == std::string_view::npos || d2 != d1 + 4 || s.size() != d2 + 5) return false;
    int day = 0, year = 0;
    if (!ParseInt(s.substr(0, d1), day) || !ParseInt(s.substr(d2 + 1), year)) return false;
    const int month = MonthNumber(s.substr(d1 + 1, 3));
    TDateTime dt = 0;
    if (month == 0 || !TryEncodeDate(year, month, day, dt)) return false;
    // The whole-day part of the encoded TDateTime is kept as the day number; ParseDateTime and the
    // Loadings minute offsets build on it.
    aDay = static_cast<int>(dt);
    return true;
}

// Accepts a date alone or a date followed by "-HHhMM". E.g. "01-Jan-1980-08h30" has a date part of
// 2 + 9 = 11 characters, and the rest "-08h30" gives 510 minutes.
bool ParseDateTime(std::string_view s, int& aDay, int& aMinuteOfDay)
{
    // Reset first, so a date without a time means midnight.
    aMinuteOfDay = 0;
    const size_t d1 = s.find('-');
    if (d1 == std::string_view::npos) return false;
    // d1 + 9 covers the dash, the three-letter month, the second dash and the four-digit year
    // after a day of d1 digits.
    const size_t dateLen = d1 + 9;  // d-Mon-yyyy or dd-Mon-yyyy
    if (s.size() < dateLen) return false;
    if (!ParseDate(s.substr(0, dateLen), aDay)) return false;
    if (s.size() == dateLen) return true;
    return ParseTimeOfDay(s.substr(dateLen), aMinuteOfDay);
}

bool ParseTimeOfDay(std::string_view t, int& aMinuteOfDay)
{
    // -HHhMM
    if (t.size() != 6 || t[0] != '-' || (t[3] != 'h' && t[3] != 'H' && t[3] != ':')) return false;
    int hh = 0, mm = 0;
    if (!ParseInt(t.substr(1, 2), hh) || !ParseInt(t.substr(4, 2), mm)) return false;
    if (hh < 0 || hh > 23 || mm < 0 || mm > 59) return false;
    // E.g. 08h30 gives 8 * 60 + 30 = 510.
    aMinuteOfDay = hh * 60 + mm;
    return true;
}

namespace {

// Required reports an error when missing, DefaultWarn a warning naming the default, and Optional
// says nothing. In all three cases the output keeps its previous value, which acts as the default.
enum class Need { Required, Optional, DefaultWarn };

// Turns the raw keyword entries into typed values, with range checks.
class Builder {
public:
    // Second pass; it reads the Reader's maps and writes into the ModelInput, both held by
    // reference.
    Builder(Reader& aRaw, Diagnostics& aDiag, ModelInput& aOut) : R(aRaw), D(aDiag), M(aOut) {}

    // Looks up by the canonical name lower-cased, matching how Reader stored it; the pointer
    // refers into the Reader's map.
    const Entry* Find(const char* aName) const
    {
        auto it = R.Scalars.find(Lower(aName));
        return it == R.Scalars.end() ? nullptr : &it->second;
    }
    // The inner lookup is case-sensitive, so aCode must be spelled as in the compounds table;
    // callers pass codes taken from Reader::Codes.
    const Entry* FindC(const char* aPrefix, const std::string& aCode) const
    {
        auto it = R.PerCompound.find(Lower(aPrefix));
        if (it == R.PerCompound.end()) return nullptr;
        auto jt = it->second.find(aCode);
        return jt == it->second.end() ? nullptr : &jt->second;
    }

    bool Missing(const Entry* e, const std::string& aName, Need aNeed, const std::string& aDefault)
    {
        if (e) return false;
        if (aNeed == Need::Required)
            D.Error(0, aName, "required keyword is missing");
        else if (aNeed == Need::DefaultWarn)
            D.Warning(0, aName, "keyword is missing, default " + aDefault + " used");
        return true;
    }

    // Range: lo/hi with open ends; NaN bound = unbounded.
    bool CheckedNumber(const Entry* e, const std::string& aName, double& aOut, Need aNeed, double lo, double hi,
                       bool loOpen, bool hiOpen)
    {
        // aOut is changed only on full success, so on every failure the caller keeps its default;
        // the default text for a warning comes from aOut's current value.
        if (Missing(e, aName, aNeed, Num(aOut))) return false;
        double v = 0;
        if (!ParseNumber(e->Value, v)) {
            D.Error(e->Line, e->Keyword, "value \"" + e->Value + "\" is not a valid number");
            return false;
        }
        if (!ComputableMagnitude(v)) {
            D.Error(e->Line, e->Keyword, MagnitudeText(e->Value));
            return false;
        }
        // With loOpen the bound itself is excluded. E.g. Number(k, v, ..., 0, NaN, true) rejects 0
        // and every negative value, while leaving the upper side unbounded.
        const bool belowLo = !std::isnan(lo) && (loOpen ? v <= lo : v < lo);
        const bool aboveHi = !std::isnan(hi) && (hiOpen ? v >= hi : v > hi);
        if (belowLo || aboveHi) {
            // The bracket follows hiOpen even for an infinite bound, so an open lower bound of 0
            // with no upper bound reads "(0|inf]".
            std::string range = (loOpen ? "(" : "[") + (std::isnan(lo) ? std::string("-inf") : Num(lo)) + "|" +
                                (std::isnan(hi) ? std::string("inf") : Num(hi)) + (hiOpen ? ")" : "]");
            D.Error(e->Line, e->Keyword, "value " + e->Value + " is out of range " + range);
            return false;
        }
        // The documented range is checked after the hard range. E.g. DepWat 20 passes (0|inf) but
        // warns that it is outside [0.001|10], and 20 is still stored.
        if (const auto rec = Recognise(e->Keyword))
            for (const Documented& d : kDocumented)
                if (std::string_view(d.Name) == rec->D->Name && (v < d.Lo || v > d.Hi))
                    D.Warning(e->Line, e->Keyword,
                              "value " + e->Value + " is outside the documented range [" + Num(d.Lo) + "|" +
                                  Num(d.Hi) + "]");
        aOut = v;
        return true;
    }

    bool Number(const char* aName, double& aOut, Need aNeed, double lo, double hi, bool loOpen = false,
                bool hiOpen = false)
    {
        return CheckedNumber(Find(aName), aName, aOut, aNeed, lo, hi, loOpen, hiOpen);
    }
    bool CNumber(const char* aPrefix, const std::string& aCode, double& aOut, Need aNeed, double lo, double hi,
                 bool loOpen = false, bool hiOpen = false)
    {
        // The name in messages is the full keyword, e.g. "MolMas_" + "A" gives "MolMas_A".
        return CheckedNumber(FindC(aPrefix, aCode), std::string(aPrefix) + aCode, aOut, aNeed, lo, hi, loOpen,
                             hiOpen);
    }

    // Whole numbers only, as ParseInt reads them, so "1.0" and "+1" are errors; there is no
    // magnitude check because the range bounds are ints.
    bool Integer(const char* aName, int& aOut, Need aNeed, int lo, int hi)
    {
        const Entry* e = Find(aName);
        if (Missing(e, aName, aNeed, std::to_string(aOut))) return false;
        int v = 0;
        if (!ParseInt(e->Value, v)) {
            D.Error(e->Line, e->Keyword, "value \"" + e->Value + "\" is not a whole number");
            return false;
        }
        if (v < lo || v > hi) {
            D.Error(e->Line, e->Keyword,
                    "value " + e->Value + " is out of range [" + std::to_string(lo) + "|" + std::to_string(hi) + "]");
            return false;
        }
        aOut = v;
        return true;
    }

    // The index of the option in "A|B|C", or -1 when missing (default) or invalid (error).
    int Option(const char* aName, Need aNeed, int aDefault = -1)
    {
        // aName must be a name in kScalars, because the result of Recognise is dereferenced
        // without a check.
        const Entry* e = Find(aName);
        const Def* def = Recognise(aName)->D;
        std::string opts = def->Options;
        std::vector<std::string> list;
        // Splits the Options string on '|', e.g. "Yes|No" gives {"Yes", "No"}; the index in this
        // list is the return value.
        for (size_t p = 0; p <= opts.size();) {
            size_t q = opts.find('|', p);
            if (q == std::string::npos) q = opts.size();
            list.push_back(opts.substr(p, q - p));
            p = q + 1;
        }
        // A missing keyword returns aDefault, which may be -1; its text is used only in a
        // DefaultWarn warning.
        if (Missing(e, aName, aNeed, aDefault >= 0 ? list[aDefault] : std::string())) return aDefault;
        for (size_t i = 0; i < list.size(); ++i)
            if (IEq(e->Value, list[i])) return static_cast<int>(i);
        std::string allowed;
        for (const std::string& s : list) allowed += (allowed.empty() ? "" : ", ") + s;
        // An invalid word returns -1 even when a default exists, so every caller must handle -1
        // itself.
        D.Error(e->Line, e->Keyword, "unknown option \"" + e->Value + "\" (allowed: " + allowed + ")");
        return -1;
    }
    // Relies on every Yes|No option listing Yes first. A missing or invalid value gives aDefault,
    // and an invalid one is also reported by Option.
    bool YesNo(const char* aName, bool aDefault)
    {
        const int i = Option(aName, Need::Optional, aDefault ? 0 : 1);
        return i < 0 ? aDefault : i == 0;
    }

    // Dates are always required; aDay is written only by a successful ParseDate.
    bool Date(const char* aName, int& aDay)
    {
        const Entry* e = Find(aName);
        if (Missing(e, aName, Need::Required, "")) return false;
        if (!ParseDate(e->Value, aDay)) {
            D.Error(e->Line, e->Keyword, "\"" + e->Value + "\" is not an existing date (dd-Mon-yyyy)");
            return false;
        }
        return true;
    }

    // A missing keyword leaves aDay and aMonth unchanged, so the caller's defaults stand without a
    // warning.
    void DayMonth(const char* aName, int& aDay, int& aMonth)
    {
        const Entry* e = Find(aName);
        if (!e) return;
        if (!ParseDayMonth(e->Value, aDay, aMonth))
            D.Error(e->Line, e->Keyword, "\"" + e->Value + "\" is not an existing day of the year (dd-Mon)");
    }

    // Looks up by the lower-cased canonical name, as Reader stored it; a missing optional table
    // just gives nullptr.
    const Table* GetTable(const char* aName, bool aRequired)
    {
        auto it = R.Tables.find(Lower(aName));
        if (it == R.Tables.end()) {
            if (aRequired) D.Error(0, std::string("table ") + aName, "required table is missing");
            return nullptr;
        }
        return &it->second;
    }

    // Rows of a table with a heading line (first word aFirstHeading) and a line of units.
    std::vector<const Row*> DataRows(const Table& t, const char* aFirstHeading)
    {
        // Heading rows and rows made only of '(' words are dropped wherever they stand; the
        // remaining rows keep their file order.
        std::vector<const Row*> rows;
        for (const Row& r : t.Rows) {
            if (IEq(r.Words[0], aFirstHeading)) continue;
            if (std::all_of(r.Words.begin(), r.Words.end(), [](const std::string& w) { return w.front() == '('; }))
                continue;
            rows.push_back(&r);
        }
        return rows;
    }

    // Reads column i of the row; each failure names the column and table. v may be written before
    // the magnitude check fails, but the call then returns false.
    bool RowNumber(const Row& r, size_t i, const std::string& aColumn, const std::string& aTable, double& v)
    {
        if (i >= r.Words.size()) {
            D.Error(r.Line, "table " + aTable, "column " + aColumn + " is missing");
            return false;
        }
        if (!ParseNumber(r.Words[i], v)) {
            D.Error(r.Line, "table " + aTable, aColumn + " \"" + r.Words[i] + "\" is not a valid number");
            return false;
        }
        if (!ComputableMagnitude(v)) {
            D.Error(r.Line, aColumn, MagnitudeText(r.Words[i]));
            return false;
        }
        return true;
    }

    void Build();

private:
    // Copies the keyword as written and its raw value into M.Info, only when the keyword is
    // present.
    void Info(const char* aName)
    {
        if (const Entry* e = Find(aName)) M.Info.emplace_back(e->Keyword, e->Value);
    }
    void WaterBody();
    void Hydrology();
    void Sediment();
    void Substances();
    void Loadings();
    void Conditions();
    void Output();

    Reader& R;
    Diagnostics& D;
    ModelInput& M;
    // Passed as a range bound to mean "no bound" (see CheckedNumber).
    const double NaN = std::nan("");
    // Set by Hydrology and read by Loadings, so Hydrology must run first.
    bool FPondAreaRead = false;  // AreaSurPndInp given and valid
};

void Builder::Build()
{
    for (const char* k : {"Location", "WaterbodyID", "CropName", "SedimentTypeID", "SubstanceName",
                          "ApplicationScheme", "CallingProgram", "CallingProgramVersion", "MeteoStation",
                          "OptLoa", "OptFloWat", "OptWaterSystemType", "OptHyd", "OptTem"})
        Info(k);

    // Both dates are read before the test, so each missing one gets its own error.
    const bool haveStart = Date("TimStart", M.StartDay);
    const bool haveEnd = Date("TimEnd", M.EndDay);
    // The day count is inclusive, so a start on day S and an end on day S + 9 is reported as 10
    // days.
    if (haveStart && haveEnd && M.EndDay <= M.StartDay)
        D.Error(Find("TimEnd")->Line, "TimEnd", "TimEnd must be later than TimStart");
    else if (haveStart && haveEnd && M.EndDay - M.StartDay >= kMaxRunDays)
        D.Error(Find("TimEnd")->Line, "TimEnd",
                "the run covers " + std::to_string(M.EndDay - M.StartDay + 1) + " days, more than the " +
                    std::to_string(kMaxRunDays) + " days (200 years) the model runs");

    // Missing means OnLine (index 1). Index 2 can only come from an entry that is present, so
    // Find("OptHyd") is not null in the warning.
    const int optHyd = Option("OptHyd", Need::Optional, 1);
    M.HydrologyOnly = optHyd == 0;
    if (optHyd == 2)
        D.Warning(Find("OptHyd")->Line, "OptHyd", "OffLine: hydrology is computed again, the .hyd file is not read");
    // These options are only checked for a valid word; their results are not stored.
    Option("OptInp", Need::Optional);
    Option("OptTem", Need::Optional);
    Option("OptTimStp", Need::Optional);
    Option("OptCalcStabilityWater", Need::Optional);
    Option("OptCalcStabilitySediment", Need::Optional);
    Option("OptMetInp", Need::Optional);
    double ignored = 0;
    // The time steps must be positive, but their values are discarded.
    for (const char* k : {"TimStpHyd", "TimStpWat", "TimStpSed", "MaxTimStpWat", "MaxTimStpSed"})
        Number(k, ignored, Need::Optional, 0, NaN, true);

    WaterBody();
    Hydrology();
    Sediment();
    Substances();
    Loadings();
    Conditions();
    Output();
}

void Builder::WaterBody()
{
    if (const Table* t = GetTable("WaterBody", true)) {
        // Expects exactly one data row with the columns Len, NumSeg, WidWatSys, SloSidWatSys and
        // DepWatDefPer in that order.
        auto rows = DataRows(*t, "Len");
        if (rows.size() != 1) {
            D.Error(t->Line, "table WaterBody", "the table must have exactly one row, it has " +
                                                     std::to_string(rows.size()));
        } else {
            const Row& r = *rows[0];
            double len = 0, seg = 0, wid = 0, slo = 0, dep = 0;
            // The && chain stops at the first column that fails, and then nothing from the row is
            // stored.
            if (RowNumber(r, 0, "Len", "WaterBody", len) && RowNumber(r, 1, "NumSeg", "WaterBody", seg) &&
                RowNumber(r, 2, "WidWatSys", "WaterBody", wid) && RowNumber(r, 3, "SloSidWatSys", "WaterBody", slo) &&
                RowNumber(r, 4, "DepWatDefPer", "WaterBody", dep)) {
                if (len <= 0) D.Error(r.Line, "Len", "value " + Num(len) + " is out of range (0|inf)");
                // checked before the conversion: a double beyond int has no int value
                const bool segOk = seg == std::floor(seg) && seg >= 1 && seg <= 1000;
                if (!segOk) D.Error(r.Line, "NumSeg", "value " + r.Words[1] + " is not a whole number in [1|1000]");
                if (wid < 0) D.Error(r.Line, "WidWatSys", "value " + Num(wid) + " is out of range [0|inf)");
                if (slo < 0) D.Error(r.Line, "SloSidWatSys", "value " + Num(slo) + " is out of range [0|inf)");
                // With zero width and zero side slope the cross-section would have no size at all.
                if (wid + slo <= 0)
                    D.Error(r.Line, "WidWatSys", "WidWatSys and SloSidWatSys cannot both be 0");
                if (dep < 0) D.Error(r.Line, "DepWatDefPer", "value " + Num(dep) + " is out of range [0|inf)");
                if (wid <= 0 && dep <= 0)
                    D.Error(r.Line, "DepWatDefPer",
                            "with WidWatSys 0 the water body has no sediment contact unless DepWatDefPer > 0");
                // The values are stored even after the range errors above; Diagnostics carries
                // those errors.
                M.Len = len;
                // A NumSeg that is not a whole number falls back to 1, so M never holds an
                // unconverted value.
                M.NumSeg = segOk ? static_cast<int>(seg) : 1;
                M.WidWatSys = wid;
                M.SloSidWatSys = slo;
                M.DepWatDefPer = dep;
            }
        }
    }
    Number("ConSus", M.ConSus, Need::DefaultWarn, 0, NaN);
    // Depends on ConSus being read first: the organic matter content of the suspended solids is
    // required only when there are suspended solids.
    Number("CntOmSusSol", M.CntOmSusSol, M.ConSus > 0 ? Need::Required : Need::Optional, 0, 1);
    Number("AmaMphWatLay", M.AmaMphWatLay, Need::DefaultWarn, 0, NaN);
}

void Builder::Hydrology()
{
    // Indices: 0 Constant, 1 Transient, 2 SimpleDitch, 3 InfiltrationPond. A missing or invalid
    // value gives -1, which takes no branch below and leaves M.Flow unchanged.
    const int flow = Option("OptFloWat", Need::Required);
    if (flow == 2 || flow == 3) {
        // Indices 2 and 3 can only come from an entry that is present, so Find is not null here.
        D.Error(Find("OptFloWat")->Line, "OptFloWat", "option " + Find("OptFloWat")->Value + " is not supported");
        return;
    }
    if (flow == 0) {
        M.Flow = FlowOption::Constant;
        Number("DepWat", M.DepWat, Need::Required, 0, NaN, true);
        // Both ends are unbounded. A negative velocity such as -0.5 passes, is warned about and is
        // stored as 0.5.
        if (Number("VelWatFlwBas", M.VelWatFlwBas, Need::Required, NaN, NaN) && M.VelWatFlwBas < 0) {
            D.Warning(Find("VelWatFlwBas")->Line, "VelWatFlwBas",
                      "negative flow velocity: the flow runs the other way, its magnitude is used");
            M.VelWatFlwBas = -M.VelWatFlwBas;
        }
    } else if (flow == 1) {
        // Transient flow is split by system type: index 0 is a pond and index 1 is a watercourse.
        const int type = Option("OptWaterSystemType", Need::Required);
        if (type == 0) {
            M.Flow = FlowOption::Pond;
            Number("QBasPndInp", M.QBasPnd, Need::Required, 0, NaN);
            Number("HgtCrePnd", M.HgtCrePnd, Need::Required, 0, NaN);
            Number("WidCrePnd", M.WidCrePnd, Need::Required, 0, NaN, true);
            FPondAreaRead = Number("AreaSurPndInp", M.AreaSurPnd, Need::Optional, 0, NaN);
            // Hectares to m2: 1 ha is 1e4 m2, so 0.5 ha is stored as 5000. FPondAreaRead records
            // that a valid area was read and converted.
            if (FPondAreaRead) M.AreaSurPnd *= 1e4;
            if (Number("AreaErsSurPndInp", M.AreaErsSurPnd, Need::Optional, 0, NaN)) M.AreaErsSurPnd *= 1e4;
            if (M.HgtCrePnd <= 0 && M.QBasPnd <= 0)
                D.Error(Find("HgtCrePnd") ? Find("HgtCrePnd")->Line : 0, "HgtCrePnd",
                        "the pond would be dry: HgtCrePnd and QBasPndInp are both 0");
        } else if (type == 1) {
            M.Flow = FlowOption::WaterCourse;
            Number("QBasWatCrsInp", M.QBasWatCrs, Need::Required, 0, NaN);
            Number("SloBotRepCha", M.SloBotRepCha, Need::Required, 0, NaN, true);
            Number("HgtCreRepCha", M.HgtCreRepCha, Need::Required, 0, NaN);
            Number("WidCreRepCha", M.WidCreRepCha, Need::Required, 0, NaN, true);
            Number("WidBotRepCha", M.WidBotRepCha, Need::Required, 0, NaN, true);
            Number("CofRghRef", M.CofRghRef, Need::Required, 0, NaN, true);
            if (Number("AreaUpsWatCrsInp", M.AreaUps, Need::Optional, 0, NaN)) M.AreaUps *= 1e4;
            double v = 0;
            // These two are only range-checked; their values are discarded.
            for (const char* k : {"LenRepCha", "CofVelHea"}) Number(k, v, Need::Optional, 0, NaN);
        }
    }
    // The dispersion option and coefficient are only checked, not stored.
    Option("OptDis", Need::Optional);
    double dis = 0;
    Number("CofDisPhsInp", dis, Need::Optional, 0, NaN);
}

void Builder::Sediment()
{
    const Table* prof = GetTable("SedimentProfile", true);
    const Table* props = GetTable("SedimentProperties", true);
    // Missing means Input (index 0); index 1, Calc, derives porosity and tortuosity instead of
    // reading them.
    const int opt = Option("OptSedProperties", Need::Optional, 0);
    // Read before the early return, so it is checked even when a sediment table is missing.
    Number("FlwWatSpg", M.FlwWatSpg, Need::DefaultWarn, NaN, NaN);
    if (!prof || !props) return;
    // Each row gives ThiHor and NumSeg. A row with an unreadable number is skipped entirely, which
    // then makes the SedimentProperties row count disagree.
    for (const Row* r : DataRows(*prof, "ThiHor")) {
        Horizon h;
        double thick = 0, seg = 0;
        if (!RowNumber(*r, 0, "ThiHor", "SedimentProfile", thick) ||
            !RowNumber(*r, 1, "NumSeg", "SedimentProfile", seg))
            continue;
        if (thick <= 0) D.Error(r->Line, "ThiHor", "value " + Num(thick) + " is out of range (0|inf)");
        const bool segOk = seg == std::floor(seg) && seg >= 1 && seg <= 500;
        if (!segOk) D.Error(r->Line, "NumSeg", "value " + r->Words[1] + " is not a whole number in [1|500]");
        h.Thickness = thick;
        h.NumSeg = segOk ? static_cast<int>(seg) : 1;
        M.Horizons.push_back(h);
    }
    // E.g. a top horizon of 0.05 m in 5 segments gives layers of 0.01 m and no warning; the same
    // horizon in 2 segments gives 0.025 m and a warning.
    if (M.Horizons.empty()) D.Error(prof->Line, "table SedimentProfile", "the table has no horizons");
    else if (M.Horizons[0].Thickness / M.Horizons[0].NumSeg > 0.01)
        D.Warning(DataRows(*prof, "ThiHor")[0]->Line, "ThiHor",
                  "the top sediment layer is " + Num(M.Horizons[0].Thickness / M.Horizons[0].NumSeg) +
                      " m thick: exchange with the water is resolved coarsely (0.01 m or less is advised)");
    // Rows pair with horizons by position, so a count mismatch stops all further checks of this
    // table.
    auto rows = DataRows(*props, "Nr");
    if (rows.size() != M.Horizons.size()) {
        D.Error(props->Line, "table SedimentProperties",
                "the table has " + std::to_string(rows.size()) + " rows for " + std::to_string(M.Horizons.size()) +
                    " horizons of SedimentProfile");
        return;
    }
    for (size_t i = 0; i < rows.size(); ++i) {
        const Row& r = *rows[i];
        double nr = 0;
        Horizon& h = M.Horizons[i];
        // Columns are Nr, Rho and CntOm, followed by ThetaSat and CofDifRel, which only the Input
        // option reads.
        if (!RowNumber(r, 0, "Nr", "SedimentProperties", nr) || !RowNumber(r, 1, "Rho", "SedimentProperties", h.Rho) ||
            !RowNumber(r, 2, "CntOm", "SedimentProperties", h.CntOm))
            continue;
        // The number must equal the row's position, e.g. the third data row must be numbered 3.
        if (nr != static_cast<double>(i + 1))
            D.Error(r.Line, "Nr", "horizons must be numbered 1, 2, ... in order; expected " + std::to_string(i + 1));
        if (h.Rho <= 0) D.Error(r.Line, "Rho", "value " + Num(h.Rho) + " is out of range (0|inf)");
        if (h.CntOm <= 0 || h.CntOm > 1) D.Error(r.Line, "CntOm", "value " + Num(h.CntOm) + " is out of range (0|1]");
        if (opt == 1) {
            // Porosity from the densities of organic and mineral solids, tortuosity after Boudreau.
            const double rhoSolid = 1.0 / (h.CntOm / 1470.0 + (1.0 - h.CntOm) / 2660.0);
            h.Theta = 1.0 - h.Rho / rhoSolid;
            // A bulk density at or above the solid density gives Theta <= 0; Lambda is then left
            // unset and the row is skipped.
            if (h.Theta <= 0 || h.Theta >= 1) {
                D.Error(r.Line, "Rho", "bulk density " + Num(h.Rho) + " leaves no pore space (OptSedProperties Calc)");
                continue;
            }
            h.Lambda = BoudreauLambda(h.Theta);
            continue;
        }
        // Input mode reads porosity into Theta and the relative diffusion coefficient into Lambda.
        if (!RowNumber(r, 3, "ThetaSat", "SedimentProperties", h.Theta) ||
            !RowNumber(r, 4, "CofDifRel", "SedimentProperties", h.Lambda))
            continue;
        if (h.Theta <= 0 || h.Theta >= 1)
            D.Error(r.Line, "ThetaSat", "value " + Num(h.Theta) + " is out of range (0|1)");
        if (h.Lambda <= 0 || h.Lambda > 1)
            D.Error(r.Line, "CofDifRel", "value " + Num(h.Lambda) + " is out of range (0|1]");
    }
}


void Builder::Substances()
{
    // Codes come from Reader::Codes; the rows are scanned here only to check their shape and find
    // duplicates.
    const Table* t = GetTable("compounds", true);
    if (!t) return;
    std::set<std::string> seen;
    for (const Row& r : t->Rows) {
        if (r.Words.size() != 1)
            D.Error(r.Line, "table compounds", "one substance code per row expected, found \"" + r.Text + "\"");
        // Duplicates are found with case ignored, e.g. "Abc" and "ABC".
        if (!seen.insert(Lower(r.Words[0])).second)
            D.Error(r.Line, "table compounds", "substance code " + r.Words[0] + " is listed twice");
    }
    if (R.Codes.empty()) {
        D.Error(t->Line, "table compounds", "the table lists no substance");
        return;
    }
    for (const std::string& code : R.Codes) {
        // Each compound is pushed even when some of its values failed, so M.Compounds stays
        // index-aligned with R.Codes; the formations and FraMetForUps depend on that.
        Compound c;
        c.Code = code;
        CNumber("MolMas_", code, c.MolMas, Need::Required, 0, NaN, true);
        CNumber("PreVapRef_", code, c.PreVapRef, Need::Required, 0, NaN);
        CNumber("TemRefVap_", code, c.TemRefVap, Need::Required, -100, 100);
        CNumber("MolEntVap_", code, c.MolEntVap, Need::DefaultWarn, -1000, 1000);
        CNumber("SlbWatRef_", code, c.SlbWatRef, Need::Required, 0, NaN, true);
        CNumber("TemRefSlb_", code, c.TemRefSlb, Need::Required, -100, 100);
        CNumber("MolEntSlb_", code, c.MolEntSlb, Need::DefaultWarn, -1000, 1000);
        CNumber("CofDifWatRef_", code, c.CofDifWatRef, Need::DefaultWarn, 0, NaN);
        CNumber("KomSed_", code, c.KomSed, Need::Required, 0, NaN);
        CNumber("ConLiqRefSed_", code, c.ConLiqRefSed, Need::DefaultWarn, 0, NaN, true);
        // The usual-range warning is given only after a successful read, so FindC is not null
        // there.
        if (CNumber("ExpFreSed_", code, c.ExpFreSed, Need::DefaultWarn, 0, NaN, true) &&
            (c.ExpFreSed < 0.5 || c.ExpFreSed > 1.2))
            D.Warning(FindC("ExpFreSed_", code)->Line, "ExpFreSed_" + code,
                      "Freundlich exponent " + Num(c.ExpFreSed) + " is outside the usual range [0.5|1.2]");
        CNumber("KomSusSol_", code, c.KomSus, Need::Required, 0, NaN);
        CNumber("ConLiqRefSusSol_", code, c.ConLiqRefSus, Need::DefaultWarn, 0, NaN, true);
        if (CNumber("ExpFreSusSol_", code, c.ExpFreSus, Need::DefaultWarn, 0, NaN, true) &&
            (c.ExpFreSus < 0.5 || c.ExpFreSus > 1.2))
            D.Warning(FindC("ExpFreSusSol_", code)->Line, "ExpFreSusSol_" + code,
                      "Freundlich exponent " + Num(c.ExpFreSus) + " is outside the usual range [0.5|1.2]");
        CNumber("CofSorMph_", code, c.CofSorMph, Need::DefaultWarn, 0, NaN);
        CNumber("DT50WatRef_", code, c.DT50Wat, Need::Required, 0, NaN, true);
        CNumber("TemRefTraWat_", code, c.TemRefTraWat, Need::Required, -100, 100);
        CNumber("MolEntTraWat_", code, c.MolEntTraWat, Need::DefaultWarn, -1000, 1000);
        CNumber("DT50SedRef_", code, c.DT50Sed, Need::Required, 0, NaN, true);
        CNumber("TemRefTraSed_", code, c.TemRefTraSed, Need::Required, -100, 100);
        CNumber("MolEntTraSed_", code, c.MolEntTraSed, Need::DefaultWarn, -1000, 1000);
        // The soil half-life and its reference temperature are only checked and share a throwaway
        // variable.
        double soil = 0;
        CNumber("DT50SoilRef_", code, soil, Need::Optional, 0, NaN, true);
        CNumber("TemRefTraSoil_", code, soil, Need::Optional, -273.15, NaN, true);
        M.Compounds.push_back(c);
    }

    // Returns the index in R.Codes, the same as in M.Compounds, with case ignored, or -1 when the
    // code is unknown.
    auto indexOf = [&](const std::string& aCode) {
        for (size_t i = 0; i < R.Codes.size(); ++i)
            if (IEq(R.Codes[i], aCode)) return static_cast<int>(i);
        return -1;
    };
    // Both tables are handled alike; the bool marks a formation in water (FraPrtDauWat) or in
    // sediment.
    for (const auto& [name, water] : {std::pair<const char*, bool>{"FraPrtDauWat", true}, {"FraPrtDauSed", false}}) {
        const Table* ft = GetTable(name, false);
        if (!ft) continue;
        std::map<int, double> sums;
        for (const Row& r : ft->Rows) {
            std::vector<std::string> w = r.Words;
            // Accepts "0.3 A -> B" as well as "0.3 A B"; the arrow is dropped so that both give
            // {fraction, parent, daughter}.
            if (w.size() == 4 && w[2] == "->") w.erase(w.begin() + 2);
            if (w.size() != 3) {
                D.Error(r.Line, std::string("table ") + name, "expected \"fraction parent -> daughter\", found \"" +
                                                                  r.Text + "\"");
                continue;
            }
            double f = 0;
            if (!ParseNumber(w[0], f)) {
                D.Error(r.Line, std::string("table ") + name, "fraction \"" + w[0] + "\" is not a valid number");
                continue;
            }
            // The magnitude check also rejects tiny non-zero fractions such as 1e-40.
            if (f < 0 || f > 1 || !ComputableMagnitude(f)) {
                D.Error(r.Line, std::string("table ") + name, "fraction " + w[0] + " is out of range [0|1]");
                continue;
            }
            const int p = indexOf(w[1]), d = indexOf(w[2]);
            if (p < 0 || d < 0) {
                D.Error(r.Line, std::string("table ") + name,
                        "substance code " + (p < 0 ? w[1] : w[2]) + " is not in the compounds table");
                continue;
            }
            // The first compound listed is the parent substance, so it may never be a daughter.
            if (d == 0) {
                D.Error(r.Line, std::string("table ") + name, "the parent " + w[2] + " cannot be formed from " + w[1]);
                continue;
            }
            // Sums are kept per parent and per table, so the water and the sediment fractions may
            // each total 1. E.g. 0.6 + 0.5 from one parent is an error, but that row is still
            // stored.
            sums[p] += f;
            if (sums[p] > 1 + 1e-9)
                D.Error(r.Line, std::string("table ") + name,
                        "the fractions formed from " + w[1] + " add up to more than 1");
            M.Formations.push_back({p, d, f, water, r.Line});
        }
    }
    // A substance formed from its own descendants would never close its mass balance.
    const int n = static_cast<int>(M.Compounds.size());
    // 0 is unvisited, 1 is on the current depth-first path and 2 is finished. Reaching a daughter
    // in state 1 closes a cycle.
    std::vector<int> state(n, 0);
    // Returns the file line of the formation that closes a cycle, or 0 for none; file lines start
    // at 1, so 0 is never a real line. E.g. with A->B, B->C and C->B, the walk from A returns the
    // line of C->B.
    std::function<int(int)> visit = [&](int u) -> int {
        state[u] = 1;
        // Water and sediment formations are walked together, so a cycle across both tables also
        // counts; a formation of a compound from itself is a cycle at once.
        for (const Formation& f : M.Formations) {
            if (f.Parent != u) continue;
            if (state[f.Daughter] == 1) return f.Line;
            if (state[f.Daughter] == 0)
                if (int line = visit(f.Daughter)) return line;
        }
        state[u] = 2;
        return 0;
    };
    for (int u = 0; u < n; ++u) {
        if (state[u] != 0) continue;
        if (int line = visit(u)) {
            D.Error(line, "table FraPrtDau", "the parent-daughter relations form a cycle");
            // Only the first cycle found is reported.
            break;
        }
    }
}

void Builder::Loadings()
{
    // Index 1 (MACRO) means drainage and 2 (PRZM) means run-off; these can only come from an entry
    // that is present, so Find is not null. Otherwise Route and RouteLine keep their initial
    // values.
    const int loa = Option("OptLoa", Need::Optional, 0);
    if (loa == 1 || loa == 2) {
        M.Route = loa == 1 ? EntryRoute::Drainage : EntryRoute::RunOff;
        M.RouteLine = Find("OptLoa")->Line;
    }
    if (Option("OptLoaStr", Need::Optional, 0) == 1)
        D.Error(Find("OptLoaStr")->Line, "OptLoaStr", "only loadings to the full stretch (Yes) are supported");
    // The field beside a pond is given as its area; a watercourse's as the width along its length.
    const bool pond = M.Flow == FlowOption::Pond;
    // Field widths are required only for a non-pond water body on the matching route; the erosion
    // width follows the run-off rule.
    const Need dra = M.Route == EntryRoute::Drainage && !pond ? Need::Required : Need::Optional;
    const Need rnf = M.Route == EntryRoute::RunOff && !pond ? Need::Required : Need::Optional;
    const bool draRead = Number("WidFldDra", M.WidFldDra, dra, 0, NaN);
    const bool rnfRead = Number("WidFldRnf", M.WidFldRnf, rnf, 0, NaN);
    Number("WidFldErs", M.WidFldErs, rnf, 0, NaN);
    // Tests presence only; a zero or invalid area is handled below.
    if (pond && M.Route != EntryRoute::None && !Find("AreaSurPndInp"))
        D.Error(M.RouteLine, "AreaSurPndInp", "lateral entries into a pond need the area of its surrounding field");
    // The route's water and substance come per m2 of field: a field of width or area 0 would bring
    // nothing and the run would be a drift-only run in disguise. Eroding fields may be 0 (no erosion).
    const auto noField = [this](const char* aKey, const char* aWhat) {
        D.Error(Find(aKey)->Line, aKey, std::string(aWhat) + " is 0: the entries of the route need a field that brings them");
    };
    if (!pond && M.Route == EntryRoute::Drainage && draRead && M.WidFldDra == 0)
        noField("WidFldDra", "the width of the field contributing drainage");
    if (!pond && M.Route == EntryRoute::RunOff && rnfRead && M.WidFldRnf == 0)
        noField("WidFldRnf", "the width of the field contributing run-off");
    // Relies on FPondAreaRead from Hydrology; the area is already in m2, but 0 stays 0 after the
    // conversion.
    if (pond && M.Route != EntryRoute::None && FPondAreaRead && M.AreaSurPnd == 0)
        noField("AreaSurPndInp", "the area of the field around the pond");
    if (pond && M.Route == EntryRoute::RunOff && !Find("AreaErsSurPndInp"))
        D.Error(M.RouteLine, "AreaErsSurPndInp", "erosion into a pond needs the area of its eroding field");
    double v = 0;
    Number("ThiLayErs", M.ThiLayErs, Need::Optional, 0, NaN);
    Number("RatInfDir", v, Need::Optional, 0, 1);
    // A vegetated filter strip acts on run-off and erosion only.
    for (const char* key : {"FraRedRnf", "FraRedErs"})
        if (const Entry* e = Find(key); e && M.Route != EntryRoute::RunOff)
            D.Warning(e->Line, key, "a filter strip's reduction acts on run-off and erosion only: ignored without OptLoa PRZM");
    Number("FraRedRnf", M.FraRedRnf, Need::Optional, 0, 1);
    Number("FraRedErs", M.FraRedErs, Need::Optional, 0, 1);
    const Table* soil = GetTable("Soil Substances", false);
    // Each row's whole trimmed text is one file name, kept with its table line for later messages,
    // even for a drift-only run.
    if (soil)
        for (const Row& r : soil->Rows) M.EntryFiles.push_back({r.Text, r.Line});
    // A drift-only run only warns about named files; a drainage or run-off run without any file is
    // an error, placed at the table or else at OptLoa.
    if (M.Route == EntryRoute::None && soil && !soil->Rows.empty())
        D.Warning(soil->Line, "table Soil Substances",
                  std::to_string(soil->Rows.size()) + " lateral-entry file(s) named for a drift-only run (OptLoa " +
                      (Find("OptLoa") ? Find("OptLoa")->Value : std::string("DriftOnly")) + "): not read");
    else if (M.Route != EntryRoute::None && M.EntryFiles.empty())
        D.Error(soil ? soil->Line : M.RouteLine, soil ? "table Soil Substances" : "OptLoa",
                std::string(M.Route == EntryRoute::Drainage ? "drainage" : "run-off") +
                    " entries need their lateral-entry file in table Soil Substances");
    M.UpstreamTreated = YesNo("OptUpsInp", false);
    Number("RatAreaUpsApp", M.RatAreaUpsApp, Need::Optional, 0, 1);
    // Find is not null here because UpstreamTreated can only be true when OptUpsInp was given as
    // Yes.
    if (M.UpstreamTreated && M.Flow != FlowOption::WaterCourse)
        D.Warning(Find("OptUpsInp")->Line, "OptUpsInp",
                  "only a watercourse has an upstream catchment: its treated part is ignored");
    // One fraction per compound, in compound order, defaulting to 0.
    M.FraMetForUps.assign(M.Compounds.size(), 0.0);
    for (size_t i = 0; i < M.Compounds.size(); ++i)
        CNumber("FraMetForUps_", M.Compounds[i].Code, M.FraMetForUps[i], Need::Optional, 0, 1);

    const Table* t = GetTable("Loadings", false);
    if (!t) return;
    // The run length in minutes over inclusive days, worked out in long long, e.g. 3653 days give
    // 5,260,320 minutes.
    const long long runMinutes = (static_cast<long long>(M.EndDay) - M.StartDay + 1) * 1440;
    for (const Row& r : t->Rows) {
        // The date comes first and drift and deposition are the last two words; any words in
        // between are optional.
        if (r.Words.size() < 3) {
            D.Error(r.Line, "table Loadings", "expected date, ..., drift and atmospheric deposition, found \"" +
                                                  r.Text + "\"");
            continue;
        }
        int day = 0, minute = 0;
        if (!ParseDateTime(r.Words[0], day, minute)) {
            D.Error(r.Line, "table Loadings",
                    "\"" + r.Words[0] + "\" is not an existing date and time (dd-Mon-yyyy-HHhMM)");
            continue;
        }
        Load l;
        l.Line = r.Line;
        const size_t n = r.Words.size();
        if (!RowNumber(r, n - 2, "drift deposition", "Loadings", l.Drift) ||
            !RowNumber(r, n - 1, "atmospheric deposition", "Loadings", l.Deposition))
            continue;
        if (l.Drift < 0 || l.Deposition < 0) {
            D.Error(r.Line, "table Loadings", "deposition cannot be negative");
            continue;
        }
        double rate = 0;
        // With six words, the third is read as the applied rate in kg/ha; 1 kg/ha is 100 mg/m2.
        // E.g. a rate of 1 with drift 90 and deposition 20 gives 110 > 100, which warns. An
        // unreadable rate skips the check.
        if (n == 6 && ParseNumber(r.Words[2], rate) && l.Drift + l.Deposition > 100.0 * rate)
            D.Warning(r.Line, "table Loadings",
                      "deposition " + Num(l.Drift + l.Deposition) + " mg/m2 exceeds the applied rate " + Num(rate) +
                          " kg/ha (= " + Num(100.0 * rate) + " mg/m2)");
        // E.g. two days after the start at 08h30 gives 2 * 1440 + 510 = 3390.
        l.Minute = (static_cast<long long>(day) - M.StartDay) * 1440 + minute;
        // Valid minutes are 0 to runMinutes - 1; loadings outside the run are skipped with a
        // warning.
        if (l.Minute < 0 || l.Minute >= runMinutes) {
            D.Warning(r.Line, "table Loadings", "loading on " + r.Words[0] + " lies outside the run, skipped");
            continue;
        }
        M.Loads.push_back(l);
    }
    // Stable, so loadings at the same minute keep their file order.
    std::stable_sort(M.Loads.begin(), M.Loads.end(), [](const Load& a, const Load& b) { return a.Minute < b.Minute; });
}

void Builder::Conditions()
{
    Number("ConSysWatIni", M.ConSysWatIni, Need::DefaultWarn, 0, NaN);
    Number("ConAir", M.ConAir, Need::DefaultWarn, 0, NaN);
    Number("ConWatSpg", M.ConWatSpg, Need::DefaultWarn, 0, NaN);
    const Table* t = GetTable("CntSysSedIni", false);
    if (!t) return;
    // Rows give a depth and a content. A rejected row is skipped, and the next one is compared
    // with the last accepted depth: e.g. depths 0, 0.05, 0.03 reject the third.
    for (const Row& r : t->Rows) {
        double z = 0, c = 0;
        if (!RowNumber(r, 0, "depth", "CntSysSedIni", z) || !RowNumber(r, 1, "content", "CntSysSedIni", c)) continue;
        if (z < 0 || c < 0) {
            D.Error(r.Line, "table CntSysSedIni", "depth and content cannot be negative");
            continue;
        }
        if (!M.CntSysSedIni.empty() && z <= M.CntSysSedIni.back().first) {
            D.Error(r.Line, "table CntSysSedIni", "depths must increase from row to row");
            continue;
        }
        M.CntSysSedIni.emplace_back(z, c);
    }
}

void Builder::Output()
{
    Option("OptDelOutFiles", Need::Optional);
    Option("OptReport", Need::Optional);
    Option("ExposureReport", Need::Optional);
    // Index 0 or -1 (invalid) gives DaysFromStart, 1 gives DaysFrom1900 and 2 gives Years.
    const int fmt = Option("DateFormat", Need::Optional, 0);
    M.TimeColumn = fmt == 1 ? TimeFormat::DaysFrom1900 : fmt == 2 ? TimeFormat::Years : TimeFormat::DaysFromStart;
    const int prn = Option("OptDelTimPrn", Need::Required);
    // The cast assumes PrintStep lists its values in the order of the OptDelTimPrn options; -1
    // leaves M.Print unchanged.
    if (prn >= 0) M.Print = static_cast<PrintStep>(prn);
    if (M.Print == PrintStep::Other) Integer("DelTimPrn", M.DelTimPrn, Need::Required, 1, 1000000);

    // Sums the horizon thicknesses that Sediment stored. With no horizons the total is 0, and the
    // thickness checks below are skipped.
    double profile = 0;
    for (const Horizon& h : M.Horizons) profile += h.Thickness;
    if (Number("ThiLayTgt1", M.ThiLayTgt1, Need::Required, 0, NaN, true) && profile > 0 &&
        M.ThiLayTgt1 > profile * (1 + 1e-12))
        D.Error(Find("ThiLayTgt1")->Line, "ThiLayTgt1",
                "target layer " + Num(M.ThiLayTgt1) + " m is thicker than the sediment profile (" + Num(profile) + " m)");
    M.Tgt2 = YesNo("OptOutputThiLayTgt2", false);
    // ThiLayTgt2 is read only when OptOutputThiLayTgt2 is Yes, because && stops early.
    if (M.Tgt2 && Number("ThiLayTgt2", M.ThiLayTgt2, Need::Required, 0, NaN, true) && profile > 0 &&
        M.ThiLayTgt2 > profile * (1 + 1e-12))
        D.Error(Find("ThiLayTgt2")->Line, "ThiLayTgt2",
                "target layer " + Num(M.ThiLayTgt2) + " m is thicker than the sediment profile (" + Num(profile) + " m)");
    M.PercentileOnTgt2 = Option("OptSedLayTargetPercentile", Need::Optional, 0) == 1;
    // Find is not null here because index 1 can only come from an entry that is present.
    if (M.PercentileOnTgt2 && !M.Tgt2)
        D.Error(Find("OptSedLayTargetPercentile")->Line, "OptSedLayTargetPercentile",
                "Tgt2 needs OptOutputThiLayTgt2 Yes");
    if (Option("OptOutputDistances", Need::Optional, 0) > 0)
        D.Warning(Find("OptOutputDistances")->Line, "OptOutputDistances", "profiles are not written, option ignored");
    if (const Table* t = GetTable("HorVertProfiles", false); t && !t->Rows.empty())
        D.Warning(t->Line, "table HorVertProfiles", "profiles are not written, table ignored");
    Integer("InitYears", M.InitYears, Need::Optional, 0, 1000);
    Number("TargetPercentile", M.TargetPercentile, Need::Optional, 0, 100);
    DayMonth("StaTimPrdTgt", M.TgtStartDay, M.TgtStartMonth);
    DayMonth("EndTimPrdTgt", M.TgtEndDay, M.TgtEndMonth);
    // Compares month * 100 + day, e.g. 15-Mar gives 315 and 01-Oct gives 1001, so an end of 15-Mar
    // after a start of 01-Oct is an error; equal days pass.
    if (M.TgtEndMonth * 100 + M.TgtEndDay < M.TgtStartMonth * 100 + M.TgtStartDay)
        D.Error(Find("EndTimPrdTgt") ? Find("EndTimPrdTgt")->Line : 0, "EndTimPrdTgt",
                "the target period must end after it starts within the year");
    // Every output switch defaults to No except PrintCumulatives.
    M.OutConcentrations = YesNo("ConcentrationsTgt", false);
    M.OutMassBalWater = YesNo("MassBalWaterLayer", false);
    M.OutMassBalSediment = YesNo("MassBalSediment", false);
    M.OutDistribution = YesNo("Distribution", false);
    M.OutHydrology = YesNo("Hydrology", false);
    M.OutLateralFluxes = YesNo("LateralFluxes", false);
    M.PrintCumulatives = YesNo("PrintCumulatives", true);
}

}  // namespace

ModelInput ParseInput(std::string_view aText, const std::string& aRunId, Diagnostics& aDiag)
{
    // The returned value is partly filled (RunId and defaults) whenever Builder is skipped. The
    // check is on all errors in aDiag, so errors already there before the call also stop the
    // build.
    ModelInput m;
    m.RunId = aRunId;
    Reader reader(aDiag);
    reader.Read(aText);
    if (!aDiag.Errors.empty()) return m;  // the structure is broken: values would mislead
    Builder(reader, aDiag, m).Build();
    return m;
}

}  // namespace kavelo_model
