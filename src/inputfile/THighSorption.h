#pragma once

#include <QString>
#include <QStringList>

// Compounds that sorb so strongly to sediment that the sediment's default segments are too
// coarse for the model's numerics: a FOCUS project's runs with one of them use the thinner sediment.
namespace THighSorption {

// The KomSed bound: 30000 L/kg of organic carbon as organic matter.
inline constexpr double HighKomSed = 30000 / 1.724;
// The sediment a high-sorption run of a FOCUS project uses.
inline constexpr int HighSorptionSedimentID = 2;

// The plug-in's description of a compound says KomSed >= HighKomSed.
bool IsHighKoc(const QStringList& aInfo);
// The codes of the compounds of high sorption of a substance: the substance when high, then
// its high metabolites (soil, water, sediment) and theirs. Empty when the plug-in does not know it.
QStringList HighKocCompounds(const QString& aSubstanceGUID);

}  // namespace THighSorption
