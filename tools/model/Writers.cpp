/*
 * Produces a run's output files: the CSV tables of each substance and the text summary report.
 * CsvWriter's constructor opens one BufferedFile per enabled table kind per substance, plus one
 * hydrology file, and writes each file's starred lead lines and its header. Print then appends one
 * row to every open file for an output time, all rows sharing one time stamp, and Close flushes
 * and closes them. BufferedFile gathers text in a 1 MiB buffer and hands it to fwrite when full,
 * and ScientificText formats each value with nine significant digits. SummaryLines builds the
 * report as a list of lines through Sections, reading every figure from ModelInput and Simulation.
 */
#include "Writers.h"

#include "DateTimeUtils.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <stdexcept>

namespace kavelo_model {

namespace {
// Indexed by month minus one in DateText.
const char* const kMonthNames[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// One digit before the point and eight after. Adding 0.0 turns -0.0 into +0.0, so a negative zero
// prints without a minus sign.
std::string Sci(double v)
{
    char buf[40];
    auto r = std::to_chars(buf, buf + sizeof buf, v + 0.0, std::chars_format::scientific, 8);
    return std::string(buf, r.ptr);
}

// Up to six significant digits. %g drops trailing zeros and switches to an exponent for very large
// or very small values.
std::string G(double v)
{
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.6g", v);
    return buf;
}

// 10^k, k in [kPowMin, kPowMax], in extended precision: enough for every finite double.
constexpr int kPowMin = -310, kPowMax = 340;

// The table is built once, on the first call. The returned pointer is shifted by -kPowMin, so
// pow10[k] is 10^k for any k in [kPowMin, kPowMax].
const long double* PowersOfTen()
{
    static const std::vector<long double> table = [] {
        std::vector<long double> t(kPowMax - kPowMin + 1);
        for (int k = kPowMin; k <= kPowMax; ++k) t[static_cast<size_t>(k - kPowMin)] = std::pow(10.0L, static_cast<long double>(k));
        return t;
    }();
    return table.data() - kPowMin;
}

// Only lengthens: a string already w or more characters long is returned unchanged, so it shifts
// the columns after it.
std::string Pad(std::string s, size_t w)
{
    if (s.size() < w) s.append(w - s.size(), ' ');
    return s;
}
}  // namespace

// Writes the same text as Sci into aOut, with no terminating null, and returns the end. A finite
// value takes at most 16 characters, and the non-finite path may use up to 32, so the caller must
// leave 32 bytes free.
char* ScientificText(char* aOut, double v)
{
    static constexpr std::string_view kZero = "0.00000000e+00";
    // Both zeros compare equal to 0, so negative zero also comes out unsigned. This also keeps
    // zero away from frexp and the exponent estimate.
    if (v == 0) return std::copy(kZero.begin(), kZero.end(), aOut);
    if (!std::isfinite(v)) return std::to_chars(aOut, aOut + 32, v, std::chars_format::scientific, 8).ptr;
    // The nine digits are a v 10^(8 - e) rounded, e the decimal exponent; in extended precision
    // the product is within about 1e-8 of its exact value, so only a product that close to a
    // rounding tie is left to to_chars (which rounds the exact value).
    static const long double* const pow10 = PowersOfTen();
    const double a = std::fabs(v);
    int e2 = 0;
    // frexp gives a = m 2^e2 with m in [0.5, 1), so a lies in [2^(e2-1), 2^e2).
    std::frexp(a, &e2);
    // 0.30103 is log10 2, so this is floor(log10 2^(e2-1)). Example: a = 1000 is 0.9765625 2^10,
    // giving floor(9 0.30103) = 2 while log10 a = 3; the next line corrects it.
    int e10 = static_cast<int>(std::floor((e2 - 1) * 0.30102999566398120));  // floor(log10 a) or one less
    // With e10 right, scaled lies in [1e8, 1e9). With e10 one too small, it lies in [1e9, 1e10).
    // The extreme doubles keep the index 8 - e10 within about [-300, 332], inside the table.
    long double scaled = static_cast<long double>(a) * pow10[8 - e10];
    // Case a = 1000: 1000 10^6 = 1e9, so e10 becomes 3 and scaled becomes 1e8.
    if (scaled >= 1e9L) scaled = static_cast<long double>(a) * pow10[8 - ++e10];
    // The product as a double and its exact rest: the integer part and the fraction then come
    // from plain doubles (a long double to integer conversion would stall the processor).
    const double high = static_cast<double>(scaled), low = static_cast<double>(scaled - static_cast<long double>(high));
    // high is below about 1e9, so it fits in a long long; the cast truncates toward zero.
    long long whole = static_cast<long long>(high);
    // low can be negative, and high may have rounded up to the next integer, so frac can fall just
    // outside [0, 1); the next step moves it back.
    double frac = (high - static_cast<double>(whole)) + low;
    if (frac < 0) {
        --whole;
        frac += 1;
    } else if (frac >= 1) {
        ++whole;
        frac -= 1;
    }
    // Too close to a tie to round reliably from the approximate product, so to_chars decides from
    // the exact value. The output format is the same either way.
    if (std::fabs(frac - 0.5) < 1e-6) return std::to_chars(aOut, aOut + 32, v, std::chars_format::scientific, 8).ptr;
    // Rounds half away from the tie, since ties never reach this line. Example: 1234.5678912 gives
    // e10 = 3, scaled 123456789.12, whole 123456789 and frac 0.12, so digits 123456789 print as
    // 1.23456789e+03.
    unsigned long digits = static_cast<unsigned long>(whole) + (frac > 0.5 ? 1 : 0);
    if (digits >= 1000000000UL) {  // 9.999999996 rounds to 10.0000000
        // 1000000000 / 10 = 100000000 prints as 1.00000000 with the exponent one higher.
        digits /= 10;
        ++e10;
    }
    char* p = aOut;
    // The sign comes from v, since the digits were taken from fabs(v).
    if (v < 0) *p++ = '-';
    char d[9];
    // The nine digits are filled from the last one backward.
    for (int k = 8; k >= 0; --k) {
        d[k] = static_cast<char>('0' + digits % 10);
        digits /= 10;
    }
    *p++ = d[0];
    *p++ = '.';
    p = std::copy(d + 1, d + 9, p);
    *p++ = 'e';
    *p++ = e10 < 0 ? '-' : '+';
    const int ae = std::abs(e10);
    // At least two exponent digits, and a third when |e10| is 100 or more, as to_chars writes
    // them.
    if (ae >= 100) *p++ = static_cast<char>('0' + ae / 100);
    *p++ = static_cast<char>('0' + ae / 10 % 10);
    *p++ = static_cast<char>('0' + ae % 10);
    return p;
}

// The 1 << 20 byte buffer is allocated up front. Binary mode writes line ends exactly as given. A
// failed open throws, so a constructed object always holds an open file.
BufferedFile::BufferedFile(const std::filesystem::path& aPath) : FPath(aPath), FBuf(1 << 20)
{
    FFile = std::fopen(aPath.string().c_str(), "wb");
    if (!FFile) throw std::runtime_error("cannot create " + aPath.string());
}

BufferedFile::~BufferedFile()
{
    // Closes without flushing. Only Close writes the buffered rest and reports write errors.
    if (FFile) std::fclose(FFile);
}

void BufferedFile::Flush()
{
    // On a short write this throws before FUsed is reset, so the buffered bytes stay counted.
    if (FUsed && std::fwrite(FBuf.data(), 1, FUsed, FFile) != FUsed)
        throw std::runtime_error("cannot write " + FPath.string());
    FUsed = 0;
}

void BufferedFile::Text(std::string_view s)
{
    // Flushing first keeps the file's byte order when the text is then written straight to the
    // file.
    if (FUsed + s.size() > FBuf.size()) Flush();
    // Text larger than the whole buffer bypasses it. The buffer was just emptied, so order is
    // kept.
    if (s.size() > FBuf.size()) {
        if (std::fwrite(s.data(), 1, s.size(), FFile) != s.size()) throw std::runtime_error("cannot write " + FPath.string());
        return;
    }
    std::copy(s.begin(), s.end(), FBuf.begin() + static_cast<std::ptrdiff_t>(FUsed));
    FUsed += s.size();
}

void BufferedFile::Scientific(double v)
{
    // 32 bytes is the most ScientificText writes, so it never runs past the buffer.
    if (FUsed + 32 > FBuf.size()) Flush();
    FUsed = static_cast<size_t>(ScientificText(FBuf.data() + FUsed, v) - FBuf.data());
}

void BufferedFile::Fixed(double v, int aDecimals)
{
    if (FUsed + 40 > FBuf.size()) Flush();
    // Adding 0.0 prints a negative zero as zero, as in Sci.
    auto r = std::to_chars(FBuf.data() + FUsed, FBuf.data() + FBuf.size(), v + 0.0, std::chars_format::fixed, aDecimals);
    FUsed = static_cast<size_t>(r.ptr - FBuf.data());
}

void BufferedFile::Close()
{
    // Repeated calls do nothing, because FFile is cleared below.
    if (!FFile) return;
    Flush();
    const bool bad = std::fclose(FFile) != 0;
    // Cleared before the throw, so the destructor does not close the file a second time after a
    // failed close.
    FFile = nullptr;
    if (bad) throw std::runtime_error("cannot write " + FPath.string());
}

// Formats a day number, as DecodeDate takes it, as dd-Mon-yyyy.
std::string DateText(int aDay)
{
    int y, m, d;
    DecodeDate(static_cast<double>(aDay), y, m, d);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d-%s-%04d", d, kMonthNames[m - 1], y);
    return buf;
}

void WriteLines(const std::filesystem::path& aPath, const std::vector<std::string>& aLines)
{
    BufferedFile f(aPath);
    for (const std::string& l : aLines) f.Line(l);
    // Close rather than the destructor, so buffered lines reach the file and write errors surface
    // as exceptions.
    f.Close();
}

// -------------------------------------------------------------------------------------------------

std::string CsvWriter::SubstanceSuffix(int aSubstance)
{
    // The parent, substance 0, gets "_p"; metabolites get "_m1", "_m2" and so on.
    return aSubstance == 0 ? "_p" : "_m" + std::to_string(aSubstance);
}

// For each enabled kind, one file per substance is opened in substance order. Print can therefore
// pair FConc[s] and the other lists with aRows[s]. The stored pointers stay valid because FFiles
// owns each file through a unique_ptr.
CsvWriter::CsvWriter(const std::filesystem::path& aFolder, const ModelInput& aInput, const Simulation& aSim)
    : In(aInput)
{
    auto path = [&](const std::string& aKind) { return aFolder / (In.RunId + "_" + aKind + ".csv"); };
    const std::string timeText = In.TimeColumn == TimeFormat::DaysFrom1900 ? "days since 01-Jan-1900"
                                 : In.TimeColumn == TimeFormat::Years    ? "time in years (decimal)"
                                                                         : "days since " + DateText(In.StartDay) + " 00h00";
    const std::string dateText = In.Print == PrintStep::Hour ? "dd-Mon-yyyy-HHhMM" : "dd-Mon-yyyy";
    const std::string balanceText = In.PrintCumulatives ? "cumulative from the start of the run"
                                                        : "summed over each output interval";
    // The last of NumSegments equal segments runs from SegmentLength (NumSegments - 1) to Len.
    // Example: Len 100 m and 10 segments of 10 m give "90 to 100 m".
    const std::string segText = "downstream segment, " + G(aSim.SegmentLength() * (aSim.NumSegments() - 1)) + " to " +
                                G(In.Len) + " m";
    auto lead = [&](const std::string& aTitle, const std::vector<std::string>& aCols) {
        // Every file starts with the run line, its title and the meaning of the TIME and DATE
        // columns, followed by one starred line per column note.
        std::vector<std::string> l = {"* KAVELO model kavelo_focus_3, run " + In.RunId, aTitle,
                                      "* TIME          " + timeText, "* DATE          " + dateText};
        for (const std::string& c : aCols) l.push_back("* " + c);
        return l;
    };
    for (int s = 0; s < aSim.NumSubstances(); ++s) {
        const std::string code = In.Compounds[s].Code, sfx = SubstanceSuffix(s);
        if (In.OutConcentrations) {
            std::vector<std::string> cols = {
                "Target: " + segText + "; sediment target layer 1: top " + G(In.ThiLayTgt1) + " m",
                "CON_DISS      ug/L   concentration dissolved in water",
                "CON_TOTAL     ug/L   dissolved plus sorbed to suspended solids",
                "CNT_SED1      ug/kg  total content in target layer 1 (dry sediment)",
                "CNT_OMSED1    ug/kg  the same per kg organic matter",
                "CON_SED1      ug/L   concentration in pore water of target layer 1"};
            std::string header = "TIME,DATE,CON_DISS,CON_TOTAL,CNT_SED1,CNT_OMSED1,CON_SED1";
            // The three layer-2 columns are added to the header only here. Print writes 8 values
            // instead of 5 under the same In.Tgt2 test, so the rows match this header.
            if (In.Tgt2) {
                cols.push_back("Sediment target layer 2: top " + G(In.ThiLayTgt2) + " m (CNT_SED2 ug/kg, CNT_OMSED2 ug/kg, CON_SED2 ug/L)");
                header += ",CNT_SED2,CNT_OMSED2,CON_SED2";
            }
            FConc.push_back(&Open(path("ConcentrationsTgt" + sfx),
                                  lead("* Table of concentrations in water and contents in sediment for substance " + code, cols),
                                  header));
        }
        if (In.OutMassBalWater)
            FWater.push_back(&Open(path("MassBalanceWaterLayer" + sfx),
                                   lead("* Mass balance of the water layer (all segments) for substance " + code,
                                        {"Masses in g; REMAINING is the mass present, the other columns are " + balanceText,
                                         "Gains: SPRAY_DRIFT ATM_DEPOSIT DRAINAGE RUNOFF FROM_SEDIM UPSTREAM FORMED",
                                         "Losses: TO_SEDIM DOWNSTREAM TRANSFORMED VOLATILIZED (negative: uptake from air)"}),
                                   "TIME,DATE,REMAINING,SPRAY_DRIFT,ATM_DEPOSIT,DRAINAGE,RUNOFF,TO_SEDIM,FROM_SEDIM,"
                                   "DOWNSTREAM,UPSTREAM,TRANSFORMED,FORMED,VOLATILIZED"));
        if (In.OutMassBalSediment)
            FSed.push_back(&Open(path("MassBalanceSediment" + sfx),
                                 lead("* Mass balance of the sediment (all segments) for substance " + code,
                                      {"Masses in g; CURRENT is the mass present, the other columns are " + balanceText,
                                       "Gains: EROSION FROM_WATER FORMED; losses: TO_WATER TRANSFORMED DOWNWARD (negative: upward seepage)"}),
                                 "TIME,DATE,CURRENT,EROSION,FROM_WATER,TO_WATER,TRANSFORMED,FORMED,DOWNWARD"));
        if (In.OutDistribution)
            FDist.push_back(&Open(path("Distribution" + sfx),
                                  lead("* Distribution of the mass in the water body for substance " + code,
                                       {"Masses in g: dissolved in water, sorbed to suspended solids, sorbed to macrophytes,",
                                        "in sediment pore water and sorbed in sediment"}),
                                  "TIME,DATE,WATER_DISS,SUSP_SOLIDS,MACROPHYTES,SED_POREW,SED_SORBED"));
        if (In.OutLateralFluxes)
            FLat.push_back(&Open(path("LateralFluxes" + sfx),
                                 lead("* Lateral entries for substance " + code,
                                      {"Water flows in m3/m2/h and mass fluxes in g/m2/h per m2 of adjacent field",
                                       "(EROSION FLUX per m2 of eroding field), means over the output interval ending at TIME"}),
                                 "TIME,DATE,DRAIN FLOW,DRAIN FLUX,RUNOFF FLOW,RUNOFF FLUX,EROSION FLUX"));
    }
    // Hydrology is not per substance, so it is opened once and its name carries no substance
    // suffix.
    if (In.OutHydrology)
        FHyd = &Open(path("Hydrology"),
                     lead("* Hydrology of the downstream segment",
                          {"WATER_DEPTH in m, DISCHARGE (outflow) in m3/h: means over the output interval ending at TIME"}),
                     "TIME,DATE,WATER_DEPTH,DISCHARGE");
}

// Records the path, creates the file (throwing on failure), writes the lead lines and the header,
// and returns the file for the caller's list.
BufferedFile& CsvWriter::Open(const std::filesystem::path& aPath, const std::vector<std::string>& aLeading,
                              const std::string& aHeader)
{
    FPaths.push_back(aPath);
    FFiles.push_back(std::make_unique<BufferedFile>(aPath));
    BufferedFile& f = *FFiles.back();
    for (const std::string& l : aLeading) f.Line(l);
    f.Line(aHeader);
    return f;
}

// aMinute counts minutes from the start of the run. The date text is cached and rebuilt only when
// the day changes, since many prints fall on one day.
void CsvWriter::Print(long long aMinute, double aDepth, double aDischarge, const std::vector<SubstanceRow>& aRows)
{
    const int day = In.StartDay + static_cast<int>(aMinute / 1440);
    if (day != FCachedDay) {
        FDateText = DateText(day);
        FCachedDay = day;
    }
    // "TIME,DATE," once per print, shared by every file.
    char buf[64];
    double t = aMinute / 1440.0;
    // The shift by StartDay - 2 makes the column count from the 1900 date named in the TIME lead
    // line rather than from the start of the run.
    if (In.TimeColumn == TimeFormat::DaysFrom1900) t += In.StartDay - 2;
    if (In.TimeColumn == TimeFormat::Years) {
        int y, m, d;
        DecodeDate(static_cast<double>(day), y, m, d);
        TDateTime jan1 = 0;
        TryEncodeDate(y, 1, 1, jan1);
        // Year plus the fraction of the year already passed. Example: noon of 2 January in a
        // non-leap year gives y + (1 + 0.5) / 365 = y + 0.004110.
        t = y + (day - jan1 + (aMinute % 1440) / 1440.0) / (IsLeapYear(y) ? 366.0 : 365.0);
    }
    auto r = std::to_chars(buf, buf + sizeof buf, t, std::chars_format::fixed, 6);
    FStamp.assign(buf, r.ptr);
    FStamp += ',';
    FStamp += FDateText;
    // Matches the dd-Mon-yyyy-HHhMM DATE format of the lead lines.
    if (In.Print == PrintStep::Hour) {
        const int mod = static_cast<int>(aMinute % 1440);
        std::snprintf(buf, sizeof buf, "-%02dh%02d", mod / 60, mod % 60);
        FStamp += buf;
    }
    // The stamp, then a comma and a scientific value for each of the n values, then the line end.
    auto row = [&](BufferedFile* f, const double* v, size_t n) {
        f->Text(FStamp);
        for (size_t k = 0; k < n; ++k) {
            f->Comma();
            f->Scientific(v[k]);
        }
        f->EndLine();
    };
    // aRows needs one entry per substance. Each count equals the number of columns after TIME and
    // DATE in that file's header.
    for (size_t s = 0; s < FConc.size(); ++s) row(FConc[s], aRows[s].Conc.data(), In.Tgt2 ? 8 : 5);
    for (size_t s = 0; s < FWater.size(); ++s) row(FWater[s], aRows[s].Water.data(), 12);
    for (size_t s = 0; s < FSed.size(); ++s) row(FSed[s], aRows[s].Sediment.data(), 7);
    for (size_t s = 0; s < FDist.size(); ++s) row(FDist[s], aRows[s].Distribution.data(), 5);
    for (size_t s = 0; s < FLat.size(); ++s) row(FLat[s], aRows[s].Lateral.data(), 5);
    if (FHyd) {
        const double h[2] = {aDepth, aDischarge};
        row(FHyd, h, 2);
    }
}

// A rough size forecast. The 2 extra rows cover rows beyond the print steps; Automatic adds
// nothing for the steps. A month is counted as 28 days, and DelTimPrn is taken as at least 1 so a
// zero cannot divide. Example: 365 hourly days give 8762 rows, and one substance with
// concentrations (5) and water balance (12) gives 8762 (17 15 + 180), about 3.8 million bytes.
double EstimatedOutputBytes(const ModelInput& aInput, const Simulation& aSim)
{
    const double days = static_cast<double>(aInput.EndDay) - aInput.StartDay + 1;
    double rows = 2;
    switch (aInput.Print) {
    case PrintStep::Hour: rows += days * 24; break;
    case PrintStep::Day: rows += days; break;
    case PrintStep::Week: rows += days / 7; break;
    case PrintStep::Decade: rows += days / 10; break;
    case PrintStep::Month: rows += days / 28; break;
    case PrintStep::Year: rows += days / 365; break;
    case PrintStep::Automatic: break;
    case PrintStep::Other: rows += days / std::max(aInput.DelTimPrn, 1); break;
    }
    double columns = aInput.OutHydrology ? 2 : 0;
    const double perSubstance = (aInput.OutConcentrations ? (aInput.Tgt2 ? 8 : 5) : 0) + (aInput.OutMassBalWater ? 12 : 0) +
                                (aInput.OutMassBalSediment ? 7 : 0) + (aInput.OutDistribution ? 5 : 0) +
                                (aInput.OutLateralFluxes ? 5 : 0);
    columns += perSubstance * aSim.NumSubstances();
    // "1.23456789e-03," and a time stamp of about 30 characters per file and row
    return rows * (columns * 15 + 30 * 6);
}

void CsvWriter::Close()
{
    // Closed in opening order. An exception from one file stops the loop.
    for (auto& f : FFiles) f->Close();
}

}  // namespace kavelo_model

namespace kavelo_model {

namespace {
// An asterisk followed by 95 dashes frames every section.
const std::string kRule = "*" + std::string(95, '-');

// Collects the report lines. The list starts with a rule, and each End adds another, so every
// section sits between rules. End repeats the title of the last Begin, so calls must pair in
// order.
class Sections {
public:
    std::vector<std::string> Lines{kRule};
    void Begin(const std::string& aTitle)
    {
        FTitle = aTitle;
        Lines.push_back("* KAVELO REPORT: " + aTitle);
    }
    void End()
    {
        Lines.push_back("* End of KAVELO REPORT: " + FTitle);
        Lines.push_back(kRule);
    }
    void Add(const std::string& s) { Lines.push_back(s); }
    // Names are padded to 34 characters, so every value starts in the same column.
    void Item(const std::string& aName, const std::string& aValue) { Lines.push_back(Pad(aName, 34) + ": " + aValue); }

private:
    std::string FTitle;
};

// "05-Mar-1985-09h00", minutes from the start of the run
std::string DateTimeText(const ModelInput& in, long long aMinute)
{
    char hm[16];
    std::snprintf(hm, sizeof hm, "-%02dh%02d", static_cast<int>(aMinute % 1440) / 60, static_cast<int>(aMinute % 60));
    return DateText(in.StartDay + static_cast<int>(aMinute / 1440)) + hm;
}

void TwaSection(Sections& r, const ModelInput& in, const Simulation& sim)
{
    // Twa()[s][0] holds CON_DISS and Twa()[s][1] holds CNT_SED1. The n/a texts follow TwaResult's
    // -1 markers for MaxMinute and Start.
    r.Begin("Maxima and time-weighted averages");
    r.Add("Downstream segment, every time step: CON_DISS (dissolved, ug/L) and CNT_SED1 (target layer 1, ug/kg).");
    r.Add("Global maximum: the largest annual maximum of the years used. A window starts at a time step in the target");
    r.Add("period of a year used and ends within the run; n/a: no window of that length fits.");
    // The trailing space keeps columns apart even when a value fills its whole width.
    const auto pad = [](const std::string& s, size_t w) { return Pad(s, w) + " "; };
    for (size_t s = 0; s < sim.Twa().size(); ++s) {
        const TwaResult water = sim.Twa()[s][0].Result();
        const TwaResult sed = sim.Twa()[s][1].Result();
        r.Add("");
        r.Add("Substance " + in.Compounds[s].Code + (s == 0 ? " (parent)" : " (metabolite)"));
        const auto maxText = [&](const TwaResult& a) {
            return a.MaxMinute < 0 ? std::string("n/a") : Sci(a.Max) + " on " + DateTimeText(in, a.MaxMinute);
        };
        r.Item("Global maximum CON_DISS (ug/L)", maxText(water));
        r.Item("Global maximum CNT_SED1 (ug/kg)", maxText(sed));
        r.Add("Window(d)  TWA_CON_DISS(ug/L)  Start_water        TWA_CNT_SED1(ug/kg)  Start_sediment");
        for (size_t w = 0; w < kTwaWindows.size(); ++w) {
            const auto value = [&](const TwaResult& a) { return a.Start[w] < 0 ? std::string("n/a") : Sci(a.Twa[w]); };
            const auto start = [&](const TwaResult& a) { return a.Start[w] < 0 ? std::string("n/a") : DateTimeText(in, a.Start[w]); };
            r.Add(pad(std::to_string(kTwaWindows[w]), 10) + pad(value(water), 19) + pad(start(water), 18) + pad(value(sed), 20) +
                  start(sed));
        }
    }
    r.End();
}

void AnnualSection(Sections& r, const ModelInput& in, const Simulation& sim)
{
    // Names the drivers of Drivers()[s] in index order.
    static const char* const kRoutes[kEntryRoutes] = {"SPRAY_DRIFT", "ATM_DEPOSIT", "DRAINAGE", "RUNOFF",
                                                      "EROSION",     "UPSTREAM",    "FORMED"};
    r.Begin("Annual values and entry routes");
    r.Add("Per year used: the annual maximum and per window the largest time-weighted average of the windows that start");
    r.Add("in its target period (CON_DISS in ug/L, CNT_SED1 in ug/kg; n/a: no window of that length fits).");
    r.Add("Entries: the mass (g) each route brought into the water body in the day that ends at the global maximum of");
    r.Add("CON_DISS (EROSION onto the sediment, FORMED in the water; n/a: no global maximum).");
    // One header for every substance: Year, then for each quantity its maximum and one column per
    // TWA window, 1 + 2 11 = 23 columns.
    std::string header = "Year";
    for (const char* q : {"CON_DISS", "CNT_SED1"}) {
        header += std::string("  MAX_") + q;
        for (int w : kTwaWindows) header += "  TWA" + std::to_string(w) + "_" + q;
    }
    for (size_t s = 0; s < sim.Twa().size(); ++s) {
        r.Add("");
        r.Add("Substance " + in.Compounds[s].Code + (s == 0 ? " (parent)" : " (metabolite)"));
        // Without a global maximum, the entry masses have no day to refer to, so they are reported
        // as n/a.
        const bool hasMax = sim.Twa()[s][0].MaxMinute() >= 0;
        for (int k = 0; k < kEntryRoutes; ++k)
            r.Item(std::string("Entry ") + kRoutes[k] + " (g)", hasMax ? Sci(sim.Drivers()[s][k]) : std::string("n/a"));
        r.Add(header);
        const std::vector<TwaResult> water = sim.Twa()[s][0].ByPeriod();
        const std::vector<TwaResult> sed = sim.Twa()[s][1].ByPeriod();
        size_t period = 0;
        // ByPeriod yields one result per target period. The i-th year with Counts set is paired
        // with the i-th result, so the counter advances only for those years. Years beyond the
        // number of periods are left out.
        for (const AnnualMaximum& a : sim.Annual()[s]) {
            if (!a.Counts || period >= water.size()) continue;
            std::string line = std::to_string(a.Year);
            const auto add = [&](double aMax, const TwaResult& aTwa) {
                line += "  " + Sci(aMax);
                for (size_t w = 0; w < kTwaWindows.size(); ++w)
                    line += "  " + (aTwa.Start[w] < 0 ? std::string("n/a") : Sci(aTwa.Twa[w]));
            };
            add(a.Water, water[period]);
            add(a.Sed1, sed[period]);
            r.Add(line);
            ++period;
        }
    }
    r.End();
}
}  // namespace

// Builds the sections in a fixed order. n, the number of annual-maxima lists, serves as the
// substance count. aDiag receives a warning when no percentile year is found.
std::vector<std::string> SummaryLines(const ModelInput& in, const Simulation& sim, Diagnostics& aDiag)
{
    Sections r;
    const int n = static_cast<int>(sim.Annual().size());

    r.Begin("Run identification");
    r.Item("Run", in.RunId);
    for (const auto& [key, value] : in.Info) r.Item(key, value);
    r.Item("Simulation period", DateText(in.StartDay) + " to " + DateText(in.EndDay) + " (" +
                                    std::to_string(in.EndDay - in.StartDay + 1) + " days)");
    r.Item("Model", "kavelo_focus_3, time step 1 h (split at loading times)");
    r.Item("Temperature of the water", "10 - 7 cos(2 pi (day - 15) / 365.25) C, at least 0 C");
    r.Item("Wind speed at 10 m", G(in.WindSpeed) + " m/s");
    r.End();

    r.Begin("Water body and hydrology");
    const char* type = in.Flow == FlowOption::Pond ? "pond (outflow over a weir)"
                       : in.Flow == FlowOption::WaterCourse ? "watercourse (uniform flow or weir)"
                                                            : "constant depth and flow";
    r.Item("Water body", type);
    r.Item("Length (m)", G(in.Len));
    r.Item("Segments", std::to_string(sim.NumSegments()) + " of " + G(sim.SegmentLength()) + " m");
    r.Item("Bottom width (m)", G(in.WidWatSys));
    r.Item("Side slope (-)", G(in.SloSidWatSys));
    r.Item("Water depth (m)", G(sim.Depth()));
    r.Item("Water volume (m3)", G(sim.SegmentVolume() * sim.NumSegments()));
    r.Item("Water surface (m2)", G(sim.SurfaceArea()));
    r.Item("Sediment contact area (m2)", G(sim.SedimentArea()));
    r.Item("Inflow (m3/d)", G(sim.Inflow()));
    r.Item("Outflow (m3/d)", G(sim.Outflow()));
    r.Item("Seepage (m3/m2/d, downward +)", G(in.FlwWatSpg));
    // Only with outflow, so the volume is never divided by zero. Example: 1000 m3 and 500 m3/d
    // give 2 d.
    if (sim.Outflow() > 0)
        r.Item("Hydraulic residence time (d)", G(sim.SegmentVolume() * sim.NumSegments() / sim.Outflow()));
    r.Item("Suspended solids (g/m3)", G(in.ConSus));
    r.Item("Macrophytes (g/m2)", G(in.AmaMphWatLay));
    if (in.Route == EntryRoute::None) {
        r.Item("Lateral entries", "none (spray drift only)");
    } else {
        const bool drainage = in.Route == EntryRoute::Drainage;
        r.Item("Lateral entries", drainage ? "drainage" : "run-off and erosion");
        for (const std::string& f : in.Entries.Files) r.Item("  File", f);
        r.Item("  Hours with entries", std::to_string(in.Entries.Hour.size()));
        r.Item(drainage ? "  Drained field (m2)" : "  Run-off field (m2)", G(sim.FieldArea()));
        if (!drainage) r.Item("  Eroding field (m2)", G(sim.ErosionArea()));
        r.Item("  Water entered (m3)", G(sim.LateralWater()));
    }
    if (in.Flow == FlowOption::WaterCourse) {
        r.Item("Upstream catchment (m2)", G(sim.UpstreamArea()));
        r.Item("  Water from entries (m3)", G(sim.UpstreamWater()));
        r.Item("  Treated (m2)", in.UpstreamTreated ? G(sim.UpstreamTreatedArea()) : std::string("0 (OptUpsInp No)"));
        if (sim.UpstreamWaterSurface() > 0) r.Item("  Treated water surface (m2)", G(sim.UpstreamWaterSurface()));
    }
    r.Item("Largest water depth (m)", G(sim.MaxDepth()));
    r.Item("Largest outflow (m3/d)", G(sim.MaxDischarge()));
    r.End();

    r.Begin("Sediment");
    r.Add("Horizon  Thickness(m)  Layers  Rho(kg/m3)  OM(kg/kg)  Porosity  RelDiff");
    // Horizons are numbered from 1, in input order.
    for (size_t i = 0; i < in.Horizons.size(); ++i) {
        const Horizon& h = in.Horizons[i];
        r.Add(Pad(std::to_string(i + 1), 9) + Pad(G(h.Thickness), 14) + Pad(std::to_string(h.NumSeg), 8) +
              Pad(G(h.Rho), 12) + Pad(G(h.CntOm), 11) + Pad(G(h.Theta), 10) + G(h.Lambda));
    }
    r.Item("Target layer 1 (m)", G(in.ThiLayTgt1));
    if (in.Tgt2) r.Item("Target layer 2 (m)", G(in.ThiLayTgt2));
    r.End();

    r.Begin("Substances");
    for (int s = 0; s < n; ++s) {
        const Compound& c = in.Compounds[s];
        // The file suffix ties each substance to the names of its CSV files.
        r.Add(std::string(s == 0 ? "Parent " : "Metabolite ") + c.Code + " (files " + CsvWriter::SubstanceSuffix(s) + ")");
        r.Item("  Molar mass (g/mol)", G(c.MolMas));
        r.Item("  DT50 water / sediment (d)", G(c.DT50Wat) + " / " + G(c.DT50Sed) + " at " + G(c.TemRefTraWat) + " / " +
                                                   G(c.TemRefTraSed) + " C");
        r.Item("  Kom sediment / susp. solids (L/kg)", G(c.KomSed) + " / " + G(c.KomSus));
        r.Item("  Freundlich exponent sed / susp", G(c.ExpFreSed) + " / " + G(c.ExpFreSus));
        r.Item("  Kaw at 20 C (-)", G(sim.AirWater(s, 20.0)));
        r.Item("  Volatilisation coefficient (m/d)", G(sim.VolatilisationRate(s, 20.0)) + " at 20 C");
    }
    for (const Formation& f : in.Formations)
        r.Add(G(f.Fraction) + " mol/mol " + in.Compounds[f.Parent].Code + " -> " + in.Compounds[f.Daughter].Code +
              (f.InWater ? " in water" : " in sediment"));
    r.End();

    r.Begin("Loadings");
    r.Add("Date and time        Drift(mg/m2)  Deposition(mg/m2)");
    for (const Load& l : in.Loads) {
        // Load minutes are counted from the start of the run, as in DateTimeText.
        const int day = in.StartDay + static_cast<int>(l.Minute / 1440);
        char hm[16];
        std::snprintf(hm, sizeof hm, "-%02dh%02d", static_cast<int>(l.Minute % 1440) / 60,
                      static_cast<int>(l.Minute % 60));
        r.Add(Pad(DateText(day) + hm, 21) + Pad(G(l.Drift), 14) + G(l.Deposition));
    }
    if (in.Loads.empty()) r.Add("none");
    r.End();

    r.Begin("Water and mass balances");
    // The same order as the water balance CSV header; index 0 is the mass present.
    static const char* kWater[] = {"REMAINING", "SPRAY_DRIFT", "ATM_DEPOSIT", "DRAINAGE", "RUNOFF", "TO_SEDIM",
                                   "FROM_SEDIM", "DOWNSTREAM", "UPSTREAM", "TRANSFORMED", "FORMED", "VOLATILIZED"};
    static const char* kSed[] = {"CURRENT", "EROSION", "FROM_WATER", "TO_WATER", "TRANSFORMED", "FORMED", "DOWNWARD"};
    if (in.Route == EntryRoute::None) {
        r.Add("Water balance: inflow and outflow " + G(sim.Inflow()) + " and " + G(sim.Outflow()) + " m3/d, constant");
    } else {
        // The entries' water changes the flow hour by hour: say what came in and how high it got.
        r.Add("Water balance: transient; base inflow and outflow " + G(sim.Inflow()) + " and " + G(sim.Outflow()) +
              " m3/d; lateral water " + G(sim.LateralWater()) + " m3 and upstream water " + G(sim.UpstreamWater()) +
              " m3 entered; highest discharge " + G(sim.MaxDischarge()) + " m3/d, highest depth " + G(sim.MaxDepth()) +
              " m");
    }
    // The initial mass is taken from Initial(). Every other entry, including the final mass, comes
    // from the Final() row.
    for (int s = 0; s < n; ++s) {
        const SubstanceRow& a = sim.Initial()[s];
        const SubstanceRow& b = sim.Final()[s];
        r.Add("");
        r.Add("Substance " + in.Compounds[s].Code + ", masses in g from " + DateText(in.StartDay) + " to the end of " +
              DateText(in.EndDay));
        r.Item("  Water layer, initial REMAINING", Sci(a.Water[0]));
        for (int k = 1; k < 12; ++k) r.Item(std::string("  ") + kWater[k], Sci(b.Water[k]));
        r.Item("  Water layer, final REMAINING", Sci(b.Water[0]));
        r.Item("  Sediment, initial CURRENT", Sci(a.Sediment[0]));
        for (int k = 1; k < 7; ++k) r.Item(std::string("  ") + kSed[k], Sci(b.Sediment[k]));
        r.Item("  Sediment, final CURRENT", Sci(b.Sediment[0]));
        r.Item("  Largest relative residual", Sci(sim.MaxResidual()[s]));
    }
    r.End();

    // Percentile years.
    std::vector<int> waterYear(n), sedYear(n);
    // The start year of the run, used as the fallback percentile year.
    int firstYear = 0, mm = 0, dd = 0;
    DecodeDate(static_cast<double>(in.StartDay), firstYear, mm, dd);
    for (int s = 0; s < n; ++s) {
        waterYear[s] = PercentileYear(sim.Annual()[s], in.TargetPercentile, false, false);
        sedYear[s] = PercentileYear(sim.Annual()[s], in.TargetPercentile, true, in.PercentileOnTgt2);
    }
    // A year of 0 means none was found. Only the parent's water year is checked for the warning.
    const bool noYear = n > 0 && waterYear[0] == 0;
    if (noYear)
        aDiag.Warning(0, "TimEnd", "no whole target year after the warming-up period: the start year " +
                                       std::to_string(firstYear) + " is reported as percentile year");
    auto yearOf = [&](int y) { return y == 0 ? firstYear : y; };
    // which is 0 for CON_DISS, 1 for CNT_SED1 and 2 for CNT_SED2. A year absent from the list,
    // such as the start-year fallback, gives 0.
    auto maxOf = [&](int s, int y, int which) {
        for (const AnnualMaximum& a : sim.Annual()[s])
            if (a.Year == y) return which == 0 ? a.Water : which == 1 ? a.Sed1 : a.Sed2;
        return 0.0;
    };

    r.Begin("Exposure");
    // Example: p = 90 and N = 20 annual maxima give rank ceil(18) = 18.
    if (in.TargetPercentile <= 0)
        r.Add("TargetPercentile 0: the year with the highest annual maximum (worst case) is selected.");
    else
        r.Add("TargetPercentile " + G(in.TargetPercentile) +
              ": the year of rank ceil(p N / 100) among the N annual maxima sorted ascending.");
    r.Add("Annual maxima in the target period " + std::to_string(in.TgtStartDay) + "/" + std::to_string(in.TgtStartMonth) +
          " to " + std::to_string(in.TgtEndDay) + "/" + std::to_string(in.TgtEndMonth) + ", warming-up years " +
          std::to_string(in.InitYears) + "; downstream segment, every time step.");
    for (int s = 0; s < n; ++s) {
        r.Add("");
        r.Add("Substance " + in.Compounds[s].Code);
        r.Add("Year  Used  CON_DISS(ug/L)   CNT_SED1(ug/kg)" + std::string(in.Tgt2 ? "  CNT_SED2(ug/kg)" : ""));
        for (const AnnualMaximum& a : sim.Annual()[s])
            r.Add(std::to_string(a.Year) + "  " + (a.Counts ? "yes " : "no  ") + "  " + Pad(Sci(a.Water), 17) +
                  Pad(Sci(a.Sed1), 17) + (in.Tgt2 ? Sci(a.Sed2) : ""));
        r.Item("Selected year for water", std::to_string(yearOf(waterYear[s])));
        r.Item("Selected year for sediment", std::to_string(yearOf(sedYear[s])) +
                                                 (in.PercentileOnTgt2 ? " (target layer 2)" : " (target layer 1)"));
    }
    r.End();
    // Both sections index Twa() and Annual() per substance, so they are written only when there is
    // at least one substance.
    if (n > 0) TwaSection(r, in, sim);
    if (n > 0) AnnualSection(r, in, sim);

    // A starred closing block outside any section: the parent's selected years with their annual
    // maxima, then only the selected years of each metabolite.
    if (n > 0) {
        const int wy = yearOf(waterYear[0]), sy = yearOf(sedYear[0]);
        r.Add("* Percentile year parent");
        r.Add("* Water layer year: " + std::to_string(wy));
        r.Add("* Annual maximum CON_DISS (ug/L): " + Sci(maxOf(0, wy, 0)));
        r.Add("* Sediment layer year: " + std::to_string(sy));
        r.Add(std::string("* Annual maximum ") + (in.PercentileOnTgt2 ? "CNT_SED2" : "CNT_SED1") +
              " (ug/kg): " + Sci(maxOf(0, sy, in.PercentileOnTgt2 ? 2 : 1)));
        for (int s = 1; s < n; ++s) {
            r.Add("* Percentile year metabolite " + in.Compounds[s].Code);
            r.Add("* Water layer year: " + std::to_string(yearOf(waterYear[s])));
            r.Add("* Sediment layer year: " + std::to_string(yearOf(sedYear[s])));
        }
        r.Add("* End of percentile years");
    }
    return r.Lines;
}

}  // namespace kavelo_model
