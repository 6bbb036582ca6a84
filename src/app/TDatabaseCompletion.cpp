#include "TDatabaseCompletion.h"

#include "RUNS.gen.h"
#include "SYSTABLES.gen.h"
#include "TPrintDefaults.h"
#include "TSchemaStatements.h"
#include "TDACServerFormats.h"
#include "Exceptions.h"

#include <QSet>

void TDatabaseCompletion::Complete(TDACDatabase& aDatabase)
{
    CompleteTables(aDatabase);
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

QStringList TDatabaseCompletion::CompleteTables(TDACDatabase& aDatabase)
{
    // the schema's statements and the catalogue asked are Firebird's
    if (!IsFirebirdKind(aDatabase.DBType())) return {};
    std::unique_ptr<IDACQuery> query;
    aDatabase.OpenQuery(QStringLiteral("SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0"), query);
    QSet<QString> present;
    while (query->Next()) present.insert(query->Value(0).toString().toUpper());
    query->Close();
    QStringList created;
    for (const TTableStatements& t : SchemaTableStatements())
        if (!present.contains(t.Table)) created << t.Table;
    if (created.isEmpty()) return created;
    QStringList made;
    try {
        // every table first, so a new table's master may be another new table
        for (const TTableStatements& t : SchemaTableStatements())
            if (created.contains(t.Table)) {
                aDatabase.ExecuteDirect(t.Create);
                made << t.Table;
            }
        for (const TTableStatements& t : SchemaTableStatements())
            if (created.contains(t.Table))
                for (const QString& fk : t.ForeignKeys) aDatabase.ExecuteDirect(fk);
    } catch (...) {
        // the new tables are still empty: without their keys they would stay half made
        for (auto it = made.crbegin(); it != made.crend(); ++it) {
            try {
                aDatabase.ExecuteDirect(QStringLiteral("DROP TABLE %1").arg(*it));
            } catch (const Exception&) {
                // the first error is the one to report
            }
        }
        throw;
    }
    return created;
}
