#pragma once

#include "TDACDatabase.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// The build's Firebird root folder, the client folder every test connects with.
QString TestClientDir();

// A database file a test database starts from.
struct TCopyOf {
    QString Path;
};

// A fresh WIN1252 database file in a temporary folder of its own, built from
// aStatements (once per process, then copied), or a copy of aSource with
// aStatements run on it; the folder and the file go away with the object.
class TTestDatabase {
public:
    explicit TTestDatabase(const QStringList& aStatements = {}, const QString& aFileName = QStringLiteral("test.fdb"));
    TTestDatabase(const TCopyOf& aSource, const QStringList& aStatements, const QString& aFileName = QStringLiteral("test.fdb"));
    const QString& Path() const { return FPath; }
    QString Folder() const { return FDir.path(); }
    QString FilePath(const QString& aName) const { return FDir.filePath(aName); }

private:
    QTemporaryDir FDir;
    QString FPath;
};

// A fresh copy of the template database (every table and the reference rows of
// schema/), in a temporary folder of its own. The build makes the template;
// the folder and the copy go away with the object.
class TTemplateTestDatabase {
public:
    explicit TTemplateTestDatabase(const QString& aFileName = QStringLiteral("test.fdb"));
    const QString& Path() const { return FPath; }
    QString Folder() const { return FDir.path(); }
    QString FilePath(const QString& aName) const { return FDir.filePath(aName); }
    // The process's template file itself; never write to it.
    static QString TemplatePath();

private:
    QTemporaryDir FDir;
    QString FPath;
};

// Connects aDatabase to aFile with the default login and the test client folder.
void ConnectTestDatabase(TDACDatabase& aDatabase, const QString& aFile, TDACServerDBType aDBType = dtDBXFirebirdEmbedded);

// The example database the build made for the tests (the template plus the
// example project); never write to it. Its project folder is
// TestProjectsPlaceholder() until a copy replaces it.
QString TestExampleDatabasePath();
QString TestProjectsPlaceholder();

// The statement that shortens every run of a database to aYears years, the first warming up:
// for tests that run the model for what its run leaves, not for what twenty years give.
inline QString ShortRuns(int aYears)
{
    return QStringLiteral("UPDATE RUNS SET ENDDATE = DATEADD(-1 DAY TO DATEADD(%1 YEAR TO STARTDATE)), INITYEARS = 1").arg(aYears);
}
