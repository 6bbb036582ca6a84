/*
 * Reads the structure version from the first SYSDBINFO row and checks it against Supported.
 * DBVersion goes through the connection singleton; the static methods take any connected database.
 */
#include "TDBVersion.h"

#include "DelphiFormat.h"
#include "Exceptions.h"
#include "SYSDBINFO.gen.h"
#include "TDACDatabase.h"

int TDBVersion::DBVersion() const
{
    return DBVersionOf(TDACDatabaseConnection::GetSingleton().GetDACDatabase());
}

int TDBVersion::DBVersionOf(TDACDatabase& aDatabase)
{
    TrsSYSDBINFO rs(&aDatabase);
    rs.Open();
    // The guard closes the record set on every way out, including the throw for an empty table.
    auto close = qScopeGuard([&rs] { rs.Close(); });
    if (rs.Eof()) throw Exception(QStringLiteral("TDBVersion.DBVersion: table SYSDBINFO has no rows"));
    return rs.ValDBVERSION();
}

void TDBVersion::CheckNotNewer(TDACDatabase& aDatabase)
{
    const int version = DBVersionOf(aDatabase);
    // Equal and older versions pass; version 2 against Supported 1 raises.
    if (version > Supported)
        throw Exception(Format("The database \"%s\" has structure version %d, made by a newer program; this program knows version %d "
                               "and older and does not open it, so that nothing in it is changed. Open it with the program that made it.",
                               {aDatabase.DBPath(), version, Supported}));
}
