/*
 * Builds the TRunInput value for one run, so the formatter can write its model input file without
 * reading anything else. Gather reads the run row and the rows it points to inside one try block,
 * checks the substance with the plug-in, resolves option keys through Reference, reads upstream
 * correction factors, collects the compounds, and finally takes the output option and folders from
 * the settings. The FProjects, FSediments and similar hashes, FReferences and FHighSorption belong
 * to the gatherer object. Rows shared by several runs gathered with the same object are therefore
 * read from the database or plug-in once per key.
 */
#include "TRunInputGather.h"

#include "CommonKORAConstants.h"
#include "TApplicationSettings.h"
#include "TCollectionGenerator.h"
#include "TDACDatabase.h"
#include "THighSorption.h"
#include "TKORAInterface.h"

#include <algorithm>

using namespace TCollectionGenerator;
using namespace CommonKORAConstants;

namespace {

// Keys of the lateral-entry model reference table that select which soil metabolites get
// lateral-entry files; see ReadSubstance.
constexpr int kModelMACRO = 2;
constexpr int kModelPRZM = 3;
// Hydrology type key for which no upstream correction factors are read.
constexpr int kHydrologyConstant = 3;

// Joins an error message and its advice with "\n\r" in that order, so every message built here has
// the same two-part shape.
QString TwoLines(const QString& aFirst, const QString& aSecond)
{
    return aFirst + QStringLiteral("\n\r") + aSecond;
}

QString CodeOf(const QStringList& aInfo)
{
    return KORAInfoValue(aInfo, QStringLiteral("SubstanceCode"));
}

TDACDatabase& Database()
{
    return TDACDatabaseConnection::GetSingleton().GetDACDatabase();
}

// The substance and its metabolites are known to the plug-in and complete.
void CheckSubstance(const QString& aGUID)
{
    // The same incomplete flag is checked on the substance and on each metabolite.
    const QString attr = TKORAInterface::IncompleteAttributeName();
    QStringList info;
    TKORAInterface::GetSubstanceInfoListByGUID(aGUID, true, info);
    // An empty info list is how an unknown GUID shows up, so it is refused before the flag is
    // read.
    if (info.isEmpty())
        throw Exception(TwoLines(Format("Unknown substance found with substance GUID: \"%s\"", {aGUID}),
                                 QStringLiteral("Select an existing substance first")));
    const QString missing = QStringLiteral("Add the missing values before a calculation is possible");
    if (TKORAInterface::StrToBoolean(KORAInfoValue(info, attr)))
        throw Exception(TwoLines(Format("Incomplete substance found with substance code: \"%s\"", {CodeOf(info)}), missing));
    // Metabolites of all three compartments are checked, and the first incomplete one raises. The
    // water message differs from the others only by a colon.
    for (const int compartment : {CompartmentWater, CompartmentSediment, CompartmentSoil}) {
        TKORAEntryList metabolites;
        TKORAInterface::GetMetaboliteGUIDList(aGUID, compartment, true, true, metabolites);
        for (const TKORAEntry& m : metabolites) {
            if (!TKORAInterface::StrToBoolean(KORAInfoValue(m.Info, attr))) continue;
            const QString code = CodeOf(m.Info);
            throw Exception(TwoLines(compartment == CompartmentWater ? Format("Incomplete metabolite found: with substance code: \"%s\"", {code})
                                                                     : Format("Incomplete metabolite found: with substance code \"%s\"", {code}),
                                     missing));
        }
    }
}

// Appends the compounds reachable from aGUID to aAll and records "fraction parent -> child" lines
// for water and sediment formation. aLevel limits how many generations of soil metabolites are
// taken, depending on the lateral-entry type t.
void CollectMetabolites(const QString& aGUID, const QString& aCode, int aLevel, int aLatEntryType, QList<TRunInputSubstance>& aAll,
                        QStringList& aWaterPairs, QStringList& aSedimentPairs)
{
    const auto metabolites = [&aGUID](int aCompartment) {
        TKORAEntryList list;
        TKORAInterface::GetMetaboliteGUIDList(aGUID, aCompartment, true, false, list);
        return list;
    };
    const int t = aLatEntryType;
    // Traced from level 1: for t 1, only the first soil generation is added. For t 2, the first
    // and second generations are added; level 3 adds none. For other types, the first generation
    // is added with no recursion. Level 0 follows soil chains without limit when t is not 1.
    for (const TKORAEntry& m : metabolites(CompartmentSoil)) {
        if ((t == 1 && aLevel == 1) || (t != 1 && aLevel <= 2)) aAll << TRunInputSubstance{m.GUID, m.Info};
        if (aLevel == 0)
            CollectMetabolites(m.GUID, CodeOf(m.Info), 0, t, aAll, aWaterPairs, aSedimentPairs);
        else if (aLevel <= 2 && t == 2)
            CollectMetabolites(m.GUID, CodeOf(m.Info), aLevel + 1, t, aAll, aWaterPairs, aSedimentPairs);
    }
    // For type 1 the first soil generation is revisited at level 2. This adds no more soil
    // metabolites, but it does pick up their water and sediment metabolites.
    if (t == 1 && aLevel == 1)
        for (const TKORAEntry& m : metabolites(CompartmentSoil)) CollectMetabolites(m.GUID, CodeOf(m.Info), 2, t, aAll, aWaterPairs, aSedimentPairs);
    // Water and sediment metabolites are always added, and their whole chains are followed at
    // level 0.
    for (const auto& [compartment, pairs] : {std::pair{CompartmentWater, &aWaterPairs}, std::pair{CompartmentSediment, &aSedimentPairs}})
        for (const TKORAEntry& m : metabolites(compartment)) {
            const QString pair = Format("%-4s %s -> %s", {KORAInfoValue(m.Info, QStringLiteral("FraPrtDau")), aCode, CodeOf(m.Info)});
            // A pair reached along two paths is listed once, while aAll may hold duplicates that
            // Compounds removes later.
            if (!pairs->contains(pair)) *pairs << pair;
            aAll << TRunInputSubstance{m.GUID, m.Info};
            CollectMetabolites(m.GUID, CodeOf(m.Info), 0, t, aAll, aWaterPairs, aSedimentPairs);
        }
}

// The soil metabolites whose lateral-entry files a drainage (one) or run-off (two) run names.
void CollectSoilMetabolites(const QString& aGUID, int aRemaining, QList<TRunInputSubstance>& aList)
{
    // Depth first with at most two entries: with aRemaining 2, parent soil metabolites A and B and
    // A's metabolite A1 give {A, A1}, and B is dropped because the list is full.
    if (aRemaining <= 0) return;
    TKORAEntryList metabolites;
    TKORAInterface::GetMetaboliteGUIDList(aGUID, CompartmentSoil, true, false, metabolites);
    for (const TKORAEntry& m : metabolites) {
        // A GUID already listed is skipped without spending aRemaining.
        if (std::any_of(aList.begin(), aList.end(), [&m](const TRunInputSubstance& s) { return s.GUID == m.GUID; })) continue;
        if (aList.size() >= 2) return;
        aList << TRunInputSubstance{m.GUID, m.Info};
        if (--aRemaining > 0) CollectSoilMetabolites(m.GUID, aRemaining, aList);
    }
}

}  // namespace

TRunInputGather::TRunInputGather() = default;
TRunInputGather::~TRunInputGather() = default;

template <class TDc>
TReferenceRow TRunInputGather::Reference(const char* aTable, const char* aKeyColumn, qint64 aKey)
{
    // Keyed by table name and key, so equal keys in different tables stay apart.
    const QPair<QString, qint64> key{QString::fromLatin1(aTable), aKey};
    const auto known = FReferences.constFind(key);
    if (known != FReferences.constEnd()) return *known;
    TReferenceRow row{key.first, QString::fromLatin1(aKeyColumn), aKey, false, QString()};
    TDc list(&Database());
    list.SetBoundFilter(row.KeyColumn + QStringLiteral("=?"), {aKey});
    list.Open(omReplace);
    // An unknown key is kept with Found false and an empty caption, and it is cached as well, so
    // it is queried once.
    if (list.Count() > 0) {
        row.Found = true;
        // Application methods use their METHOD text with spaces turned into underscores, since
        // that table is read for METHOD instead of CAPTION.
        if constexpr (std::is_same_v<TDc, TdcFOCUSPRZMAPPLICATIONMETHODS>)
            row.Caption = list.Item(0)->METHOD().replace(QLatin1Char(' '), QLatin1Char('_'));
        else
            row.Caption = list.Item(0)->CAPTION();
    }
    FReferences.insert(key, row);
    return row;
}

// Whether a substance has any high-Koc compound, computed once per GUID.
bool TRunInputGather::HighSorption(const QString& aSubstanceGUID)
{
    const auto it = FHighSorption.constFind(aSubstanceGUID);
    if (it != FHighSorption.constEnd()) return *it;
    const bool high = !THighSorption::HighKocCompounds(aSubstanceGUID).isEmpty();
    FHighSorption.insert(aSubstanceGUID, high);
    return high;
}

template <class TRow, class TRead>
const TRow& TRunInputGather::Shared(QHash<qint64, TRow>& aRows, qint64 aKey, TRead aRead)
{
    auto known = aRows.constFind(aKey);
    // aRead runs only on a miss, so the first run with a given key pays the read and later runs
    // get the cached row.
    if (known == aRows.constEnd()) known = aRows.insert(aKey, aRead());
    return *known;
}

TRunInput TRunInputGather::Gather(int aRunID, std::optional<bool> aHighSorption)
{
    TRunInput in;
    in.RunID = aRunID;
    std::unique_ptr<TdcRUNS> run;
    // Failures while reading rows are rethrown with a common prefix. CheckSubstance runs after the
    // block, so its messages stay unprefixed.
    try {
        run = GenRun(aRunID, true);
        KAVELO_ASSERT(run->Count() > 0, Format("TdcRUNS: no row with RUNID=%d", {aRunID}));
        TdciRUNS* r = run->Item(0);
        in.Run = RowOf(*r);
        in.InitialSediment = RowsOf(*r->INITIALCONCSEDIMENT());
        const TRowRUNS& row = in.Run;
        in.Project = Shared(FProjects, row.PROJECTID(), [&] { return RowOf(*GenProject(row.PROJECTID())->Item(0)); });
        in.Location = Shared(FLocations, row.LOCATIONID(), [&] { return RowOf(*GenLocation(row.LOCATIONID())->Item(0)); });
        // a calculation sends the runs of a FOCUS project with a compound of high sorption to the thinner sediment
        in.HighSorptionSediment = aHighSorption ? *aHighSorption : in.Project.FOCUS() && HighSorption(row.SUBSTANCEGUID());
        // The sediment key decides the cache entry, so all high-sorption runs share one cached
        // sediment.
        const int sedimentID = in.HighSorptionSediment ? THighSorption::HighSorptionSedimentID : in.Location.SEDIMENTID();
        const TSediment& sediment = Shared(FSediments, sedimentID, [&] {
            return TSediment{RowOf(*GenSediment(sedimentID)->Item(0)), RowsOf(*GenSedimentBuildingBlocks(sedimentID))};
        });
        in.Sediment = sediment.Row;
        in.Horizons = sediment.Horizons;
        in.WaterLayers = Shared(FWaterLayers, in.Location.WATERLAYERID(), [&] { return RowsOf(*GenWaterLayer(in.Location.WATERLAYERID())); });
        in.Crop = Shared(FCrops, row.CROPID(), [&] { return RowOf(*GenCrop(row.CROPID())->Item(0)); });
        const TScheme& scheme = Shared(FSchemes, row.APPLICATIONSCHEMEID(), [&] {
            const int id = row.APPLICATIONSCHEMEID();
            return TScheme{RowOf(*GenApplicationScheme(id)->Item(0)), RowsOf(*GenAbsoluteApplications(id)), GetPATDateList(id)};
        });
        in.Scheme = scheme.Row;
        in.Applications = scheme.Applications;
        in.TimedApplicationDates = scheme.TimedDates;
        // Caches only whether the run's lateral-entry type row exists; the result is not stored in
        // the input.
        Shared(FLateralEntryTypes, row.LATERALENTRYTYPEID(), [&] { return GenLateralEntryType(row.LATERALENTRYTYPEID())->Count() > 0; });
        in.Mitigation = TRunMitigation::OfRun(Database(), aRunID);
    } catch (const Exception& e) {
        throw Exception(QStringLiteral("Unable to fill collections ") + e.Message());
    }
    CheckSubstance(in.Run.SUBSTANCEGUID());

    for (const TRowSEDIMENTXBUILDINGBLOCK& h : in.Horizons) {
        const int id = h.BUILDINGBLOCKID();
        // Each building block named by a horizon is copied into the input once, even when several
        // horizons use it.
        if (!in.BuildingBlocks.contains(id))
            in.BuildingBlocks.insert(id, Shared(FBuildingBlocks, id, [id] { return RowOf(*GenBuildingBlock(id)->Item(0)); }));
    }
    const TRowRUNS& r = in.Run;
    // Hydrology type and dispersion come from the first water layer, so at least one water layer
    // is required.
    const TRowWATERLAYER& w = in.WaterLayers.first();
    in.LoadingHourDay = Reference<TdcLOADINGHOURDAY>("LOADINGHOURDAY", "OPTLOADINGHOURDAY", r.OPTLOADINGHOURDAY());
    in.HydrologyOption = Reference<TdcHYDROLOGYOPTIONS>("HYDROLOGYOPTIONS", "OPTSIMHYDROLOGY", r.OPTSIMHYDROLOGY());
    in.TimeStep = Reference<TdcTIMSTP>("TIMSTP", "OPTTIMSTP", r.OPTTIMSTP());
    in.HydrologyType = Reference<TdcHYDROLOGYTYPE>("HYDROLOGYTYPE", "HYDROLOGYTYPEID", w.HYDROLOGYTYPEID());
    in.Dispersion = Reference<TdcDISPERSION>("DISPERSION", "OPTDIS", w.OPTDIS());
    in.SedimentProperties = Reference<TdcSEDPROPERTIES>("SEDPROPERTIES", "OPTSEDPROPERTIES", in.Sediment.OPTSEDPROPERTIES());
    in.LateralEntryModel = Reference<TdcLATERALENTRYMODEL>("LATERALENTRYMODEL", "OPTLATERALENTRYMODEL", r.OPTLATENTRYMODEL());
    in.PrintTimeStep = Reference<TdcDELTIMPRN>("DELTIMPRN", "OPTDELTIMPRN", r.OPTDELTIMPRN());
    in.TargetLayer = Reference<TdcTARGETLAYER>("TARGETLAYER", "OPTTARGETLAYER", r.OPTTARGETLAYER());
    // Application method captions are needed only for schemes with timed application dates.
    if (!in.TimedApplicationDates.isEmpty())
        for (const TRowABSOLUTEAPPLICATIONS& a : in.Applications) {
            const int method = a.FOCUSPRZMAPPLICATIONMETHODID();
            if (!in.ApplicationMethods.contains(method))
                in.ApplicationMethods.insert(
                    method, Reference<TdcFOCUSPRZMAPPLICATIONMETHODS>("FOCUSPRZMAPPLICATIONMETHODS", "APPLICATIONMETHODID", method));
        }
    if (w.HYDROLOGYTYPEID() != kHydrologyConstant) {
        // Read from the run item still held in run, ordered by CFID, and each factor is paired
        // with its substance's code.
        TdcCFMETABOLITEUPSTREAMCATCHMENT* factors = run->Item(0)->CFMETABOLITEUPSTREAMCATCHMENT();
        factors->SetOrderBy(QStringLiteral("CFID"));
        factors->Open(omReplace);
        for (const TRowCFMETABOLITEUPSTREAMCATCHMENT& f : RowsOf(*factors)) {
            QStringList info;
            TKORAInterface::GetSubstanceInfoListByGUID(f.SUBSTANCEGUID(), false, info);
            in.UpstreamFactors << TUpstreamFactor{f, CodeOf(info)};
        }
    }
    ReadSubstance(in);

    const TApplicationSettings& settings = TApplicationSettings::GetSingleton();
    // An output option set on the gatherer wins. Otherwise the saved setting is used when settings
    // exist, and SelectedPerRun when they don't.
    in.OutputOption = FOutputOption                   ? *FOutputOption
                      : TApplicationSettings::Created() ? TExecuteOptions::LoadOutputOption(settings)
                                                        : TOutputOption::SelectedPerRun;
    in.DataDir = settings.KaveloDataDir();
    in.DriveRoot = settings.DriveRoot();
    return in;
}

void TRunInputGather::ReadSubstance(TRunInput& aInput)
{
    const QString guid = aInput.Run.SUBSTANCEGUID();
    QStringList info;
    TKORAInterface::GetSubstanceInfoListByGUID(guid, false, info);
    aInput.SubstanceCode = CodeOf(info);
    aInput.Compounds = Compounds(guid, aInput.Run.LATERALENTRYTYPEID(), &aInput.WaterPairs, &aInput.SedimentPairs);
    // Only MACRO and PRZM models name soil metabolite files: one generation for MACRO, two for
    // PRZM.
    if (aInput.LateralEntryModel.Found && (aInput.LateralEntryModel.Key == kModelMACRO || aInput.LateralEntryModel.Key == kModelPRZM))
        CollectSoilMetabolites(guid, aInput.LateralEntryModel.Key == kModelMACRO ? 1 : 2, aInput.SoilMetabolites);
}

QList<TRunInputSubstance> TRunInputGather::Compounds(const QString& aGUID, int aLatEntryType, QStringList* aWaterPairs,
                                                     QStringList* aSedimentPairs)
{
    QStringList parentInfo;
    TKORAInterface::GetSubstanceInfoListByGUID(aGUID, false, parentInfo);
    // An unknown parent yields no compounds, and the pair lists are left untouched.
    if (parentInfo.isEmpty()) return {};
    const QString parentCode = CodeOf(parentInfo);
    QList<TRunInputSubstance> all{{aGUID, parentInfo}};
    QStringList waterPairs, sedimentPairs;
    CollectMetabolites(aGUID, parentCode, 1, aLatEntryType, all, waterPairs, sedimentPairs);
    if (aWaterPairs) *aWaterPairs = waterPairs;
    if (aSedimentPairs) *aSedimentPairs = sedimentPairs;
    QList<TRunInputSubstance> once;
    QStringList codes;
    // The parent comes first, entries without info are skipped, and the first entry for each
    // substance code is kept, so a metabolite reached twice appears once.
    for (const TRunInputSubstance& s : all) {
        if (s.Info.isEmpty()) continue;
        const QString code = CodeOf(s.Info);
        if (codes.contains(code)) continue;
        codes << code;
        once << s;
    }
    return once;
}
