#include "TDatabaseCompletion.h"

#include "TDACDatabase.h"

#include <QStringList>

#include <memory>

void TDatabaseCompletion::Complete(TDACDatabase& aDatabase)
{
    ResetAllHighestIDs(aDatabase);
}

void TDatabaseCompletion::ResetAllHighestIDs(TDACDatabase& aDatabase)
{
    QStringList tables;
    {
        std::unique_ptr<IDACQuery> query;
        aDatabase.OpenQuery(QStringLiteral("SELECT TABLENAME FROM SYSTABLES"), query);
        while (query->Next()) tables << query->Value(0).toString();
        query->Close();
    }
    for (const QString& table : tables) aDatabase.ResetHighestID(table);
}
