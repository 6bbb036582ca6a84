/*
 * Asks Firebird for its ENGINE_VERSION context value in a one-row query, and answers it trimmed,
 * or empty without a row.
 */
#include "TEngineVersion.h"

#include "TDACDatabase.h"

QString EngineVersion(TDACDatabase& aDatabase)
{
    TDACStatement query;
    aDatabase.OpenQuery(QStringLiteral("SELECT RDB$GET_CONTEXT('SYSTEM', 'ENGINE_VERSION') FROM RDB$DATABASE"), {}, query);
    const QString version = query->Next() ? query->Value(0).toString().trimmed() : QString();
    query->Close();
    return version;
}
