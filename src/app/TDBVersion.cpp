#include "TDBVersion.h"

#include "DelphiFormat.h"
#include "Exceptions.h"
#include "TDACDatabase.h"

#include <memory>

int TDBVersion::DBVersion() const
{
    return DBVersionOf(TDACDatabaseConnection::GetSingleton().GetDACDatabase());
}

int TDBVersion::DBVersionOf(TDACDatabase& aDatabase)
{
    std::unique_ptr<IDACQuery> query;
    aDatabase.OpenQuery(QStringLiteral("SELECT DBVERSION, APPVERSION FROM SYSDBINFO"), query);
    const bool found = query->Next();
    const QVariant value = found ? query->Value(0) : QVariant();
    query->Close();
    if (!found) throw Exception(QStringLiteral("TDBVersion.DBVersion: table SYSDBINFO has no rows"));
    bool ok = false;
    const int version = value.toInt(&ok);
    if (value.isNull() || !ok) throw Exception(QStringLiteral("TDBVersion.DBVersion: DBVERSION of SYSDBINFO is empty"));
    return version;
}
