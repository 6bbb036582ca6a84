/*
 * Finds the compounds of a substance whose sediment sorption reaches HighKomSed. It asks the
 * plug-in interface for the substance's description and then, recursively, for its metabolites in
 * soil, water and sediment.
 */
#include "THighSorption.h"

#include "CommonKORAConstants.h"
#include "TKORAInterface.h"

#include <QLocale>

using namespace CommonKORAConstants;

namespace THighSorption {

namespace {

QString SubstanceCode(const QStringList& aInfo)
{
    return KORAInfoValue(aInfo, QStringLiteral("SubstanceCode"));
}

// A metabolite already collected is skipped, so one found in several compartments or in a cycle is
// listed once; a metabolite below the bound is skipped together with its own metabolites.
void CollectHighKocMetabolites(const QString& aGUID, QStringList& aCollectedGUIDs, QStringList& aCodes)
{
    for (const int compartment : {CompartmentSoil, CompartmentWater, CompartmentSediment}) {
        TKORAEntryList metabolites;
        TKORAInterface::GetMetaboliteGUIDList(aGUID, compartment, true, false, metabolites);
        for (const TKORAEntry& m : metabolites) {
            if (aCollectedGUIDs.contains(m.GUID) || !IsHighKoc(m.Info)) continue;
            aCollectedGUIDs << m.GUID;
            aCodes << SubstanceCode(m.Info);
            CollectHighKocMetabolites(m.GUID, aCollectedGUIDs, aCodes);
        }
    }
}

}  // namespace

bool IsHighKoc(const QStringList& aInfo)
{
    bool ok = false;
    // Read with the C locale, so it takes a decimal point; a missing or unreadable KomSed counts
    // as not high.
    const double komSed = QLocale::c().toDouble(KORAInfoValue(aInfo, QStringLiteral("KomSed")).trimmed(), &ok);
    return ok && komSed >= HighKomSed;
}

QStringList HighKocCompounds(const QString& aSubstanceGUID)
{
    QStringList info;
    TKORAInterface::GetSubstanceInfoListByGUID(aSubstanceGUID, false, info);
    if (info.isEmpty()) return {};
    QStringList guids, codes;
    if (IsHighKoc(info)) {
        guids << aSubstanceGUID;
        codes << SubstanceCode(info);
    }
    CollectHighKocMetabolites(aSubstanceGUID, guids, codes);
    return codes;
}

}  // namespace THighSorption
