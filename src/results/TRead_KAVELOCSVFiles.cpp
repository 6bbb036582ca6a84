/*
 * Reads the CSV output files of a model run into in-memory tables of records held by the class:
 * one table per file kind, shared by all substances, plus a hydrology table. Each EnsureReadFiles
 * call loads one substance's file at most once and records its number in that kind's list.
 * ReadTable finds the header line by its words, then tries a byte-level pass over the rows and
 * falls back to the general scanner on the first row it cannot take. TTimeStampDecoder decodes
 * each day's date text only once, and a failed read removes every row it added. The ExistsFile
 * calls only test whether a file is present.
 */
#include "TRead_KAVELOCSVFiles.h"

#include "AnsiText.h"
#include "ConvertUtils.h"
#include "DelphiFormat.h"
#include "Exceptions.h"
#include "NullValues.h"
#include "PathText.h"
#include "SpecialDateUtils.h"
#include "TFileReader.h"
#include "TVelderwerkFileReader.h"

#include <QFile>
#include <algorithm>
#include <charconv>
#include <cstring>

namespace {
const char* const kClass = "TRead_KAVELOCSVFiles";

// A day number plus the fraction of the day: day 29221 at 06:30 gives 29221 + 23400/86400 ≈
// 29221.2708.
TDateTime TimeStampValue(int aDay, int aHours, int aMinutes)
{
    return aDay + (aHours * 3600.0 + aMinutes * 60.0) / 86400.0;
}

bool IsTwoDigits(std::string_view aText, size_t aPos)
{
    // Reads aPos and aPos + 1 unchecked; Decode calls it only on 17-character fields, at positions
    // 12 and 15.
    return aText[aPos] >= '0' && aText[aPos] <= '9' && aText[aPos + 1] >= '0' && aText[aPos + 1] <= '9';
}

int TwoDigits(std::string_view aText, size_t aPos)
{
    return (aText[aPos] - '0') * 10 + (aText[aPos + 1] - '0');
}

// Decodes the timestamps of one file. Rows follow each other within a day, so
// the day of the previous row is kept and only plain two-digit hours and
// minutes are read here; everything else goes the full way.
class TTimeStampDecoder {
public:
    // A field whose first 11 bytes equal the cached date is either the date alone (11 characters)
    // or date plus "hh:mm" (17 characters), and is decoded without converting text. Any other
    // field takes the full way through DecodeKAVELOTimeStamp. That way throws on bad input before
    // the cache is touched, so a failed field never becomes the cached day.
    TDateTime Decode(std::string_view aField)
    {
        const bool knownDay = FHasDay && (aField.size() == 11 || aField.size() == 17) &&
                              std::memcmp(aField.data(), FDay, 11) == 0;
        if (knownDay && aField.size() == 11) return FDayNumber;
        if (knownDay && IsTwoDigits(aField, 12) && IsTwoDigits(aField, 15))
            return TimeStampValue(FDayNumber, TwoDigits(aField, 12), TwoDigits(aField, 15));
        const QString text = FromAnsi(aField.data(), static_cast<qsizetype>(aField.size()));
        const TDateTime value = DecodeKAVELOTimeStamp(text);
        std::memcpy(FDay, aField.data(), 11);
        FDayNumber = DecodeDateDDSMMMSYYYY(text.left(11), QStringLiteral("-"));
        FHasDay = true;
        return value;
    }

private:
    bool FHasDay = false;
    char FDay[11] = {};
    int FDayNumber = 0;
};

// The general path for one number; the message names the field's text.
double ToFloat(std::string_view aField)
{
    double value = 0;
    if (!TryStrToFloat(aField, value))
        throw EConvertError(InvalidFloatMessage(FromAnsi(aField.data(), static_cast<qsizetype>(aField.size()))));
    return value;
}

// The model ends every row with its line end: text after the last one is a
// row cut off while it was written ("2.75" of "2.75e-02"), which must not be
// read as a number.
void CheckComplete(const char* aMethod, const QString& aPath, const QByteArray& aBytes)
{
    const qsizetype lastEnd = aBytes.lastIndexOf('\r');
    for (qsizetype i = lastEnd + 1; i < aBytes.size(); ++i) {
        const char c = aBytes[i];
        if (c == '\n') continue;
        const int line = static_cast<int>(std::count(aBytes.begin(), aBytes.begin() + lastEnd + 1, '\r')) + 1;
        throw EInOutError(Format("%s.%s : File \"%s\" is incomplete: line %d has no line end", {kClass, aMethod, aPath, line}));
    }
}

// A number as the model writes it, read whole by from_chars: a digit or a point first, after an
// optional minus. Anything else (blanks, a plus, an empty field, a value out of range) is left
// to the general reader.
bool PlainNumber(const char*& p, const char* aEnd, double& aValue)
{
    // Only the first character is checked before from_chars, which itself rejects a '+'; "-.5"
    // passes this test. The pointer moves only on success, so a failing field leaves p at its
    // start.
    const char* first = p < aEnd && *p == '-' ? p + 1 : p;
    if (first >= aEnd || !((*first >= '0' && *first <= '9') || *first == '.')) return false;
    // A value out of range sets ec, so it is left to the general reader rather than being clamped.
    const auto [ptr, ec] = std::from_chars(p, aEnd, aValue, std::chars_format::general);
    if (ec != std::errc()) return false;
    p = ptr;
    return true;
}

// The rows from aFrom on, when every one is "time,timestamp,value,...,value" with exactly the
// values asked for and a line end: one pass, no text per value. False at the first line that
// is anything else; the caller then drops what was added and reads the file the general way.
template <class TRecord>
bool ReadPlainRows(const char* aFrom, const char* aEnd, const std::vector<double TRecord::*>& aFields, const TRecord& aBlank,
                   std::vector<TRecord>& aTable)
{
    // Every row is appended before it is parsed, so on false a partly filled row remains;
    // ReadTable erases everything from the old size on.
    TTimeStampDecoder timeStamps;
    const char* p = aFrom;
    while (p < aEnd) {
        TRecord& r = aTable.emplace_back(aBlank);
        if (!PlainNumber(p, aEnd, r.Time) || p >= aEnd || *p != ',') return false;
        // The timestamp runs to the next comma. A line end or the end of the data before that
        // comma, or an empty timestamp, ends the fast pass.
        const char* stamp = ++p;
        while (p < aEnd && *p != ',' && *p != '\r' && *p != '\n') ++p;
        if (p >= aEnd || *p != ',' || p == stamp) return false;
        try {
            // Only EConvertError is caught here; any other exception goes on to ReadTable's catch,
            // which removes the added rows.
            r.Date = timeStamps.Decode(std::string_view(stamp, static_cast<size_t>(p - stamp)));
        } catch (const EConvertError&) {
            // blanks around it, or no timestamp at all: the general reader decides
            return false;
        }
        for (size_t k = 0; k < aFields.size(); ++k) {
            // Steps over the comma that ended the previous field.
            ++p;
            if (!PlainNumber(p, aEnd, r.*aFields[k])) return false;
            if (p < aEnd && *p == ',' && k + 1 < aFields.size()) continue;
            // A missing comma between values fails. After the last value, a further comma (an
            // extra column) fails at the line-end test below.
            if (k + 1 < aFields.size()) return false;
        }
        // A row ends in "\r", "\r\n" or "\n"; the check above already requires a line end after
        // the last row's values.
        if (p < aEnd && *p == '\r') ++p;
        else if (p >= aEnd || *p != '\n') return false;
        if (p < aEnd && *p == '\n') ++p;
    }
    return true;
}

// Reads the rows after the header line of a column file into aTable: field 1
// the model time, field 2 the timestamp, aFields from field 3 on. A failure
// leaves aTable as it was.
template <class TRecord>
void ReadTable(const char* aMethod, const QString& aPath, const QStringList& aHeaderWords, int aColCount,
               const std::vector<double TRecord::*>& aFields, const TRecord& aBlank, std::vector<TRecord>& aTable)
{
    // The header is located by its words, and the lines up to and including it are skipped to
    // reach the first data row.
    const QByteArray bytes = TFileReader::ReadFileAsBytes(aPath, true);
    CheckComplete(aMethod, aPath, bytes);
    const int header = TVelderwerkFileReader::LocateByLineWithWords(bytes, aHeaderWords, true);
    const size_t oldSize = aTable.size();
    const char* const end = bytes.constData() + bytes.size();
    const char* rows = bytes.constData();
    for (int line = 0; line <= header && rows < end; ++line) TFileReader::LineEnd(rows, end, &rows);
    // rows of about the length of the first; several substances share the table, so it grows geometrically
    const char* firstEnd = static_cast<const char*>(std::memchr(rows, '\n', static_cast<size_t>(end - rows)));
    // Estimates the row count from the first row's length. With 1,000,000 bytes of rows and a
    // first row of 50 bytes, including '\n', this reserves the old size plus 20,016. Capacity at
    // least doubles, so loading many substances into one table does not reallocate on every file.
    const size_t rowLength = firstEnd ? static_cast<size_t>(firstEnd - rows) + 1 : 1;
    const size_t needed = oldSize + static_cast<size_t>(end - rows) / rowLength + 16;
    if (needed > aTable.capacity()) aTable.reserve(std::max(needed, 2 * aTable.capacity()));
    try {
        // The fast pass runs only when the column count leaves room for the time, the timestamp
        // and every field. If it fails, the rows it appended are erased and the whole file is read
        // again through ScanTable.
        if (static_cast<int>(aFields.size()) + 2 <= aColCount && ReadPlainRows(rows, end, aFields, aBlank, aTable)) return;
        aTable.erase(aTable.begin() + static_cast<std::ptrdiff_t>(oldSize), aTable.end());
        TTimeStampDecoder timeStamps;
        TFileReader::ScanTable(bytes, header + 1, aColCount, QStringLiteral(","), [&](int, const std::string_view* aValues) {
            TRecord& r = aTable.emplace_back(aBlank);
            r.Time = ToFloat(aValues[0]);
            r.Date = timeStamps.Decode(aValues[1]);
            for (size_t k = 0; k < aFields.size(); ++k) r.*aFields[k] = ToFloat(aValues[2 + k]);
        });
    } catch (...) {
        // Any failure, in either pass, removes the rows this call added before rethrowing, so the
        // table and the caller's list of substance numbers stay in step.
        aTable.erase(aTable.begin() + static_cast<std::ptrdiff_t>(oldSize), aTable.end());
        throw;
    }
}

void CheckRunFolder(const char* aMethod, const QString& aKAVELODir, const QString& aTxwRoot)
{
    KAVELO_ASSERT(!aKAVELODir.isEmpty(), Format("%s.%s : Empty KAVELO directory", {kClass, aMethod}));
    KAVELO_ASSERT(!aTxwRoot.isEmpty(), Format("%s.%s : Empty txw root", {kClass, aMethod}));
}

void CheckFileExists(const char* aMethod, const QString& aPath)
{
    KAVELO_ASSERT(QFile::exists(aPath), Format("%s.%s : File \"%s\" does not exist", {kClass, aMethod, aPath}));
}

// One substance's file of a per-substance kind, unless that substance is loaded.
template <class TRecord>
void EnsureSubstance(const char* aMethod, const char* aKind, const QString& aKAVELODir, const QString& aTxwRoot,
                     int aSubstanceNo, const QStringList& aHeaderWords, int aColCount,
                     const std::vector<double TRecord::*>& aFields, TRecord aBlank, std::vector<TRecord>& aTable,
                     TIntegerList& aSubstNos)
{
    CheckRunFolder(aMethod, aKAVELODir, aTxwRoot);
    KAVELO_ASSERT(aSubstanceNo >= 0, Format("%s.%s : Substance number (%d) must be >= 0", {kClass, aMethod, aSubstanceNo}));
    if (aSubstNos.IndexOf(aSubstanceNo) >= 0) return;
    const QString path = TRead_KAVELOCSVFiles::SubstanceFileName(aKAVELODir, aTxwRoot, aKind, aSubstanceNo);
    CheckFileExists(aMethod, path);
    aBlank.SubstanceNo = aSubstanceNo;
    ReadTable(aMethod, path, aHeaderWords, aColCount, aFields, aBlank, aTable);
    aSubstNos.Add(aSubstanceNo);
}

const char* const kConcentrationsTgt = "ConcentrationsTgt";
const char* const kMassBalanceWaterLayer = "MassBalanceWaterLayer";
const char* const kMassBalanceSediment = "MassBalanceSediment";
const char* const kDistribution = "Distribution";
const char* const kLateralFluxes = "LateralFluxes";
}  // namespace

// Accepts "dd-MMM-yyyy" (11 characters) or that date followed by hours at 12..13 and minutes at
// 15..16 (17 characters). "15-MAR-1995 13:45" gives the day number plus 49500/86400. Every other
// length raises EConvertError.
TDateTime DecodeKAVELOTimeStamp(const QString& aTimeStamp)
{
    if (aTimeStamp.size() != 11 && aTimeStamp.size() != 17)
        throw EConvertError(Format("Unable to decode timestamp \"%s\" in kavelo out file", {aTimeStamp}));
    const int day = DecodeDateDDSMMMSYYYY(aTimeStamp.left(11), QStringLiteral("-"));
    if (aTimeStamp.size() == 11) return day;
    return TimeStampValue(day, StrToInt(aTimeStamp.mid(12, 2)), StrToInt(aTimeStamp.mid(15, 2)));
}

// Substance 0 gets the suffix "_p", any other number "_m<n>". Root "abc", kind "Distribution" and
// substance 3 give "<dir>abc_Distribution_m3.csv".
QString TRead_KAVELOCSVFiles::SubstanceFileName(const QString& aKAVELODir, const QString& aTxwRoot, const char* aKind,
                                                int aSubstanceNo)
{
    const QString dir = WithPathDelimiter(aKAVELODir);
    if (aSubstanceNo == 0) return Format("%s%s_%s_p.csv", {dir, aTxwRoot, aKind});
    return Format("%s%s_%s_m%d.csv", {dir, aTxwRoot, aKind, aSubstanceNo});
}

// Reads only the first 16384 bytes, finds the title line by its words, and answers the last
// blank-separated word of that line.
QString TRead_KAVELOCSVFiles::SubstanceNameOf(const QString& aPath)
{
    static const QStringList words{"*", "TABLE", "CONCENTRATIONS", "WATER", "SEDIMENT", "SUBSTANCE"};
    QFile file(aPath);
    if (!file.open(QIODevice::ReadOnly)) throw EInOutError(Format("Cannot open %s", {aPath}));
    // the title is among the first lines: the rows of hourly output need not be read for it
    constexpr qint64 kHead = 16384;
    const QByteArray bytes = file.read(kHead);
    const int index = TVelderwerkFileReader::LocateByLineWithWords(bytes, words, true);
    qsizetype start = 0;
    // Skips the located number of '\r'-ended lines to reach the start of the title line; a '\n'
    // after a '\r' is removed from the line below.
    for (int i = 0; i < index; ++i) start = bytes.indexOf('\r', start) + 1;
    qsizetype end = bytes.indexOf('\r', start);
    if (end < 0) end = bytes.size();
    const QString line = QString::fromLatin1(bytes.mid(start, end - start)).remove(QLatin1Char('\n')).trimmed();
    return line.split(QLatin1Char(' '), Qt::SkipEmptyParts).last();
}

QString TRead_KAVELOCSVFiles::HydrologyFileName(const QString& aKAVELODir, const QString& aTxwRoot)
{
    return Format("%s%s_Hydrology.csv", {WithPathDelimiter(aKAVELODir), aTxwRoot});
}

const QStringList& TRead_KAVELOCSVFiles::HeaderWordsConcentrationsTgt(bool aSecondLayer)
{
    // Built once. The two-layer list is the one-layer list followed by the three words for
    // sediment layer 2.
    static const QStringList oneLayer{"TIME", "DATE", "CON_DISS", "CON_TOTAL", "CNT_SED1", "CNT_OMSED1", "CON_SED1"};
    static const QStringList twoLayers = oneLayer + QStringList{"CNT_SED2", "CNT_OMSED2", "CON_SED2"};
    return aSecondLayer ? twoLayers : oneLayer;
}

const QStringList& TRead_KAVELOCSVFiles::HeaderWordsMassBalanceWaterLayer()
{
    // These words follow "TIME" and "DATE" in the same order as the record fields read after them.
    static const QStringList words{"TIME",       "DATE",       "REMAINING",  "SPRAY_DRIFT", "ATM_DEPOSIT",
                                   "DRAINAGE",   "RUNOFF",     "TO_SEDIM",   "FROM_SEDIM",  "DOWNSTREAM",
                                   "UPSTREAM",   "TRANSFORMED", "FORMED",    "VOLATILIZED"};
    return words;
}

const QStringList& TRead_KAVELOCSVFiles::HeaderWordsMassBalanceSediment()
{
    static const QStringList words{"TIME", "DATE", "CURRENT", "EROSION", "FROM_WATER", "TO_WATER", "TRANSFORMED", "FORMED", "DOWNWARD"};
    return words;
}

const QStringList& TRead_KAVELOCSVFiles::HeaderWordsDistribution()
{
    static const QStringList words{"TIME", "DATE", "WATER_DISS", "SUSP_SOLIDS", "MACROPHYTES", "SED_POREW", "SED_SORBED"};
    return words;
}

const QStringList& TRead_KAVELOCSVFiles::HeaderWordsLateralFluxes()
{
    static const QStringList words{"TIME", "DATE", "DRAIN FLOW", "DRAIN FLUX", "RUNOFF FLOW", "RUNOFF FLUX", "EROSION FLUX"};
    return words;
}

const QStringList& TRead_KAVELOCSVFiles::HeaderWordsHydrology()
{
    static const QStringList words{"TIME", "DATE", "WATER_DEPTH", "DISCHARGE"};
    return words;
}

void TRead_KAVELOCSVFiles::EnsureReadFilesConcentrationsTgt(const QString& aKAVELODir, const QString& aTxwRoot,
                                                            int aSubstanceNo, bool aOptThicknessSedimentOutput2)
{
    using R = TConcentrationTgt;
    // The field order must match the header word order after TIME and DATE; with two layers, 8
    // fields plus the time and date fill the 10 columns passed below.
    std::vector<double R::*> fields{&R::Con_diss, &R::Con_total, &R::Cnt_sed1, &R::Cnt_OMsed1, &R::Con_sed1};
    if (aOptThicknessSedimentOutput2) fields.insert(fields.end(), {&R::Cnt_sed2, &R::Cnt_OMsed2, &R::Con_sed2});
    R blank{};
    // Without the second layer these three fields are not read, so every record keeps NullDouble
    // in them.
    blank.Cnt_sed2 = blank.Cnt_OMsed2 = blank.Con_sed2 = NullDouble;
    EnsureSubstance("EnsureReadFilesConcentrationsTgt", kConcentrationsTgt, aKAVELODir, aTxwRoot, aSubstanceNo,
                    HeaderWordsConcentrationsTgt(aOptThicknessSedimentOutput2), 10, fields, blank,
                    FTableConcentrationsTgt, FTableConcentrationsTgtSubstNos);
}

void TRead_KAVELOCSVFiles::EnsureReadFilesMassBalanceWaterLayer(const QString& aKAVELODir, const QString& aTxwRoot,
                                                                int aSubstanceNo)
{
    using R = TMassBalanceWaterLayer;
    // 12 fields plus time and date make the 14 columns passed below.
    const std::vector<double R::*> fields{&R::Remaining,  &R::Spray_drift, &R::Atm_deposit, &R::Drainage,
                                          &R::Runoff,     &R::To_sedim,    &R::From_sedim,  &R::Downstream,
                                          &R::Upstream,   &R::Transformed, &R::Formed,      &R::Volatilized};
    EnsureSubstance("EnsureReadFilesMassBalanceWaterLayer", kMassBalanceWaterLayer, aKAVELODir, aTxwRoot, aSubstanceNo,
                    HeaderWordsMassBalanceWaterLayer(), 14, fields, R{}, FTableMassBalanceWaterLayer,
                    FTableMassBalanceWaterLayerSubstNos);
}

void TRead_KAVELOCSVFiles::EnsureReadFilesMassBalanceSediment(const QString& aKAVELODir, const QString& aTxwRoot,
                                                              int aSubstanceNo)
{
    using R = TMassBalanceSediment;
    // 7 fields plus time and date make 9 columns.
    const std::vector<double R::*> fields{&R::Current,     &R::Erosion, &R::From_water, &R::To_water,
                                          &R::Transformed, &R::Formed,  &R::Downward};
    EnsureSubstance("EnsureReadFilesMassBalanceSediment", kMassBalanceSediment, aKAVELODir, aTxwRoot, aSubstanceNo,
                    HeaderWordsMassBalanceSediment(), 9, fields, R{}, FTableMassBalanceSediment,
                    FTableMassBalanceSedimentSubstNos);
}

void TRead_KAVELOCSVFiles::EnsureReadFilesDistribution(const QString& aKAVELODir, const QString& aTxwRoot, int aSubstanceNo)
{
    using R = TDistribution;
    // 5 fields plus time and date make 7 columns; LateralFluxes has the same count.
    const std::vector<double R::*> fields{&R::Water_diss, &R::Susp_solids, &R::Macrophytes, &R::Sedim_porew, &R::Sedim_sorbed};
    EnsureSubstance("EnsureReadFilesDistribution", kDistribution, aKAVELODir, aTxwRoot, aSubstanceNo,
                    HeaderWordsDistribution(), 7, fields, R{}, FTableDistribution, FTableDistributionSubstNos);
}

void TRead_KAVELOCSVFiles::EnsureReadFilesLateralFluxes(const QString& aKAVELODir, const QString& aTxwRoot, int aSubstanceNo)
{
    using R = TLateralFluxes;
    const std::vector<double R::*> fields{&R::Drain_flow, &R::Drain_flux, &R::Runoff_flow, &R::Runoff_flux, &R::Erosion_flux};
    EnsureSubstance("EnsureReadFilesLateralFluxes", kLateralFluxes, aKAVELODir, aTxwRoot, aSubstanceNo,
                    HeaderWordsLateralFluxes(), 7, fields, R{}, FTableLateralFluxes, FTableLateralFluxesSubstNos);
}

void TRead_KAVELOCSVFiles::EnsureReadFilesHydrology(const QString& aKAVELODir, const QString& aTxwRoot)
{
    const char* const method = "EnsureReadFilesHydrology";
    CheckRunFolder(method, aKAVELODir, aTxwRoot);
    // Loaded-ness is judged by the table not being empty, so a file with no rows is read again on
    // the next call.
    if (!FTableHydrology.empty()) return;
    const QString path = HydrologyFileName(aKAVELODir, aTxwRoot);
    CheckFileExists(method, path);
    using R = THydrology;
    ReadTable("EnsureReadFilesHydrology", path, HeaderWordsHydrology(), 4, std::vector<double R::*>{&R::Water_depth, &R::Discharge}, R{}, FTableHydrology);
}

// These tests only check that the file is there; they neither read nor validate it.
bool TRead_KAVELOCSVFiles::ExistsFileConcentrationsTgt(const QString& aKAVELODir, const QString& aTxwRoot, int aSubstanceNo)
{
    return QFile::exists(SubstanceFileName(aKAVELODir, aTxwRoot, kConcentrationsTgt, aSubstanceNo));
}

bool TRead_KAVELOCSVFiles::ExistsFileMassBalanceWaterLayer(const QString& aKAVELODir, const QString& aTxwRoot, int aSubstanceNo)
{
    return QFile::exists(SubstanceFileName(aKAVELODir, aTxwRoot, kMassBalanceWaterLayer, aSubstanceNo));
}

bool TRead_KAVELOCSVFiles::ExistsFileMassBalanceSediment(const QString& aKAVELODir, const QString& aTxwRoot, int aSubstanceNo)
{
    return QFile::exists(SubstanceFileName(aKAVELODir, aTxwRoot, kMassBalanceSediment, aSubstanceNo));
}

bool TRead_KAVELOCSVFiles::ExistsFileDistribution(const QString& aKAVELODir, const QString& aTxwRoot, int aSubstanceNo)
{
    return QFile::exists(SubstanceFileName(aKAVELODir, aTxwRoot, kDistribution, aSubstanceNo));
}

bool TRead_KAVELOCSVFiles::ExistsFileLateralFluxes(const QString& aKAVELODir, const QString& aTxwRoot, int aSubstanceNo)
{
    return QFile::exists(SubstanceFileName(aKAVELODir, aTxwRoot, kLateralFluxes, aSubstanceNo));
}

bool TRead_KAVELOCSVFiles::ExistsFileHydrology(const QString& aKAVELODir, const QString& aTxwRoot)
{
    return QFile::exists(HydrologyFileName(aKAVELODir, aTxwRoot));
}
