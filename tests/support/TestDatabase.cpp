/*
 * Supplies test databases as private copies of files built once per process: a database made from
 * a list of statements, a copy of an existing file with extra statements run on it, or a copy of
 * the template database. Building through the engine is the slow step, so MadeDatabase and
 * TemplatePath keep their results in static temporary folders until the process ends. Each test
 * object copies the cached file into its own folder and makes the copy readable and writable by
 * its owner.
 */
#include "TestDatabase.h"

#include "TDACFirebird.h"
#include "TMakeDb.h"

#include <QFile>
#include <QFileInfo>
#include <map>
#include <memory>
#include <mutex>

QString TestClientDir()
{
    // The client folder is a definition fixed when the test program is built.
    return QStringLiteral(KAVELO_FIREBIRD_ROOT);
}

namespace {

// The database file made from aStatements, made once per process in a folder of its own:
// creating a database costs the engine many times what a copy of the file costs.
QString MadeDatabase(const QStringList& aStatements)
{
    static std::mutex mutex;
    static std::map<QStringList, std::unique_ptr<QTemporaryDir>> made;
    // The lock makes concurrent callers build each statement list's database only once.
    const std::lock_guard lock(mutex);
    // The statement list itself is the key, so identical lists share one built file.
    std::unique_ptr<QTemporaryDir>& dir = made[aStatements];
    if (!dir) {
        auto fresh = std::make_unique<QTemporaryDir>();
        // Throwing here leaves the map entry null, so a later call tries the build again.
        if (!fresh->isValid()) throw Exception(QStringLiteral("TTestDatabase: cannot create a temporary folder"));
        TFirebirdCreateOptions options;
        options.UserName = DACDefaultUserName;
        options.Password = DACDefaultPassword;
        // throw-away files: skipping the disk syncs makes tests many times faster
        options.ForcedWrites = false;
        CreateFirebirdDatabase(fresh->filePath(QStringLiteral("made.fdb")), TestClientDir(), options, aStatements);
        // The folder is stored only after the database is built, so a failed build never enters
        // the cache.
        dir = std::move(fresh);
    }
    return dir->filePath(QStringLiteral("made.fdb"));
}

}  // namespace

TTestDatabase::TTestDatabase(const QStringList& aStatements, const QString& aFileName)
{
    if (!FDir.isValid()) throw Exception(QStringLiteral("TTestDatabase: cannot create a temporary folder"));
    FPath = FDir.filePath(aFileName);
    // Each instance copies the cached file, so no two tests write to the same database file.
    if (!QFile::copy(MadeDatabase(aStatements), FPath))
        throw Exception(QStringLiteral("TTestDatabase: cannot copy a new database to \"%1\"").arg(FPath));
    // The copy is set to owner read and write so the test can change it.
    QFile(FPath).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

TTestDatabase::TTestDatabase(const TCopyOf& aSource, const QStringList& aStatements, const QString& aFileName)
{
    if (!FDir.isValid()) throw Exception(QStringLiteral("TTestDatabase: cannot create a temporary folder"));
    FPath = FDir.filePath(aFileName);
    if (!QFile::copy(aSource.Path, FPath))
        throw Exception(QStringLiteral("TTestDatabase: cannot copy \"%1\" to \"%2\"").arg(aSource.Path, FPath));
    QFile(FPath).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // With no statements the copy is used as it is, and no connection is opened.
    if (aStatements.isEmpty()) return;
    TDACDatabase db;
    ConnectTestDatabase(db, FPath);
    // Statements run one by one on the copy, so the source file stays as it was.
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
        // Both statics are set only after MakeTemplateDatabase succeeds, so a failed build is
        // tried again on the next call.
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
