#include "TestDatabase.h"

#include "TDACFirebird.h"
#include "TMakeDb.h"

#include <QFile>
#include <QFileInfo>
#include <memory>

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

TTestDatabase::TTestDatabase(const TCopyOf& aSource, const QStringList& aStatements, const QString& aFileName)
{
    if (!FDir.isValid()) throw Exception(QStringLiteral("TTestDatabase: cannot create a temporary folder"));
    FPath = FDir.filePath(aFileName);
    if (!QFile::copy(aSource.Path, FPath))
        throw Exception(QStringLiteral("TTestDatabase: cannot copy \"%1\" to \"%2\"").arg(aSource.Path, FPath));
    QFile(FPath).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (aStatements.isEmpty()) return;
    TDACDatabase db;
    ConnectTestDatabase(db, FPath);
    for (const QString& statement : aStatements) db.ExecuteDirect(statement);
    db.Disconnect();
}

QString TestExampleDatabasePath()
{
    return QStringLiteral(KAVELO_TEST_EXAMPLE_DB);
}

QString TestProjectsPlaceholder()
{
    return QStringLiteral(KAVELO_TEST_PROJECTS_PLACEHOLDER);
}

void ConnectTestDatabase(TDACDatabase& aDatabase, const QString& aFile, TDACServerDBType aDBType)
{
    aDatabase.Connect(aDBType, QString(), aFile, DACDefaultUserName, DACDefaultPassword, false, TestClientDir());
}

QString TTemplateTestDatabase::TemplatePath()
{
    // made by the build; a test program run apart from it makes its own
    if (QFileInfo::exists(QStringLiteral(KAVELO_TEST_TEMPLATE_DB))) return QStringLiteral(KAVELO_TEST_TEMPLATE_DB);
    static std::unique_ptr<QTemporaryDir> dir;
    static QString path;
    if (!dir) {
        auto made = std::make_unique<QTemporaryDir>();
        if (!made->isValid()) throw Exception(QStringLiteral("TTemplateTestDatabase: cannot create a temporary folder"));
        const QString file = made->filePath(QStringLiteral("template.fdb"));
        TMakeDbOptions options;
        options.ClientDir = TestClientDir();
        options.ForcedWrites = false;
        MakeTemplateDatabase(file, options);
        dir = std::move(made);
        path = file;
    }
    return path;
}

TTemplateTestDatabase::TTemplateTestDatabase(const QString& aFileName)
{
    if (!FDir.isValid()) throw Exception(QStringLiteral("TTemplateTestDatabase: cannot create a temporary folder"));
    FPath = FDir.filePath(aFileName);
    if (!QFile::copy(TemplatePath(), FPath))
        throw Exception(QStringLiteral("TTemplateTestDatabase: cannot copy the template to \"%1\"").arg(FPath));
    QFile(FPath).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}
