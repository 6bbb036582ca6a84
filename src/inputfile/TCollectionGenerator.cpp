/*
 * Builds the table collections a model input file is written from. Each Gen function goes through
 * OpenOn, which binds one key value to a "COLUMN=?" filter on the shared database, sets an
 * optional order and opens the collection; for lookups that must exist it asserts that a row was
 * found. GenRun can also open each run's initial sediment and water-layer contents. The date
 * helpers turn stored dates into the two text forms used here and read the numeric form back.
 */
#include "TCollectionGenerator.h"

#include "TDACDatabase.h"

#include <cstdlib>

namespace TCollectionGenerator {

namespace {

// Every collection opened here uses the one database of the singleton connection.
TDACDatabase* Database()
{
    return &TDACDatabaseConnection::GetSingleton().GetDACDatabase();
}

// The ID is a bound parameter, not spliced into the filter text, and a null aOrderBy leaves the
// order unset. Example: GenProject(7) opens PROJECTS with PROJECTID=7 and asserts when no row has
// it; GenRun and the application lists may come back empty.
template <class TDc>
std::unique_ptr<TDc> OpenOn(const char* aColumn, qint64 aID, const char* aOrderBy, bool aMustFind)
{
    auto list = std::make_unique<TDc>(Database());
    list->SetBoundFilter(QString::fromLatin1(aColumn) + QStringLiteral("=?"), {aID});
    if (aOrderBy) list->SetOrderBy(QString::fromLatin1(aOrderBy));
    list->Open(omReplace);
    KAVELO_ASSERT(!aMustFind || list->Count() > 0,
                  Format("%s: no row with %s=%d", {list->ClassName(), QString::fromLatin1(aColumn), aID}));
    return list;
}

// Fixed English abbreviations, indexed by month minus one, whatever the locale.
const char* const kMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// What Format's "%.2d" writes, without parsing a format for every date of every application
QString TwoDigits(int aValue)
{
    // 5 gives "05", 12 gives "12" and -3 gives "-03"; the value is widened before std::abs, so the
    // smallest int does not overflow.
    const QString digits = QString::number(std::abs(static_cast<qint64>(aValue)));
    return (aValue < 0 ? QStringLiteral("-") : QString()) + (digits.size() < 2 ? QLatin1Char('0') + digits : digits);
}

}  // namespace

std::unique_ptr<TdcRUNS> GenRun(int aRunID, bool aWithChildren)
{
    auto runs = OpenOn<TdcRUNS>("RUNID", aRunID, nullptr, false);
    if (aWithChildren)
        for (int i = 0; i < runs->Count(); ++i) {
            TdciRUNS* run = runs->Item(i);
            // the model takes the profile by increasing depth only, however it was entered
            run->INITIALCONCSEDIMENT()->SetOrderBy(QStringLiteral("RUNID, DEPTH, INITIALCONCSEDIMENTID"));
            run->INITIALCONCSEDIMENT()->Open(omReplace);
            run->dcINITIALCONCWL()->SetOrderBy(QStringLiteral("RUNID, INITIALCONCWLID"));
            run->dcINITIALCONCWL()->Open(omReplace);
        }
    return runs;
}

std::unique_ptr<TdcPROJECTS> GenProject(int aID) { return OpenOn<TdcPROJECTS>("PROJECTID", aID, nullptr, true); }
std::unique_ptr<TdcLOCATIONS> GenLocation(int aID) { return OpenOn<TdcLOCATIONS>("LOCATIONID", aID, nullptr, true); }
// These lookups are ordered by their own key, so their rows come in a fixed order.
std::unique_ptr<TdcSEDIMENT> GenSediment(int aID) { return OpenOn<TdcSEDIMENT>("SEDIMENTID", aID, "SEDIMENTID", true); }
std::unique_ptr<TdcSEDIMENTXBUILDINGBLOCK> GenSedimentBuildingBlocks(int aID)
{
    return OpenOn<TdcSEDIMENTXBUILDINGBLOCK>("SEDIMENTID", aID, "LAYERID", true);
}
std::unique_ptr<TdcBUILDINGBLOCKS> GenBuildingBlock(int aID)
{
    return OpenOn<TdcBUILDINGBLOCKS>("BUILDINGBLOCKID", aID, "BUILDINGBLOCKID", true);
}
std::unique_ptr<TdcWATERLAYER> GenWaterLayer(int aID) { return OpenOn<TdcWATERLAYER>("WATERLAYERID", aID, nullptr, true); }
std::unique_ptr<TdcHYDROLOGYTYPE> GenHydrologyType(int aID) { return OpenOn<TdcHYDROLOGYTYPE>("HYDROLOGYTYPEID", aID, nullptr, true); }
// The option lookups filter on an OPT column with the option number given.
std::unique_ptr<TdcLOADINGHOURDAY> GenLoadingHourDay(int aID) { return OpenOn<TdcLOADINGHOURDAY>("OPTLOADINGHOURDAY", aID, nullptr, true); }
std::unique_ptr<TdcDELTIMPRN> GenDelTimPrn(int aID) { return OpenOn<TdcDELTIMPRN>("OPTDELTIMPRN", aID, nullptr, true); }
std::unique_ptr<TdcTARGETLAYER> GenTargetLayer(int aID) { return OpenOn<TdcTARGETLAYER>("OPTTARGETLAYER", aID, nullptr, true); }
std::unique_ptr<TdcHYDROLOGYOPTIONS> GenHydrologyOptions(int aID) { return OpenOn<TdcHYDROLOGYOPTIONS>("OPTSIMHYDROLOGY", aID, nullptr, true); }
std::unique_ptr<TdcTIMSTP> GenTimStp(int aID) { return OpenOn<TdcTIMSTP>("OPTTIMSTP", aID, nullptr, true); }
std::unique_ptr<TdcSEDPROPERTIES> GenSedProperties(int aID) { return OpenOn<TdcSEDPROPERTIES>("OPTSEDPROPERTIES", aID, nullptr, true); }
std::unique_ptr<TdcLATERALENTRYMODEL> GenLateralEntryModel(int aID)
{
    return OpenOn<TdcLATERALENTRYMODEL>("OPTLATERALENTRYMODEL", aID, nullptr, true);
}
std::unique_ptr<TdcFOCUSCROPS> GenCrop(int aID) { return OpenOn<TdcFOCUSCROPS>("CROPID", aID, nullptr, true); }
std::unique_ptr<TdcAPPLICATIONSCHEMES> GenApplicationScheme(int aID)
{
    return OpenOn<TdcAPPLICATIONSCHEMES>("APPLICATIONSCHEMEID", aID, nullptr, true);
}
std::unique_ptr<TdcABSOLUTEAPPLICATIONS> GenAbsoluteApplications(int aID)
{
    // the key keeps the order of entry, which is the order the scheme was made in
    return OpenOn<TdcABSOLUTEAPPLICATIONS>("APPLICATIONSSCHEMEID", aID, "ABSOLUTEAPPLICATIONID", false);
}
std::unique_ptr<TdcLATERALENTRYTYPE> GenLateralEntryType(int aID) { return OpenOn<TdcLATERALENTRYTYPE>("TYPEID", aID, nullptr, true); }
std::unique_ptr<TdcDISPERSION> GenDispersion(int aID) { return OpenOn<TdcDISPERSION>("OPTDIS", aID, nullptr, true); }

QString ApplicationMethodName(int aID)
{
    auto methods = OpenOn<TdcFOCUSPRZMAPPLICATIONMETHODS>("APPLICATIONMETHODID", aID, nullptr, true);
    // Takes the first matching row's METHOD, so "a b" becomes "a_b".
    return methods->Item(0)->METHOD().replace(QLatin1Char(' '), QLatin1Char('_'));
}

QString FormatDateDMY(TDateTime aDate)
{
    int y, m, d;
    // DecodeDate gives a month from 1 to 12, which indexes kMonths.
    DecodeDate(aDate, y, m, d);
    return TwoDigits(d) + QLatin1Char('-') + QLatin1String(kMonths[m - 1]) + QLatin1Char('-') + QString::number(y);
}

QStringList GetPATDateList(int aSchemeID)
{
    auto dates = OpenOn<TdcPATAPPLICATIONS>("APPLICATIONSCHEMEID", aSchemeID, "DATEOFAPPLICATION", false);
    QStringList list;
    list.reserve(dates->Count());
    for (int i = 0; i < dates->Count(); ++i) {
        const TdciPATAPPLICATIONS* row = dates->Item(i);
        int y, m, d;
        DecodeDate(row->DATEOFAPPLICATION(), y, m, d);
        // Example: ID 12 applied on 7 April 2001 gives "12=07-04-2001"; the month is a number
        // here, unlike in FormatDateDMY.
        list << QString::number(row->ABSOLUTEAPPLICATIONID()) + QLatin1Char('=') + TwoDigits(d) + QLatin1Char('-') + TwoDigits(m) + QLatin1Char('-') +
                    QString::number(y);
    }
    return list;
}

TDateTime PATDateToDateTime(const QString& aText)
{
    const QStringList parts = aText.split(QLatin1Char('-'));
    bool okD = false, okM = false, okY = false;
    TDateTime result = 0;
    // The parts are day, month and year, passed to TryEncodeDate as year, month, day. "7-4-2001"
    // passes because toInt needs no leading zero. "31-02-2001" fails in TryEncodeDate and
    // "aa-04-2001" fails its ok flag; both raise the exception.
    if (parts.size() != 3 || !TryEncodeDate(parts[2].toInt(&okY), parts[1].toInt(&okM), parts[0].toInt(&okD), result) || !okD || !okM ||
        !okY)
        throw Exception(Format("\"%s\" is not a valid date", {aText}));
    return result;
}

}  // namespace TCollectionGenerator
