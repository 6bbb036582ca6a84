#include "TDatabaseCompletion.h"

#include "RUNS.gen.h"
#include "SYSTABLES.gen.h"
#include "TPrintDefaults.h"

void TDatabaseCompletion::Complete(TDACDatabase& aDatabase)
{
    CompleteRuns(aDatabase);
    ResetAllHighestIDs(aDatabase);
}

void TDatabaseCompletion::CompleteRuns(TDACDatabase& aDatabase)
{
    TdcRUNS runs(&aDatabase);
    // Only a run without one of the rows that its details make when missing
    // has anything to complete; asking every other run's details would cost
    // two queries per run and change nothing.
    runs.AddWhereClause(QStringLiteral("(NOT EXISTS (SELECT 1 FROM RUNPRINTVARIABLES D WHERE D.RUNID = RUNS.RUNID)"
                                       " OR NOT EXISTS (SELECT 1 FROM RUNSTATUS D WHERE D.RUNID = RUNS.RUNID))"));
    runs.Open(omReplace);
    auto close = qScopeGuard([&runs] { runs.Close(); });
    if (!runs.HasItems()) return;
    aDatabase.StartTransaction();
    try {
        const TPrintDefaultsScope defaults(&aDatabase);
        for (int i = 0; i < runs.Count(); ++i) runs.Item(i)->EnsureDetailDefaults();
        aDatabase.Commit();
    } catch (...) {
        aDatabase.Rollback();
        throw;
    }
}

void TDatabaseCompletion::ResetAllHighestIDs(TDACDatabase& aDatabase)
{
    TdcSYSTABLES tables(&aDatabase);
    tables.Open(omReplace);
    auto close = qScopeGuard([&tables] { tables.Close(); });
    for (int i = 0; i < tables.Count(); ++i) aDatabase.ResetHighestID(tables.Item(i)->TABLENAME());
}
