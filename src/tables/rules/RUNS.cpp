// The rules of a run: its validation, its copy, and the detail rows every
// stored run has (its output variables and its status row).
#include "DateTimeUtils.h"
#include "RUNPRINTVARIABLES.gen.h"
#include "RUNPRINTVARIABLESDICTIONARY.gen.h"
#include "RUNS.gen.h"
#include "RUNSTATUS.gen.h"
#include "TPrintDefaults.h"
#include "TRunRules.h"

#include <QLocale>

#include <cmath>
#include <optional>

namespace {
// The reference rows of LATERALENTRYTYPE and LATERALENTRYMODEL.
constexpr int kTypeDrainage = 1;
constexpr int kTypeRunoff = 2;
constexpr int kModelMACRO = 2;
constexpr int kModelPRZM = 3;
constexpr int kModelDriftOnly = 4;

QString ModelCaption(int aModel)
{
    switch (aModel) {
    case kModelMACRO: return QStringLiteral("MACRO");
    case kModelPRZM: return QStringLiteral("PRZM");
    case kModelDriftOnly: return QStringLiteral("DriftOnly");
    default: return QString::number(aModel);
    }
}

QString TypeCaption(int aType)
{
    switch (aType) {
    case kTypeDrainage: return QStringLiteral("Drainage");
    case kTypeRunoff: return QStringLiteral("Runoff");
    default: return QStringLiteral("Spray drift only");
    }
}
}  // namespace

QString LateralEntryWarning(const TdciRUNS& aRun)
{
    const int type = aRun.LATERALENTRYTYPEID(), model = aRun.OPTLATENTRYMODEL();
    if (model == kModelDriftOnly && (type == kTypeDrainage || type == kTypeRunoff))
        return Format("Type %s: its entries are ignored, Model DriftOnly calculates spray drift entries only (tab Entries).",
                      {TypeCaption(type)});
    if ((model == kModelMACRO && type != kTypeDrainage) || (model == kModelPRZM && type != kTypeRunoff))
        return Format("Type %s does not go with Model %s: Model %s reads %s entries (tab Entries).",
                      {TypeCaption(type), ModelCaption(model), ModelCaption(model), model == kModelMACRO ? "drainage" : "run-off"});
    return QString();
}

QString WarmUpWarning(const TdciRUNS& aRun)
{
    if (IsNullDouble(aRun.STARTDATE()) || IsNullDouble(aRun.ENDDATE()) || aRun.INITYEARS() <= 0) return QString();
    // the model evaluates the whole calendar years after the warm-up
    const int first = DateTimeToQDate(aRun.STARTDATE()).year(), last = DateTimeToQDate(aRun.ENDDATE()).year();
    if (last >= first + aRun.INITYEARS()) return QString();
    return Format("Warm-up period of %d years leaves no year to evaluate: the simulation runs from %d to %d and the evaluation "
                  "would begin in %d (tab Simulation Control).",
                  {aRun.INITYEARS(), first, last, first + aRun.INITYEARS()});
}

const QList<TRunValueRange>& RunValueRanges()
{
    static const QList<TRunValueRange> ranges{
        {QStringLiteral("STARTDISTANCEENTRIES"), 0.0, 10000.0, QStringLiteral("m"), "Start position out of range [0 .. 10000]"},
        {QStringLiteral("ENDDISTANCEENTRIES"), 0.0, 10000.0, QStringLiteral("m"), "End position out of range [0 .. 10000]"},
        {QStringLiteral("RATIOINFILTRATION"), 0.0, 1.0, QStringLiteral("-"), "Ratio infiltration in soil out of range [0 .. 1]"},
        {QStringLiteral("THICKNESSSEDEROADDED"), 0.00001, 1.0, QStringLiteral("m"), "Thickness sediment layer out of range [0.00001 .. 1]"},
        {QStringLiteral("RATIOUPSTREAMBOUND"), 0.0, 1.0, QStringLiteral("-"), "Ratio of upstream catchment out of range [0 .. 1]"},
        {QStringLiteral("FRAMETFORDRARNFUPS"), 0.0, 1.0, QStringLiteral("-"),
         "Fraction metabolite formed in water from  drainage or runoff mass in upstream catchment out of range [0 .. 1]"},
        {QStringLiteral("XCRPWATSYSTTOP"), 0.0, 1000.0, QStringLiteral("m"),
         "Distance between crop and top of waterbody out of range [0 .. 1000]"},
        {QStringLiteral("FRAATMDEPCUM24H"), 0.0, 1.0, QStringLiteral("-"),
         "Cummulative fraction of atmospheric deposition out of range [0 .. 1]"},
        {QStringLiteral("TIMESTEPHYDROLOGY"), 0.001, 3600.0, QStringLiteral("s"), "Hydrology time step out of range [0.001 .. 3600]"},
        {QStringLiteral("TIMSTPWAT"), 0.001, 3600.0, QStringLiteral("s"), "Water layer time step out of range [0.001 .. 3600]"},
        {QStringLiteral("TIMESTEPSEDIMENT"), 0.001, 3600.0, QStringLiteral("s"), "Sediment layer timestep out of range [0.001 .. 3600]"},
        {QStringLiteral("THICKNESSSEDIMENTOUTPUT1"), 0.00001, 1.0, QStringLiteral("m"), "Depth of first layer out of range [0.00001 .. 1]"},
        {QStringLiteral("THICKNESSSEDIMENTOUTPUT2"), 0.00001, 1.0, QStringLiteral("m"),
         "Depth of second layer out of range [0.00001 .. 1]"},
    };
    return ranges;
}

void SetNewRunDefaults(TdciRUNS& aRun)
{
    QDateTime start(QDate(1975, 1, 1), QTime(0, 0)), end(QDate(1994, 12, 31), QTime(0, 0));
    if (aRun.PROJECTID() != NullInteger && aRun.Owner()) {
        // the user's runs of a project mostly share one period
        TDACStatement query;
        aRun.Owner()->DBNotOwned()->OpenQuery(
            QStringLiteral("SELECT FIRST 1 STARTDATE, ENDDATE FROM RUNS WHERE PROJECTID=? AND ENDDATE>STARTDATE ORDER BY RUNID DESC"),
            {aRun.PROJECTID()}, query);
        if (query->Next()) {
            start = query->Value(0).toDateTime();
            end = query->Value(1).toDateTime();
        }
        query->Close();
    }
    aRun.SetValue(QStringLiteral("STARTDATE"), start);
    aRun.SetValue(QStringLiteral("ENDDATE"), end);
    aRun.SetFRAATMDEPCUM24H(0.0);
    // daily rows of the concentrations: what an assessment reads (a few MB for twenty years); hourly
    // rows of all six files are some 680 MB a run, chosen when they are wanted
    aRun.SetValue(QStringLiteral("OPTDELTIMPRN"), 2);  // Day
    aRun.SetValue(QStringLiteral("CONCENTRATIONSTGT"), true);
    for (const char* output : {"MASSBALWATERLAYER", "MASSBALSEDIMENT", "DISTRIBUTION", "HYDROLOGY", "LATERALFLUXES"})
        aRun.SetValue(QLatin1String(output), false);
}

void TdciRUNS::ValidateRules()
{
    // not a user-correctable refusal: Validate(false) lets it through
    if (IsNullDouble(FINITIALCONCWLNew)) throw Exception(QStringLiteral("Initial concentration water layer should have a value."));
    Refuse(FCAPTIONNew.trimmed().isEmpty(), "Run Name cannot be empty");
    Refuse(FLOCATIONIDNew == NullInteger, "Please select a Location");
    Refuse(FSUBSTANCEGUIDNew.trimmed().isEmpty(), "Please select a Substance");
    Refuse(FAPPLICATIONSCHEMEIDNew == NullInteger, "Please select an Application scheme");
    Refuse(FENDDATENew < FSTARTDATENew, "Begin date simulation after end date simulation");
    // Refused only where the user changes them: a row stored before these checks
    // still takes its status and other changes.
    const bool inserted = ItemState() == isInserted;
    // the model needs a period to simulate
    Refuse((inserted || FSTARTDATENew != FSTARTDATEOld || FENDDATENew != FENDDATEOld) && FENDDATENew == FSTARTDATENew,
           "Begin date simulation equals end date simulation");
    // the input file names the entry file of a drainage or run-off model: without it the model reads a folder
    if ((inserted || FLATENTRYFILENew != FLATENTRYFILEOld || FOPTLATENTRYMODELNew != FOPTLATENTRYMODELOld) &&
        FLATENTRYFILENew.trimmed().isEmpty() && (FOPTLATENTRYMODELNew == kModelMACRO || FOPTLATENTRYMODELNew == kModelPRZM))
        throw EDACStateValueError(Format("File name cannot be empty: Model %s reads the %s entries from it (tab Entries)",
                                         {ModelCaption(FOPTLATENTRYMODELNew),
                                          FOPTLATENTRYMODELNew == kModelMACRO ? "drainage" : "run-off and erosion"}));
    for (const TRunValueRange& range : RunValueRanges()) {
        // the print step comes between the time steps and the target layers
        if (range.Column == QLatin1String("THICKNESSSEDIMENTOUTPUT1"))
            Refuse(FTIMESTEPOUTPUTNew <= 0, "Print time step cannot be less than 1");
        if (range.Column == QLatin1String("THICKNESSSEDIMENTOUTPUT2") && !FOPTTHICKNESSSEDIMENTOUTPUT2New) continue;
        CheckRange(VariantToDouble(Value(range.Column), range.Column.toLatin1().constData()), range.Low, range.High, range.Message);
    }
    Refuse(!(FINITIALCONCWLNew >= 0), "Initial concentration water layer cannot be less than 0");
    Refuse(FINITYEARSNew < 0, "Warm-up period cannot be less than 0");
}

void TdciRUNS::CopyRules(const TdciRUNS&, TdciRUNS& aCopy) const
{
    aCopy.FCREATIONDATENew = Now();
    aCopy.FMODIFICATIONDATENew = Now();
}

namespace {
// The run's first output-variable row: every flag as the dictionary's print default.
void InsertDefaultPrintVariables(TdcRUNPRINTVARIABLES& aList, TDACDatabase* aDB)
{
    std::optional<TPrintDefaults> own;
    const TPrintDefaults* defaults = TPrintDefaultsScope::Active(aDB);
    if (!defaults) defaults = &own.emplace(aDB);
    TdciRUNPRINTVARIABLES* row = aList.Item(aList.Insert());
    for (const QString& flag : TdciRUNPRINTVARIABLES::FlagNames()) row->SetFlag(flag, defaults->Default(flag));
    row->Save();
}

thread_local TPrintDefaultsScope* tlInnermostScope = nullptr;

// Gives a just created detail list the row it must hold, when it has none. On
// an error the unsaved row and the list are dropped, so the next call tries again.
template <class TDc>
void EnsureDetailRow(std::unique_ptr<TDc>& aList, const std::function<void(TDc&)>& aInsert)
{
    try {
        aList->Open(omReplace);
        if (!aList->HasItems()) {
            try {
                aInsert(*aList);
            } catch (...) {
                aList->CancelChanges();
                throw;
            }
        }
        aList->Close();
    } catch (...) {
        aList.reset();
        throw;
    }
}
}  // namespace

TPrintDefaults::TPrintDefaults(TDACDatabase* aDB)
{
    TdcRUNPRINTVARIABLESDICTIONARY dictionary(aDB);
    dictionary.Open(omReplace);
    for (int i = 0; i < dictionary.Count(); ++i)
        FDefaults.insert(dictionary.Item(i)->VARIABLENAME().toUpper(), dictionary.Item(i)->PRINTDEFAULT());
    dictionary.Close();
}

bool TPrintDefaults::Default(const QString& aFlag) const
{
    const auto it = FDefaults.constFind(aFlag.toUpper());
    KAVELO_ASSERT(it != FDefaults.constEnd(), Format("%s.%s : No dictionary row for %s", {"TdciRUNS", "RUNPRINTVARIABLES", aFlag}));
    return it.value();
}

TPrintDefaultsScope::TPrintDefaultsScope(TDACDatabase* aDB) : FDB(aDB), FDefaults(aDB), FPrevious(tlInnermostScope)
{
    tlInnermostScope = this;
}

TPrintDefaultsScope::~TPrintDefaultsScope()
{
    tlInnermostScope = FPrevious;
}

const TPrintDefaults* TPrintDefaultsScope::Active(const TDACDatabase* aDB)
{
    for (const TPrintDefaultsScope* s = tlInnermostScope; s; s = s->FPrevious)
        if (s->FDB == aDB) return &s->FDefaults;
    return nullptr;
}

TdcRUNPRINTVARIABLES* TdciRUNS::RUNPRINTVARIABLES()
{
    const bool first = !FRUNPRINTVARIABLES;
    TdcRUNPRINTVARIABLES* list = RUNPRINTVARIABLESList();
    if (first)
        EnsureDetailRow<TdcRUNPRINTVARIABLES>(FRUNPRINTVARIABLES, [this](TdcRUNPRINTVARIABLES& aList) {
            if (ItemState() == isInserted)
                throw Exception(Format("%s.%s : Wrong state for getting details", {ClassName(), "RUNPRINTVARIABLES"}));
            InsertDefaultPrintVariables(aList, Owner()->DBNotOwned());
        });
    if (Owner()->ObjectListLocked() || IsLocked()) list->SetObjectListLocked(true);
    return list;
}

TdcRunStatus* TdciRUNS::RunStatus()
{
    const bool first = !FRunStatus;
    TdcRunStatus* list = RunStatusList();
    // a stored run gets its status row, keyed by the run, when first asked
    if (first && ItemState() != isInserted)
        EnsureDetailRow<TdcRunStatus>(FRunStatus, [](TdcRunStatus& aList) { aList.Item(aList.Insert())->Save(); });
    if (Owner()->ObjectListLocked() || IsLocked()) list->SetObjectListLocked(true);
    return list;
}
