/*
 * Loads a single run by its ID into a new TdcRUNS list and marks that list locked when the run's
 * project is locked. Anything other than exactly one row raises. A run with a null project is left
 * unlocked.
 */
#include "TRunOfWindow.h"

#include "DelphiFormat.h"
#include "Exceptions.h"
#include "KaveloTables.gen.h"

std::unique_ptr<TdcRUNS> OpenRunOfWindow(TDACDatabase* aDatabase, qint64 aRunID, const char* aWindowClass)
{
    auto runs = std::make_unique<TdcRUNS>(aDatabase);
    runs->SetBoundFilter(QStringLiteral("RUNID=?"), {static_cast<int>(aRunID)});
    runs->Open(omReplace);
    if (runs->Count() != 1) throw Exception(Format("%s.%s : Run %d not found", {aWindowClass, "Create", aRunID}));
    const int project = runs->Item(0)->PROJECTID();
    if (!IsNullInteger(project)) {
        TdcPROJECTS projects(aDatabase);
        projects.SetBoundFilter(QStringLiteral("PROJECTID=?"), {project});
        projects.Open(omReplace);
        if (projects.Count() == 1 && projects.Item(0)->IsLocked()) runs->SetObjectListLocked(true);
    }
    return runs;
}
