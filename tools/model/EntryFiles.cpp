/*
 * Reads the lateral-entry files named by the input's soil-substance rows and merges their hourly
 * rows into one LateralEntries table. ReadLateralEntries loads each distinct path once and hands
 * its text to ParseEntryFile. There a FileParser's Parse sends the first three meaningful lines to
 * Header (format, route, columns) and every later line to Data, which checks the stamp and values
 * and keeps only hours inside the run. CheckCoverage then reports empty or out-of-run files as
 * errors and uncovered years as warnings. Only without new errors does Merge interleave the rows
 * by hour with those of earlier files. Afterwards run-off substance values are scaled down by the
 * filter-strip fractions.
 */
#include "EntryFiles.h"

#include "DateTimeUtils.h"
#include "InputParser.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>

namespace kavelo_model {

namespace {

// Compares ignoring ASCII case; different lengths are unequal at once. The cast to unsigned char
// keeps tolower defined for bytes above 127.
bool IEq(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
    return true;
}

// The blank-separated words of s into r (its capacity kept: a file has a row per hour).
void SplitWords(std::string_view s, std::vector<std::string_view>& r)
{
    // clear keeps the capacity, so one vector reused row after row is not reallocated; the views
    // point into s, which must outlive r.
    r.clear();
    size_t i = 0;
    // Runs of spaces or tabs separate words: " a\t bc " gives "a" and "bc", and an all-blank
    // string gives none.
    while (i < s.size()) {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
        if (i >= s.size()) break;
        size_t j = i;
        while (j < s.size() && s[j] != ' ' && s[j] != '\t') ++j;
        r.push_back(s.substr(i, j - i));
        i = j;
    }
}

std::vector<std::string_view> Words(std::string_view s)
{
    std::vector<std::string_view> r;
    SplitWords(s, r);
    return r;
}

std::string Quoted(std::string_view s)
{
    std::string r = "\"";
    r.append(s);
    r += '"';
    return r;
}

// Water and Soil are single columns; Dissolved and Eroded columns each belong to one compound.
enum class ColumnKind { Water, Dissolved, Soil, Eroded };
struct Column {
    std::string Name;
    ColumnKind Kind;
    // Index into In.Compounds; -1 for the water and soil columns, which Merge skips in its
    // duplicate check.
    int Substance = -1;
};

// Holds one file's parse state. Parse fills FColumns, FRows and FData; only then are Span and
// Merge meaningful.
class FileParser {
public:
    FileParser(const std::string& aName, int aTableLine, const ModelInput& aInput, Diagnostics& aDiag)
        : FName(aName), FTableLine(aTableLine), In(aInput), D(aDiag)
    {
    }

    // Every message names the file, its line and the field but is filed under the input's table
    // line. It answers false so that callers can write return Fail(...).
    bool Fail(int aLine, const std::string& aField, const std::string& aText)
    {
        D.Error(FTableLine, "table Soil Substances",
                "lateral-entry file \"" + FName + "\" line " + std::to_string(aLine) + ", field \"" + aField + "\": " + aText);
        return false;
    }

    bool Header(int aLine, std::string_view aText, int aIndex)
    {
        const auto w = Words(aText);
        // The format line needs exactly four words; the first three match ignoring case, while the
        // version must equal the decimal text, so a version written with a leading zero is
        // rejected.
        if (aIndex == 0) {
            const std::string expected = std::string(kEntryFormatName) + " " + std::to_string(kEntryFormatVersion);
            if (w.size() != 4 || !IEq(w[0], "KAVELO") || !IEq(w[1], "lateral") || !IEq(w[2], "entries"))
                return Fail(aLine, "format", "the first line must be \"" + expected + "\", found \"" + std::string(aText) + "\"");
            if (w[3] != std::to_string(kEntryFormatVersion))
                return Fail(
                    aLine, "version",
                    "format version " + std::string(w[3]) + " is not one this model reads (" + std::to_string(kEntryFormatVersion) + ")");
            return true;
        }
        if (aIndex == 1) {
            if (w.size() != 2 || !IEq(w[0], "Route"))
                return Fail(aLine, "Route", "expected \"Route Drainage\" or \"Route RunOff\", found \"" + std::string(aText) + "\"");
            const bool drainage = IEq(w[1], "Drainage"), runoff = IEq(w[1], "RunOff");
            if (!drainage && !runoff)
                return Fail(aLine, "Route", "unknown route \"" + std::string(w[1]) + "\" (allowed: Drainage, RunOff)");
            // FRunOff is set before the check against the run, because the column line depends on
            // it.
            FRunOff = runoff;
            // Only EntryRoute::RunOff wants run-off files; any other route wants drainage.
            // ReadLateralEntries never parses files for EntryRoute::None.
            const bool wanted = In.Route == EntryRoute::RunOff;
            if (runoff != wanted)
                return Fail(aLine, "Route",
                            std::string("the file holds ") + (runoff ? "run-off" : "drainage") + " entries, the run (OptLoa " +
                                (wanted ? "PRZM" : "MACRO") + ") needs " + (wanted ? "run-off" : "drainage") + " entries");
            return true;
        }
        // The column line: Time Water(mm/h) <code>(mg/m2/h)... [Soil(kg/m2/h) Eroded:<code>(mg/m2/h)...]
        FColumnLine = aLine;
        if (w.size() < 2 || !IEq(w[0], "Time"))
            return Fail(aLine, "Time", "the column line must start with \"Time\", found \"" + std::string(aText) + "\"");
        if (w[1] != "Water(mm/h)")
            return Fail(aLine, "Water(mm/h)", "the second column must be \"Water(mm/h)\", found \"" + std::string(w[1]) + "\"");
        // Water is always FColumns[0], so data field i+1 maps to FColumns[i].
        FColumns.push_back({"Water(mm/h)", ColumnKind::Water});
        bool soil = false;
        // Keyed by compound index and eroded flag: a substance may appear once dissolved and once
        // eroded, but not twice as either. Codes match ignoring case, so "abc" and "ABC" collide.
        std::set<std::pair<int, int>> seen;
        for (size_t i = 2; i < w.size(); ++i) {
            const std::string name(w[i]);
            if (name == "Soil(kg/m2/h)") {
                if (!FRunOff) return Fail(aLine, name, "eroded soil belongs in run-off files only");
                if (soil) return Fail(aLine, name, "the column is named twice");
                soil = true;
                FColumns.push_back({name, ColumnKind::Soil});
                continue;
            }
            const std::string unit = "(mg/m2/h)";
            // The name must be longer than the unit, so a bare "(mg/m2/h)" with no code is
            // rejected.
            if (name.size() <= unit.size() || name.compare(name.size() - unit.size(), unit.size(), unit) != 0)
                return Fail(aLine, name, "a substance column is the substance code followed by \"" + unit + "\"");
            std::string code = name.substr(0, name.size() - unit.size());
            // For "Eroded:X(mg/m2/h)" the code becomes "X"; 7 is the length of "Eroded:".
            const bool eroded = code.rfind("Eroded:", 0) == 0;
            if (eroded) {
                // This enforces the order: dissolved columns, then Soil, then eroded columns.
                if (!soil) return Fail(aLine, name, "substance on eroded soil follows the column \"Soil(kg/m2/h)\"");
                code = code.substr(7);
            } else if (soil) {
                return Fail(aLine, name, "dissolved substances come before the column \"Soil(kg/m2/h)\"");
            }
            int index = -1;
            // The loop does not stop at a match, so if several compound codes match ignoring case,
            // the last one is taken.
            for (size_t c = 0; c < In.Compounds.size(); ++c)
                if (IEq(In.Compounds[c].Code, code)) index = static_cast<int>(c);
            if (index < 0) return Fail(aLine, name, "substance code " + code + " is not in the compounds table of the input");
            if (!seen.insert({index, eroded}).second) return Fail(aLine, name, "the column is named twice");
            FColumns.push_back({name, eroded ? ColumnKind::Eroded : ColumnKind::Dissolved, index});
        }
        // A run-off file must name Soil; a drainage file may not (see above).
        if (FRunOff && !soil) return Fail(aLine, "Soil(kg/m2/h)", "a run-off file has the column \"Soil(kg/m2/h)\" of eroded soil");
        return true;
    }

    bool Data(int aLine, std::string_view aText, LateralEntries& aOut)
    {
        // FWords is reused; its views point into aText and are valid for this call only.
        SplitWords(aText, FWords);
        const auto& w = FWords;
        int day = 0, minute = 0;
        const size_t fields = FColumns.size() + 1;
        // w[0] exists because Parse passes only non-blank lines. A stamp with no 'h', 'H' or ':'
        // is rejected before it is parsed.
        const bool hasHour = std::any_of(w[0].begin(), w[0].end(), [](char c) { return c == 'h' || c == 'H' || c == ':'; });
        if (!hasHour || !ParseStamp(w[0], day, minute))
            return Fail(aLine, "Time", Quoted(w[0]) + " is not an existing date and hour (dd-Mon-yyyy-HHh00)");
        if (minute % 60 != 0) return Fail(aLine, "Time", Quoted(w[0]) + " does not start an hour (minutes must be 00)");
        // With too few words, w.size()-1 indexes the first missing column. For example, with 3
        // columns and a 2-word row, FColumns[1] is named. With too many words, the message names
        // field fields+1.
        if (w.size() != fields)
            return Fail(aLine, w.size() < fields ? FColumns[w.size() - 1].Name : "field " + std::to_string(fields + 1),
                        "the row has " + std::to_string(w.size()) + " fields, the column line names " + std::to_string(fields));
        // Hours count from the run's first day. For example, StartDay+2 at 05h00 (minute 300)
        // gives 2*24+5 = 53; days before the start give negative hours.
        const long long hour = (static_cast<long long>(day) - In.StartDay) * 24 + minute / 60;
        // Hours must strictly increase. This is checked before the run filter, so FFirst and FLast
        // also span rows outside the run, which CheckCoverage relies on.
        if (FHaveLast && hour <= FLast) return Fail(aLine, "Time", Quoted(w[0]) + " is not after the time of the row before");
        if (!FHaveLast) FFirst = hour;
        FHaveLast = true;
        FLast = hour;
        // All values are checked before the range test, so a row outside the run must still be
        // valid.
        FValues.assign(FColumns.size(), 0.0);
        for (size_t i = 0; i < FColumns.size(); ++i) {
            double v = 0;
            const std::string_view t = w[i + 1];
            if (!ParseNumber(t, v)) return Fail(aLine, FColumns[i].Name, Quoted(t) + " is not a valid number");
            if (v < 0) return Fail(aLine, FColumns[i].Name, "value " + std::string(t) + " is negative");
            // Zero is allowed; any other value must lie between 1e-30 and 1e30.
            if (v != 0 && (v < 1e-30 || v > 1e30))
                return Fail(aLine, FColumns[i].Name,
                            "value " + std::string(t) + " is beyond the magnitudes the model computes with (0, or 1e-30 to 1e30)");
            FValues[i] = v;
        }
        // EndDay is included: when StartDay equals EndDay the run has 24 hours, 0 to 23.
        const long long runHours = (static_cast<long long>(In.EndDay) - In.StartDay + 1) * 24;
        if (hour < 0 || hour >= runHours) {
            // Rows outside the run are counted, not stored.
            ++aOut.RowsOutside;
            return true;
        }
        // FRows stays ascending; FData holds FColumns.size() values per kept row, row after row.
        FRows.push_back(hour);
        for (double v : FValues) FData.push_back(v);
        return true;
    }

    // The rows of a day share its date: its day number is worked out once.
    bool ParseStamp(std::string_view aStamp, int& aDay, int& aMinute)
    {
        const size_t dash = aStamp.find('-');
        // The date runs 9 characters past the first dash ("-Mon-yyyy"). For "05-Jan-1980-07h00"
        // the dash is at 2, giving 11 characters, "05-Jan-1980"; for "5-Jan-1980..." it gives 10.
        const size_t dateLen = dash == std::string_view::npos ? 0 : dash + 9;  // d-Mon-yyyy or dd-Mon-yyyy
        // When the date matches the cached one and a time part follows, only the time of day is
        // parsed.
        if (dateLen > 0 && aStamp.size() > dateLen && !FLastDate.empty() && aStamp.substr(0, dateLen) == FLastDate) {
            aDay = FLastDay;
            return ParseTimeOfDay(aStamp.substr(dateLen), aMinute);
        }
        if (!ParseDateTime(aStamp, aDay, aMinute)) return false;
        // The cache is updated only after a full parse succeeds and a time part exists.
        if (dateLen > 0 && aStamp.size() > dateLen) {
            FLastDate.assign(aStamp.substr(0, dateLen));
            FLastDay = aDay;
        }
        return true;
    }

    // Adds this file's rows to aOut: the water and the soil of the first file, every substance column.
    bool Merge(LateralEntries& aOut, bool aFirst)
    {
        const size_t n = In.Compounds.size(), nc = FColumns.size();
        // A substance, dissolved or eroded, may come from only one file of the run. The flags are
        // sized to the compound count with zeros.
        for (const Column& c : FColumns) {
            if (c.Substance < 0) continue;
            std::vector<char>& has = c.Kind == ColumnKind::Eroded ? aOut.HasEroded : aOut.HasDissolved;
            has.resize(n, 0);
            if (has[c.Substance]) return Fail(FColumnLine, c.Name, "another lateral-entry file of the run holds this substance already");
            has[c.Substance] = 1;
        }
        // A new table is built: the file list, counter and flags are moved over, and the
        // hour-indexed arrays are rebuilt.
        LateralEntries merged;
        merged.Files = std::move(aOut.Files);
        merged.RowsOutside = aOut.RowsOutside;
        merged.HasDissolved = std::move(aOut.HasDissolved);
        merged.HasEroded = std::move(aOut.HasEroded);
        size_t a = 0, b = 0;
        const size_t na = aOut.Hour.size(), nb = FRows.size();
        // Appends a zero row: one water, one soil, and n dissolved and n eroded values.
        auto push = [&](long long aHour) {
            merged.Hour.push_back(aHour);
            merged.Water.push_back(0);
            merged.Soil.push_back(0);
            merged.Dissolved.resize(merged.Dissolved.size() + n, 0.0);
            merged.Eroded.resize(merged.Eroded.size() + n, 0.0);
        };
        auto copyOld = [&](size_t i) {
            const size_t r = merged.Hour.size() - 1;
            merged.Water[r] = aOut.Water[i];
            merged.Soil[r] = aOut.Soil[i];
            std::copy_n(&aOut.Dissolved[i * n], n, &merged.Dissolved[r * n]);
            std::copy_n(&aOut.Eroded[i * n], n, &merged.Eroded[r * n]);
        };
        // Water and substance values are multiplied by 1e-3 (2.5 becomes 0.0025); soil is kept as
        // given. Water and soil are taken only from the first file.
        auto addNew = [&](size_t j) {
            const size_t r = merged.Hour.size() - 1;
            const double* v = &FData[j * nc];
            for (size_t k = 0; k < nc; ++k) {
                const Column& c = FColumns[k];
                switch (c.Kind) {
                case ColumnKind::Water:
                    if (aFirst) merged.Water[r] = 1e-3 * v[k];
                    break;
                case ColumnKind::Soil:
                    if (aFirst) merged.Soil[r] = v[k];
                    break;
                case ColumnKind::Dissolved: merged.Dissolved[r * n + c.Substance] = 1e-3 * v[k]; break;
                case ColumnKind::Eroded: merged.Eroded[r * n + c.Substance] = 1e-3 * v[k]; break;
                }
            }
        };
        // This is a two-way merge of ascending hours. For old {1,3} and new {3,4}, the result is
        // 1, 3, 4, with row 3 holding both files' values. Their substance columns cannot overlap,
        // given the check above.
        while (a < na || b < nb) {
            if (b >= nb || (a < na && aOut.Hour[a] < FRows[b])) {
                push(aOut.Hour[a]);
                copyOld(a++);
            } else if (a >= na || FRows[b] < aOut.Hour[a]) {
                push(FRows[b]);
                addNew(b++);
            } else {
                push(aOut.Hour[a]);
                copyOld(a++);
                addNew(b++);
            }
        }
        aOut = std::move(merged);
        return true;
    }

    bool Parse(std::string_view aText, LateralEntries& aOut)
    {
        size_t pos = 0;
        // line counts every physical line, blank and '*' lines too, so messages match the file as
        // shown in an editor.
        int line = 0, headers = 0;
        while (pos < aText.size()) {
            size_t end = aText.find('\n', pos);
            if (end == std::string_view::npos) end = aText.size();
            std::string_view raw = aText.substr(pos, end - pos);
            pos = end + 1;
            ++line;
            // Strips the '\r' of CRLF endings.
            if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
            size_t first = raw.find_first_not_of(" \t");
            if (first == std::string_view::npos) continue;
            raw.remove_prefix(first);
            // A line whose first non-blank character is '*' is a comment.
            if (raw.front() == '*') continue;
            const size_t last = raw.find_last_not_of(" \t");
            raw = raw.substr(0, last + 1);
            if (headers < 3) {
                if (!Header(line, raw, headers)) return false;
                ++headers;
                continue;
            }
            if (!Data(line, raw, aOut)) return false;
        }
        // Names the field of the first header line that is missing.
        if (headers < 3)
            return Fail(line,
                        headers == 0   ? "format"
                        : headers == 1 ? "Route"
                                       : "Time",
                        "the file ends before its header (format line, route line and column line)");
        return true;
    }

private:
    std::vector<std::string_view> FWords;  // of the current row
    std::string FLastDate;                 // the date part of the last valid time, and its day
    int FLastDay = 0;
    std::string FName;
    int FTableLine;
    const ModelInput& In;
    Diagnostics& D;
    bool FRunOff = false;
    int FColumnLine = 0;
    std::vector<Column> FColumns;
    std::vector<double> FValues;
    std::vector<long long> FRows;
    std::vector<double> FData;
    bool FHaveLast = false;
    long long FFirst = 0, FLast = 0;  // hours of the first and last row, from the start of the run

public:
    // Hours of the file's first and last rows; false for a file without rows.
    bool Span(long long& aFirst, long long& aLast) const
    {
        aFirst = FFirst;
        aLast = FLast;
        return FHaveLast;
    }
};

int YearOfHour(const ModelInput& aInput, long long aHour)
{
    // Floor division for negative hours: -1 and -24 give day -1, and -25 gives day -2.
    const long long day = aHour >= 0 ? aHour / 24 : -((-aHour + 23) / 24);
    int y = 0, m = 0, d = 0;
    DecodeDate(static_cast<double>(aInput.StartDay + day), y, m, d);
    return y;
}

std::string DateOfHour(const ModelInput& aInput, long long aHour)
{
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const long long day = aHour >= 0 ? aHour / 24 : -((-aHour + 23) / 24);
    int y = 0, m = 0, d = 0;
    DecodeDate(static_cast<double>(aInput.StartDay + day), y, m, d);
    char buf[32];
    // DecodeDate's month is 1 to 12, hence m - 1.
    std::snprintf(buf, sizeof buf, "%02d-%s-%04d", d, kMonths[m - 1], y);
    return buf;
}

// Years a..b as "1975" or "1975-1977".
std::string Years(int a, int b)
{
    return a == b ? std::to_string(a) : std::to_string(a) + "-" + std::to_string(b);
}

// A file whose rows lie wholly outside the run is an error; one that leaves years of the run
// before its first or after its last row a warning (years between its rows may be dry).
void CheckCoverage(const FileParser& aFile, const std::string& aName, int aTableLine, const ModelInput& aInput, Diagnostics& aDiag)
{
    long long first = 0, last = 0;
    const long long runHours = (static_cast<long long>(aInput.EndDay) - aInput.StartDay + 1) * 24;
    const std::string run = DateOfHour(aInput, 0) + " to " + DateOfHour(aInput, runHours - 1);
    if (!aFile.Span(first, last)) {
        aDiag.Error(aTableLine, "table Soil Substances", "lateral-entry file \"" + aName + "\" has no rows: the run (" + run + ") gets no entries");
        return;
    }
    const std::string rows = "its rows are from " + DateOfHour(aInput, first) + " to " + DateOfHour(aInput, last);
    // The rows lie wholly before the run (last < 0) or wholly after it.
    if (last < 0 || first >= runHours) {
        aDiag.Error(aTableLine, "table Soil Substances",
                    "lateral-entry file \"" + aName + "\" holds no hour of the run (" + rows + ", the run is from " + run + ")");
        return;
    }
    // For a run of 1975-1980 with rows from 1977 to 1979, the warning lists "1975-1976 and 1980".
    const int y0 = YearOfHour(aInput, 0), y1 = YearOfHour(aInput, runHours - 1);
    const int f0 = YearOfHour(aInput, first), f1 = YearOfHour(aInput, last);
    std::string missing;
    if (f0 > y0) missing = Years(y0, f0 - 1);
    if (f1 < y1) missing += (missing.empty() ? "" : " and ") + Years(f1 + 1, y1);
    if (!missing.empty())
        aDiag.Warning(aTableLine, "table Soil Substances",
                      "lateral-entry file \"" + aName + "\" does not cover the years " + missing + " of the run (" + rows +
                          "): those years get no entries");
}

}  // namespace

bool ParseEntryFile(std::string_view aText, const std::string& aName, int aTableLine, const ModelInput& aInput, LateralEntries& aOut,
                    Diagnostics& aDiag)
{
    FileParser p(aName, aTableLine, aInput, aDiag);
    if (!p.Parse(aText, aOut)) return false;
    // Only errors raised by CheckCoverage stop the merge; its warnings do not.
    const size_t errors = aDiag.Errors.size();
    CheckCoverage(p, aName, aTableLine, aInput, aDiag);
    if (aDiag.Errors.size() > errors) return false;
    // The first merged file supplies the water and soil of every row.
    const bool first = aOut.Files.empty();
    if (!p.Merge(aOut, first)) return false;
    // The name is added only after a successful merge.
    aOut.Files.push_back(aName);
    return true;
}

void ReadLateralEntries(ModelInput& aInput, const std::filesystem::path& aFolder, Diagnostics& aDiag)
{
    if (aInput.Route == EntryRoute::None) return;
    // Paths are compared as written, before being resolved against aFolder.
    std::set<std::string> done;
    for (const EntryFileRef& ref : aInput.EntryFiles) {
        if (!done.insert(ref.Path).second) continue;
        std::filesystem::path path(ref.Path);
        if (path.is_relative()) path = aFolder / path;
        std::error_code ec;
        if (!std::filesystem::is_regular_file(path, ec)) {
            aDiag.Error(ref.Line, "table Soil Substances", "lateral-entry file \"" + ref.Path + "\" does not exist");
            continue;
        }
        // Binary mode keeps the '\r' characters, which Parse strips itself.
        std::ifstream f(path, std::ios::binary);
        std::stringstream text;
        if (f) text << f.rdbuf();
        if (!f || f.bad()) {
            aDiag.Error(ref.Line, "table Soil Substances", "lateral-entry file \"" + ref.Path + "\" cannot be read");
            continue;
        }
        // The result is ignored: problems are already in aDiag, and the loop goes on with the next
        // file.
        ParseEntryFile(text.str(), ref.Path, ref.Line, aInput, aInput.Entries, aDiag);
    }
    const size_t n = aInput.Compounds.size();
    // The flags are sized to the compound count even when no file named a substance, so lookups by
    // compound index stay in range.
    aInput.Entries.HasDissolved.resize(n, 0);
    aInput.Entries.HasEroded.resize(n, 0);
    // A filter strip is a condition of use: it holds back substance on every treated field, the
    // upstream catchment's too; the water and soil the files give keep the scenario's hydrology.
    if (aInput.Route == EntryRoute::RunOff) {
        // A fraction of 0.8 keeps 20% of each dissolved value; water and soil are never scaled,
        // and drainage runs are not scaled at all.
        if (aInput.FraRedRnf > 0)
            for (double& x : aInput.Entries.Dissolved) x *= 1.0 - aInput.FraRedRnf;
        if (aInput.FraRedErs > 0)
            for (double& x : aInput.Entries.Eroded) x *= 1.0 - aInput.FraRedErs;
    }
}

}  // namespace kavelo_model
