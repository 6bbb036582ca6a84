/*
 * Builds the chart overlay of one output quantity across several runs, and its CSV export.
 * ProjectRuns joins the runs of the results table with the RUNS table to get the sediment layer
 * option and the years of the simulation period. Each run gets a lazily made TRunData holding its
 * file reader and the substance codes taken from the names of its target concentration files; it
 * is kept for the comparison's lifetime, so later calls reuse it. Overlay asks WhyNotDrawn about
 * each run, which checks the status, the substance and the output file and sets the substance
 * number. Series then reads through the run's reader, and Pick keeps the rows of that substance
 * and year. Csv merges the drawn series on whole minutes.
 */
#include "TRunComparison.h"

#include "DelphiFormat.h"
#include "Exceptions.h"
#include "KaveloTables.gen.h"
#include "NullValues.h"
#include "TCsvText.h"
#include "TDACDatabase.h"
#include "TResultTable.h"
#include "TRunStatuses.h"

#include <QFile>
#include <QHash>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

namespace {

// The file kind whose numbered per-substance files tell a run's substances; ReadCodes and
// WhyNotDrawn rely on it.
const char* const kConcentrationsTgt = "ConcentrationsTgt";

// The time of day is dropped before decoding, and only the calendar year is returned.
int YearOf(TDateTime aDate)
{
    int y, m, d;
    DecodeDate(std::floor(aDate), y, m, d);
    return y;
}

// The rows of one substance (or all rows) that fall in the year (0: all), as dates and values.
template <class TRecord, class TPasses>
TOverlaySeries Pick(const std::vector<TRecord>& aTable, double TRecord::*aField, int aYear, TPasses aPasses)
{
    // The year is the half-open range from 1 January of aYear to 1 January of the next year. For
    // aYear 2003, a row dated 2004-01-01 00:00 is left out. With aYear 0 both bounds are 0 and the
    // test below skips them.
    const TDateTime from = aYear ? EncodeDate(aYear, 1, 1) : 0;
    const TDateTime to = aYear ? EncodeDate(aYear + 1, 1, 1) : 0;
    TOverlaySeries s;
    // The whole table's size is an upper bound on what is kept.
    s.Dates.reserve(static_cast<qsizetype>(aTable.size()));
    s.Values.reserve(static_cast<qsizetype>(aTable.size()));
    for (const TRecord& r : aTable) {
        // A row is skipped when the predicate rejects it, such as another substance number, or
        // when a year is given and its date falls outside it.
        if (!aPasses(r) || (aYear && (r.Date < from || r.Date >= to))) continue;
        s.Dates.append(r.Date);
        s.Values.append(r.*aField);
    }
    return s;
}

QString YearText(int aYear)
{
    return aYear ? QString::number(aYear) : QStringLiteral("all years");
}

// A TDateTime counts days, with the time of day as the fraction. For example, 0.5 days gives 720
// minutes. Rounding makes points a few seconds apart share a minute in Csv.
long long MinuteOf(double aDate)
{
    return std::llround(aDate * 1440.0);
}

}  // namespace

// The rows are in the enum's order, because the quantity's integer value indexes the list, so a
// new enumerator needs its row at the same position. The last field is PerSubstance: true only for
// the concentration, the sediment content and the mass flux.
const TCompareQuantityInfo& CompareQuantityInfo(TCompareQuantity aQuantity)
{
    static const QList<TCompareQuantityInfo> infos = {
        {QStringLiteral("Concentration in water"), QStringLiteral("Concentration dissolved (µg.L⁻¹)"), QStringLiteral("ConcentrationWater"),
         true},
        {QStringLiteral("Content in sediment"), QStringLiteral("Content in sediment target layer 1 (µg.kg⁻¹ DW)"),
         QStringLiteral("ContentSediment"), true},
        {QStringLiteral("Water depth"), QStringLiteral("Water depth (m)"), QStringLiteral("WaterDepth"), false},
        {QStringLiteral("Discharge"), QStringLiteral("Discharge (m³.h⁻¹)"), QStringLiteral("Discharge"), false},
        {QStringLiteral("Lateral water flow"), QStringLiteral("Lateral water flow (m³.m⁻².h⁻¹)"), QStringLiteral("LateralWaterFlow"),
         false},
        {QStringLiteral("Mass flux"), QStringLiteral("Mass flux (g.m⁻².h⁻¹)"), QStringLiteral("MassFlux"), true},
    };
    return infos.at(static_cast<int>(aQuantity));
}

const QList<TCompareQuantity>& AllCompareQuantities()
{
    static const QList<TCompareQuantity> all = {TCompareQuantity::ConcentrationWater, TCompareQuantity::ContentSediment,
                                                TCompareQuantity::WaterDepth,         TCompareQuantity::Discharge,
                                                TCompareQuantity::LateralWaterFlow,   TCompareQuantity::MassFlux};
    return all;
}

QString TCompareRun::Name() const
{
    return Format("Run %d %s", {RunID, Caption});
}

// One slot per run, each null until Data first makes it.
TRunComparison::TRunComparison(QList<TCompareRun> aRuns) : FRuns(std::move(aRuns))
{
    FData.resize(static_cast<size_t>(FRuns.size()));
}

TRunComparison::~TRunComparison() = default;

// The selection and order of the runs come from TResultTable::ProjectRuns. A run missing from the
// RUNS table keeps SecondLayer false and years 0. A null start or end date also leaves its year at
// 0, which Years and Overlay treat as unknown.
QList<TCompareRun> TRunComparison::ProjectRuns(int aProjectID, const QList<int>& aRunIDs)
{
    const QVector<TResultRun> shown = TResultTable::ProjectRuns(aProjectID, aRunIDs);
    TdcRUNS runs(&TDACDatabaseConnection::GetSingleton().GetDACDatabase());
    runs.SetBoundFilter(QStringLiteral("PROJECTID=?"), {aProjectID});
    runs.Open(omReplace);
    QHash<int, const TdciRUNS*> byID;
    // The map holds pointers into runs, which are only used before runs goes out of scope at
    // return.
    for (int i = 0; i < runs.Count(); ++i) byID.insert(static_cast<int>(runs.Item(i)->RUNID()), runs.Item(i));
    QList<TCompareRun> result;
    for (const TResultRun& r : shown) {
        TCompareRun run;
        run.RunID = r.RunID;
        run.Caption = r.Caption;
        run.Status = r.Status;
        run.RunDir = r.RunDir;
        if (const TdciRUNS* row = byID.value(r.RunID, nullptr)) {
            run.SecondLayer = row->OPTTHICKNESSSEDIMENTOUTPUT2();
            if (!IsNullDouble(row->STARTDATE())) run.FirstYear = YearOf(row->STARTDATE());
            if (!IsNullDouble(row->ENDDATE())) run.LastYear = YearOf(row->ENDDATE());
        }
        result << run;
    }
    return result;
}

// std::vector::at throws std::out_of_range for an index outside the runs.
TRunComparison::TRunData& TRunComparison::Data(int aIndex)
{
    auto& data = FData.at(static_cast<size_t>(aIndex));
    if (!data) data = std::make_unique<TRunData>();
    return *data;
}

// CodesRead is set before reading, so a failure is remembered in CodesProblem and not retried.
// Files are probed as n = 0, 1, 2, … until the first missing one, and a code's position in Codes
// is its substance number. The catch clears any partial list so no run is matched against half its
// substances.
void TRunComparison::ReadCodes(int aIndex)
{
    TRunData& data = Data(aIndex);
    if (data.CodesRead) return;
    data.CodesRead = true;
    const TCompareRun& run = FRuns.at(aIndex);
    const QString root = QString::number(run.RunID);
    try {
        for (int n = 0;; ++n) {
            const QString path = TRead_KAVELOCSVFiles::SubstanceFileName(run.RunDir, root, kConcentrationsTgt, n);
            if (!QFile::exists(path)) break;
            data.Codes << TRead_KAVELOCSVFiles::SubstanceNameOf(path);
        }
        if (data.Codes.isEmpty()) data.CodesProblem = QStringLiteral("no concentrations output file to tell its substances");
    } catch (const std::exception& e) {
        data.Codes.clear();
        data.CodesProblem = QString::fromUtf8(e.what());
    }
}

// Only runs whose status has results are read. Codes are gathered in first-seen order: all of the
// first such run's codes, then any new codes of later runs appended.
QStringList TRunComparison::SubstanceCodes()
{
    QStringList codes;
    for (int i = 0; i < FRuns.size(); ++i) {
        if (!TRunStatuses::HasResults(FRuns.at(i).Status)) continue;
        ReadCodes(i);
        for (const QString& code : Data(i).Codes)
            if (!codes.contains(code)) codes << code;
    }
    return codes;
}

// Runs without results, with an unknown first year or with a last year before the first are
// skipped. The list runs without gaps from the earliest first year to the latest last year, so
// runs of 2001–2003 and 2006–2007 give 2001 to 2007. With no usable run, first stays 0 and the
// list is empty.
QList<int> TRunComparison::Years()
{
    int first = 0, last = 0;
    for (const TCompareRun& run : FRuns) {
        if (!TRunStatuses::HasResults(run.Status) || !run.FirstYear || run.LastYear < run.FirstYear) continue;
        first = first ? std::min(first, run.FirstYear) : run.FirstYear;
        last = std::max(last, run.LastYear);
    }
    QList<int> years;
    for (int y = first; first && y <= last; ++y) years << y;
    return years;
}

// The status checks come first and return before aSubstanceNo is touched, so the caller's initial
// value stands in that case. For a water-body quantity the number stays 0. For a per-substance one
// it is the code's position, and indexOf's -1 means the substance is absent.
QString TRunComparison::WhyNotDrawn(int aIndex, TCompareQuantity aQuantity, const QString& aSubstanceCode, int& aSubstanceNo)
{
    const TCompareRun& run = FRuns.at(aIndex);
    if (run.Status.isEmpty()) return QStringLiteral("not calculated");
    if (TRunStatuses::FromOtherInputs(run.Status))
        return Format("its results came from other inputs than it has now (\"%s\"): calculate again", {run.Status});
    if (!TRunStatuses::HasResults(run.Status)) return Format("no results (\"%s\")", {run.Status});
    aSubstanceNo = 0;
    const TCompareQuantityInfo& info = CompareQuantityInfo(aQuantity);
    if (info.PerSubstance) {
        ReadCodes(aIndex);
        const TRunData& data = Data(aIndex);
        if (!data.CodesProblem.isEmpty()) return data.CodesProblem;
        aSubstanceNo = static_cast<int>(data.Codes.indexOf(aSubstanceCode));
        if (aSubstanceNo < 0)
            return Format("no substance %s in its results (it has %s)", {aSubstanceCode, data.Codes.join(QStringLiteral(", "))});
    }
    const QString root = QString::number(run.RunID);
    using R = TRead_KAVELOCSVFiles;
    switch (aQuantity) {
    case TCompareQuantity::ConcentrationWater:
    case TCompareQuantity::ContentSediment: return QString();  // the codes came from these files
    case TCompareQuantity::WaterDepth:
    case TCompareQuantity::Discharge:
        // The file presence is checked here so a missing file becomes a reason and not a failure
        // in Series.
        return R::ExistsFileHydrology(run.RunDir, root) ? QString() : QStringLiteral("no hydrology output file");
    case TCompareQuantity::LateralWaterFlow:
    case TCompareQuantity::MassFlux:
        return R::ExistsFileLateralFluxes(run.RunDir, root, aSubstanceNo) ? QString() : QStringLiteral("no lateral fluxes output file");
    }
    // Reached only for a value outside the enumerators.
    return QString();
}

// The quantity picks which of the reader's files is ensured and, by pointer to member, which
// column is kept. Hydrology has no substance number, so every row passes. A read failure throws
// and is turned into a reason by Overlay.
TOverlaySeries TRunComparison::Series(int aIndex, TCompareQuantity aQuantity, int aSubstanceNo, int aYear)
{
    const TCompareRun& run = FRuns.at(aIndex);
    TRead_KAVELOCSVFiles& reader = Data(aIndex).Reader;
    const QString root = QString::number(run.RunID);
    const auto substance = [aSubstanceNo](const auto& r) { return r.SubstanceNo == aSubstanceNo; };
    const auto any = [](const auto&) { return true; };
    TOverlaySeries s;
    switch (aQuantity) {
    case TCompareQuantity::ConcentrationWater:
    case TCompareQuantity::ContentSediment:
        reader.EnsureReadFilesConcentrationsTgt(run.RunDir, root, aSubstanceNo, run.SecondLayer);
        s = Pick(reader.GetConcentrationsTgt(),
                 aQuantity == TCompareQuantity::ConcentrationWater ? &TConcentrationTgt::Con_diss : &TConcentrationTgt::Cnt_sed1, aYear,
                 substance);
        break;
    case TCompareQuantity::WaterDepth:
    case TCompareQuantity::Discharge:
        reader.EnsureReadFilesHydrology(run.RunDir, root);
        s = Pick(reader.GetHydrology(), aQuantity == TCompareQuantity::WaterDepth ? &THydrology::Water_depth : &THydrology::Discharge,
                 aYear, any);
        break;
    case TCompareQuantity::LateralWaterFlow:
    case TCompareQuantity::MassFlux:
        reader.EnsureReadFilesLateralFluxes(run.RunDir, root, aSubstanceNo);
        s = Pick(reader.GetLateralFluxes(),
                 aQuantity == TCompareQuantity::LateralWaterFlow ? &TLateralFluxes::Drain_flow : &TLateralFluxes::Drain_flux, aYear,
                 substance);
        break;
    }
    s.RunID = run.RunID;
    s.Name = run.Name();
    return s;
}

// Each run ends in exactly one of Series and LeftOut, in the runs' order. An exception from one
// run's files becomes that run's reason, so the other runs are still drawn. A water-body quantity
// gets no substance code and a title without one.
TOverlay TRunComparison::Overlay(TCompareQuantity aQuantity, const QString& aSubstanceCode, int aYear)
{
    const TCompareQuantityInfo& info = CompareQuantityInfo(aQuantity);
    TOverlay overlay;
    overlay.Quantity = aQuantity;
    overlay.SubstanceCode = info.PerSubstance ? aSubstanceCode : QString();
    overlay.Year = aYear;
    overlay.Title = info.PerSubstance ? Format("%s of %s (year=%s)", {info.Caption, aSubstanceCode, YearText(aYear)})
                                      : Format("%s (year=%s)", {info.Caption, YearText(aYear)});
    for (int i = 0; i < FRuns.size(); ++i) {
        const TCompareRun& run = FRuns.at(i);
        int substanceNo = 0;
        QString why = WhyNotDrawn(i, aQuantity, aSubstanceCode, substanceNo);
        if (why.isEmpty()) {
            try {
                // the water flow is the same in every substance's file: the parent's is read
                TOverlaySeries s = Series(i, aQuantity, aQuantity == TCompareQuantity::LateralWaterFlow ? 0 : substanceNo, aYear);
                if (!s.Dates.isEmpty()) {
                    overlay.Series << std::move(s);
                    continue;
                }
                // The period is named only when both a year was asked for and the run's first year
                // is known; otherwise the whole file is said to be empty.
                why = aYear && run.FirstYear ? Format("no results in %d (its period is %d to %d)", {aYear, run.FirstYear, run.LastYear})
                                             : QStringLiteral("no results in its output file");
            } catch (const std::exception& e) {
                why = QString::fromUtf8(e.what());
            }
        }
        overlay.LeftOut << TLeftOutRun{run.RunID, run.Name(), why};
    }
    return overlay;
}

QByteArray TRunComparison::Csv(const TOverlay& aOverlay)
{
    // The rows of the file are the union of every series' dates, rounded to minutes, sorted and
    // with duplicates removed.
    std::vector<long long> minutes;
    size_t total = 0;
    for (const TOverlaySeries& s : aOverlay.Series) total += static_cast<size_t>(s.Dates.size());
    minutes.reserve(total);
    for (const TOverlaySeries& s : aOverlay.Series)
        for (double d : s.Dates) minutes.push_back(MinuteOf(d));
    std::sort(minutes.begin(), minutes.end());
    minutes.erase(std::unique(minutes.begin(), minutes.end()), minutes.end());

    QByteArray out = "Date";
    for (const TOverlaySeries& s : aOverlay.Series) out += ',' + CsvField(s.Name);
    out += "\r\n";
    // a date, then per run a comma and at most 24 characters, then CR LF
    const qsizetype header = out.size();
    const qsizetype columns = aOverlay.Series.size();
    out.resize(header + static_cast<qsizetype>(minutes.size()) * (16 + 25 * columns + 2));
    char* p = out.data() + header;
    std::vector<qsizetype> next(static_cast<size_t>(columns), 0);
    TCsvMinuteText dates;
    for (long long minute : minutes) {
        p = dates.Write(p, minute);
        for (qsizetype c = 0; c < columns; ++c) {
            *p++ = ',';
            const TOverlaySeries& s = aOverlay.Series.at(c);
            qsizetype& at = next[static_cast<size_t>(c)];
            // a run's dates rise: the next of its points is the only one that can fall on this minute
            while (at < s.Dates.size() && MinuteOf(s.Dates[at]) < minute) ++at;
            // std::to_chars without a format writes the shortest text that reads back to the same
            // double. A series without a point on the minute leaves just its comma, giving an
            // empty field.
            if (at < s.Dates.size() && MinuteOf(s.Dates[at]) == minute) p = std::to_chars(p, p + 24, s.Values[at++]).ptr;
        }
        *p++ = '\r';
        *p++ = '\n';
    }
    // The difference between the cursor and the start of the buffer is the number of bytes
    // actually written.
    out.truncate(p - out.constData());
    return out;
}
