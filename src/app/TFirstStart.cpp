#include "TFirstStart.h"

#include "TIniFile.h"

#include "CommonKORAConstants.h"
#include "DelphiFormat.h"
#include "Exceptions.h"
#include "FileUtils.h"
#include "TApplicationSettings.h"
#include "TDACDatabase.h"
#include "TIniFile.h"
#include "TInstallLayout.h"
#include "TRegistryKey.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QPair>
#include <QSaveFile>

namespace {
const QString kDatabaseFile = QStringLiteral("kavelo.fdb");

QString KoraLibraryName()
{
#ifdef Q_OS_WIN
    return QStringLiteral("kora.dll");
#else
    return QStringLiteral("libkora.so");
#endif
}

// The stand-in substance library and its store, in a folder of their own.
QString ShippedLibrary(const TInstallLayout& aLayout)
{
    return aLayout.ProgramDir() + QStringLiteral("kora/") + KoraLibraryName();
}

bool RegisteredLibraryExists(TRegistryRoot aRoot)
{
    const TRegistryKey key(aRoot, QStringLiteral("SOFTWARE\\") + QString::fromLatin1(CommonKORAConstants::KORASoftwareKeyName));
    const QString name = QString::fromLatin1(CommonKORAConstants::KORADLLVarName);
    return key.ValueExists(name) && QFileInfo(key.ReadString(name)).isFile();
}

// Answers whether it registered the shipped library.
bool RegisterShippedLibrary(const TInstallLayout& aLayout)
{
    const QString shipped = ShippedLibrary(aLayout);
    if (!QFileInfo(shipped).isFile()) return false;
    if (RegisteredLibraryExists(TRegistryRoot::CurrentUser)) return false;
    // a user value beside a valid machine value would be taken for a leftover
    if (RegisteredLibraryExists(TRegistryRoot::LocalMachine)) return false;
    TRegistryKey(TRegistryRoot::CurrentUser, QStringLiteral("SOFTWARE\\") + QString::fromLatin1(CommonKORAConstants::KORASoftwareKeyName))
        .WriteString(QString::fromLatin1(CommonKORAConstants::KORADLLVarName), shipped);
    return true;
}

void MakeFolder(const QString& aFolder)
{
    if (!QDir().mkpath(aFolder)) throw EInOutError(Format("Could not create directory \"%s\"", {aFolder}));
}

// A copy that is complete or absent: a start broken off never leaves half a database.
void CopyDatabase(const QString& aFrom, const QString& aTo)
{
    if (!QFileInfo(aFrom).isFile()) throw EInOutError(Format("File \"%s\" not found", {aFrom}));
    const QString partial = aTo + QStringLiteral(".partial");
    QFile::remove(partial);
    if (!QFile::copy(aFrom, partial)) throw EInOutError(Format("Could not copy \"%s\" to \"%s\"", {aFrom, partial}));
    // the shipped file is read-only; the user's copy is the user's alone
    QFile::setPermissions(partial, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (!QFile::rename(partial, aTo)) {
        QFile::remove(partial);
        throw EInOutError(Format("Could not rename \"%s\" to \"%s\"", {partial, aTo}));
    }
}

// The shipped files of a project into its new folder, writable by the user;
// what is there already stays.
void CopyShippedFiles(const QString& aFrom, const QString& aTo)
{
    const QDir from(aFrom);
    if (aFrom.isEmpty() || !from.exists()) return;
    QDirIterator it(aFrom, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        const QString target = QDir(aTo).filePath(from.relativeFilePath(source));
        if (QFileInfo::exists(target)) continue;
        MakeFolder(QFileInfo(target).absolutePath());
        if (!QFile::copy(source, target)) throw EInOutError(Format("Could not copy \"%s\" to \"%s\"", {source, target}));
        // the shipped file is read-only
        QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    }
}

void WriteIniFile(const QString& aIniFile, const QString& aDatabase)
{
    const QFileInfo database(aDatabase);
    QSaveFile file(aIniFile);
    // encoded as the ini file's reader reads it back, whatever the letters of the path
    const QByteArray text = TIniFile::Encoded({QStringLiteral("[Database]"), QStringLiteral("DatabaseName=") + database.fileName(),
                                               QStringLiteral("Path=") + IncludeTrailingPathDelimiter(database.absolutePath())});
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit())
        throw EInOutError(Format("Could not write \"%s\": %s", {aIniFile, file.errorString()}));
}
}  // namespace

QString TFirstStart::ShippedDatabase(const TInstallLayout& aLayout)
{
    return aLayout.ShareDir() + QStringLiteral("kavelo_example.fdb");
}

QString TFirstStart::ShippedProjects(const TInstallLayout& aLayout)
{
    return aLayout.ShareDir() + QStringLiteral("projects/");
}

QString TFirstStart::UserDatabase()
{
    return TInstallLayout::UserDataDir() + kDatabaseFile;
}

QString TFirstStart::Prepare(const TInstallLayout& aLayout)
{
    if (!aLayout.Installed()) return QString();
    QStringList made;
    if (RegisterShippedLibrary(aLayout)) made << Format("Substance library registered for you: %s", {ShippedLibrary(aLayout)});
    const QString ini = TApplicationSettings::UserIniFile();
    if (QFileInfo::exists(ini)) return made.join(QLatin1Char('\n'));

    MakeFolder(TInstallLayout::UserConfigDir());
    MakeFolder(TInstallLayout::UserDataDir() + QStringLiteral("projects"));
    const QString database = UserDatabase();
    if (!QFileInfo::exists(database)) {
        CopyDatabase(ShippedDatabase(aLayout), database);
        made << Format("Your database with the example project \"Example\": %s", {database});
    } else {
        made << Format("Your database: %s", {database});
    }
    // written last: a start broken off before here starts again from the beginning
    WriteIniFile(ini, database);
    made << Format("Projects folder: %s", {TInstallLayout::UserDataDir() + QStringLiteral("projects")});
    made << Format("Settings: %s", {ini});
    return made.join(QLatin1Char('\n'));
}

int TFirstStart::AdoptShippedProjects(TDACDatabase& aDB, const QString& aProjectsRoot, const QString& aShippedProjects)
{
    const QString placeholder = ProjectsPlaceholder();
    QList<QPair<int, QString>> moved;
    // by project: the folder of its shipped files
    QList<QString> shipped;
    std::unique_ptr<IDACQuery> query;
    aDB.OpenQuery(QStringLiteral("SELECT PROJECTID, PATH FROM PROJECTS ORDER BY PROJECTID"), query);
    while (query->Next()) {
        const QString path = query->Value(1).toString();
        if (!path.startsWith(placeholder)) continue;
        moved << qMakePair(query->Value(0).toInt(), QDir::cleanPath(aProjectsRoot) + path.mid(placeholder.size()));
        shipped << (aShippedProjects.isEmpty() ? QString() : QDir::cleanPath(aShippedProjects) + path.mid(placeholder.size()));
    }
    query->Close();
    if (moved.isEmpty()) return 0;
    // the files first: a start broken off here moves the project at the next one
    for (int i = 0; i < moved.size(); ++i) {
        MakeFolder(IncludeTrailingPathDelimiter(moved.at(i).second) + QStringLiteral("KAVELO"));
        CopyShippedFiles(shipped.at(i), moved.at(i).second);
    }
    aDB.StartTransaction();
    try {
        for (const auto& [id, path] : moved) aDB.Execute(QStringLiteral("UPDATE PROJECTS SET PATH = ? WHERE PROJECTID = ?"), {path, id});
        aDB.Commit();
    } catch (...) {
        aDB.Rollback();
        throw;
    }
    return static_cast<int>(moved.size());
}
