/*
 * Finds a run's project folder in two lookups through a database it does not own: the run's
 * PROJECTID from RUNS, then that project's PATH from PROJECTS.
 */
#include "TRunProjectSource.h"

#include "PROJECTS.gen.h"
#include "RUNS.gen.h"

TRunProjectSource::TRunProjectSource(TDACDatabase* aDBNotOwned) : FDB(aDBNotOwned)
{
    KAVELO_ASSERT(FDB != nullptr, QStringLiteral("TRunProjectSource.Create : Database object not assigned"));
}

bool TRunProjectSource::FindProjectPath(qint64 aRunID, QString& aProjectPath) const
{
    TdcRUNS runs(FDB);
    runs.SetBoundFilter(TrsdRUNS::NameRUNID(false) + QStringLiteral("=?"), {aRunID});
    runs.Open(omReplace);
    // A missing run and a null PROJECTID both end in false, and aProjectPath is left untouched.
    const int project = runs.HasItems() ? runs.Item(0)->PROJECTID() : NullInteger;
    runs.Close();
    if (project == NullInteger) return false;
    TdcPROJECTS projects(FDB);
    projects.SetBoundFilter(TrsdPROJECTS::NamePROJECTID(false) + QStringLiteral("=?"), {project});
    projects.Open(omReplace);
    const bool found = projects.HasItems();
    if (found) aProjectPath = projects.Item(0)->PATH();
    projects.Close();
    return found;
}
