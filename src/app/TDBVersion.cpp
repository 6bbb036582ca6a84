#include "TDBVersion.h"

#include "SYSDBINFO.gen.h"

int TDBVersion::DBVersion() const
{
    return DBVersionOf(TDACDatabaseConnection::GetSingleton().GetDACDatabase());
}

int TDBVersion::DBVersionOf(TDACDatabase& aDatabase)
{
    TrsSYSDBINFO rs(&aDatabase);
    rs.Open();
    auto close = qScopeGuard([&rs] { rs.Close(); });
    if (rs.Eof()) throw Exception(QStringLiteral("TDBVersion.DBVersion: table SYSDBINFO has no rows"));
    return rs.ValDBVERSION();
}
