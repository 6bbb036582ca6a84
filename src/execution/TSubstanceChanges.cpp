/*
 * Keeps a project's runs in step with the substance plug-in. InvalidateChangedSubstances walks the
 * runs. For each unlocked one, SyncCorrectionFactors compares the correction-factor rows with the
 * substance's water metabolites through CorrectionFactorsMatch and replaces them in a transaction
 * when they differ. Where the plug-in's substance checksum changed, the run stores it, flags its
 * status rows when the project was exported, turns "Available" results into "Invalid", and one
 * warning built by InvalidatedWarning lists those runs.
 */
#include "TSubstanceChanges.h"
#include "TRunStatus.h"

#include "CommonKORAConstants.h"
#include "DelphiFormat.h"
#include "Exceptions.h"
#include "IDialogs.h"
#include "KaveloTables.gen.h"
#include "TCollectionGenerator.h"
#include "TDACDatabase.h"
#include "TKORAInterface.h"

#include <QSet>

#include <algorithm>

namespace TSubstanceChanges {

bool CorrectionFactorsMatch(const QStringList& aRowGUIDs, const TKORAEntryList& aWaterMetabolites)
{
    // Sizes first, then every row's GUID must be among the metabolites.
    if (aRowGUIDs.size() != aWaterMetabolites.size()) return false;
    QSet<QString> guids;
    for (const TKORAEntry& m : aWaterMetabolites) guids.insert(m.GUID);
    return std::all_of(aRowGUIDs.cbegin(), aRowGUIDs.cend(), [&](const QString& aGUID) { return guids.contains(aGUID); });
}

bool SyncCorrectionFactors(TdciRUNS& aRun)
{
    // Locked runs are never touched and report no rebuild.
    if (aRun.LOCKED()) return false;
    TKORAEntryList water;
    TKORAInterface::GetMetaboliteGUIDList(aRun.SUBSTANCEGUID(), CommonKORAConstants::CompartmentWater, true, true, water);
    TdcCFMETABOLITEUPSTREAMCATCHMENT* factors = aRun.CFMETABOLITEUPSTREAMCATCHMENT();
    // The current rows are read only to compare them; nothing changes when they match.
    factors->Open(omReplace);
    QStringList rows;
    for (int i = 0; i < factors->Count(); ++i) rows << factors->Item(i)->SUBSTANCEGUID();
    if (CorrectionFactorsMatch(rows, water)) return false;

    TDACDatabase& db = *factors->DBNotOwned();
    db.StartTransaction(xilReadCommitted);
    try {
        // Deleting by RUNID clears every old row in the database, not only those loaded.
        db.Execute(QStringLiteral("DELETE FROM CFMETABOLITEUPSTREAMCATCHMENT WHERE RUNID = ?"), {static_cast<int>(aRun.RUNID())});
        // Starts an empty collection so the deleted rows are not read back before inserting.
        factors->Open(omEmpty);
        // One row per metabolite, in the plug-in's order, factor 0.
        for (const TKORAEntry& m : water) {
            TdciCFMETABOLITEUPSTREAMCATCHMENT* row = factors->Item(factors->Insert());
            row->SetRUNID(static_cast<int>(aRun.RUNID()));
            row->SetSUBSTANCEGUID(m.GUID);
            row->SetCORRECTIONFACTOR(0);
            row->Save();
        }
        db.Commit();
    } catch (const Exception& e) {
        // The rollback keeps the old rows; reopening shows them again before the error is
        // reported.
        db.Rollback();
        factors->Open(omReplace);
        Dialogs().ShowError(e.Message());
        return false;
    }
    // Reloads the saved rows so the collection matches the database.
    factors->Open(omReplace);
    return true;
}

QString InvalidatedWarning(const QStringList& aLines)
{
    // Lines are separated by "\n\r" pairs, the first after the heading.
    QString text = QStringLiteral("The substance of the next runs is changed; the results are invalidated:\n\r");
    for (const QString& line : aLines) text += QStringLiteral("\n\r") + line;
    return text;
}

QStringList InvalidateChangedSubstances(int aProjectID)
{
    const auto project = TCollectionGenerator::GenProject(aProjectID);
    // A missing project raises instead of returning lines.
    if (project->Count() == 0) throw Exception(Format("%s.%s : Project %d not found", {"TSubstanceChanges", "InvalidateChangedSubstances", aProjectID}));
    const TdciPROJECTS& projectRow = *project->Item(0);
    TdcRUNS runs(&TDACDatabaseConnection::GetSingleton().GetDACDatabase());
    runs.SetBoundFilter(QStringLiteral("PROJECTID=?"), {aProjectID});
    runs.Open(omReplace);
    QStringList lines;
    for (int i = 0; i < runs.Count(); ++i) {
        TdciRUNS& run = *runs.Item(i);
        // a run without a substance has nothing to compare
        if (run.SUBSTANCEGUID().isEmpty()) continue;
        // Factors are synced even for runs whose checksum did not change.
        if (!run.LOCKED()) SyncCorrectionFactors(run);
        const QString checksum = TKORAInterface::GetSubstanceChecksumByGUID(run.SUBSTANCEGUID());
        // Equal checksums leave the run unsaved.
        if (checksum == run.SUBSTANCECHECKSUM()) continue;
        // Locked runs too take the new checksum.
        run.SetSkipIsLockedCheck(true);
        run.SetSUBSTANCECHECKSUM(checksum);
        // For an exported project every status row of the run is marked changed.
        if (projectRow.EXPORTED()) {
            TdcRunStatus* statuses = run.RunStatus();
            statuses->Open(omReplace);
            for (int s = 0; s < statuses->Count(); ++s) {
                TdciRunStatus& status = *statuses->Item(s);
                status.SetSkipIsLockedCheck(true);
                status.SetChanged(true);
                status.Save();
            }
        }
        // Only "Available" results become "Invalid" and are listed; runs with other statuses only
        // store the checksum.
        if (RunStatusOf(run.RUNRESULTS()) == TRunStatus::Available) {
            run.SetRUNRESULTS(RunStatusText(TRunStatus::Invalid));
            QStringList info;
            TKORAInterface::GetSubstanceInfoListByGUID(run.SUBSTANCEGUID(), true, info);
            const QString code = KORAInfoValue(info, QStringLiteral("SubstanceCode"));
            // An empty substance code is reported as a deleted substance.
            lines << (code.isEmpty() ? Format("- project %s, Run %s, Substance is deleted", {projectRow.CAPTION(), run.CAPTION()})
                                     : Format("- project %s, Run %s, Substance %s", {projectRow.CAPTION(), run.CAPTION(), code}));
        }
        // Saved for every run whose checksum differed.
        run.Save();
    }
    // One warning for all runs, only when any was invalidated.
    if (!lines.isEmpty()) Dialogs().ShowWarning(InvalidatedWarning(lines));
    return lines;
}

}  // namespace TSubstanceChanges
