#include "TestDatabase.h"

#include "TDACFirebird.h"

QString TestClientDir()
{
    return QStringLiteral(KAVELO_FIREBIRD_ROOT);
}

TTestDatabase::TTestDatabase(const QStringList& aStatements, const QString& aFileName)
{
    if (!FDir.isValid()) throw Exception(QStringLiteral("TTestDatabase: cannot create a temporary folder"));
    FPath = FDir.filePath(aFileName);
    TFirebirdCreateOptions options;
    options.UserName = DACDefaultUserName;
    options.Password = DACDefaultPassword;
    // throw-away files: skipping the disk syncs makes tests many times faster
    options.ForcedWrites = false;
    CreateFirebirdDatabase(FPath, TestClientDir(), options, aStatements);
}

void ConnectTestDatabase(TDACDatabase& aDatabase, const QString& aFile, TDACServerDBType aDBType)
{
    aDatabase.Connect(aDBType, QString(), aFile, DACDefaultUserName, DACDefaultPassword, false, TestClientDir());
}
