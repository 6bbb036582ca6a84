#pragma once

#include "TKORAInterface.h"

#include <QString>
#include <QStringList>

class TdciRUNS;

// Keeps a project's runs in step with the substance plug-in, whose substances
// change outside this program: results of a changed substance are no longer
// trusted, and the correction factors follow the water metabolites.
namespace TSubstanceChanges {

// Rebuilds the correction-factor rows of an unlocked run (factor 0, one per
// water metabolite of its substance, in the plug-in's order) when they no
// longer match those metabolites. The rows are replaced in one transaction:
// a failure leaves the old rows and is shown. True when the rows were rebuilt.
bool SyncCorrectionFactors(TdciRUNS& aRun);
// Whether correction-factor rows of these substances (in any order) still match
// the water metabolites: as many, and none of another substance.
bool CorrectionFactorsMatch(const QStringList& aRowGUIDs, const TKORAEntryList& aWaterMetabolites);

// For every run of the project: syncs the correction factors of unlocked runs,
// and where the plug-in's checksum of the substance differs from the stored one
// stores the new checksum, marks the run's status rows changed when the project
// was exported, and turns "Available" into "Invalid". Warns once, listing the
// invalidated runs; answers the lines of that warning.
QStringList InvalidateChangedSubstances(int aProjectID);

// "The substance of the next runs is changed; the results are invalidated:" and the lines.
QString InvalidatedWarning(const QStringList& aLines);

}  // namespace TSubstanceChanges
