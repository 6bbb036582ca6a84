/*
 * Reads the program's settings from its ini file and from the user's registry keys. The
 * constructor works out from the install layout where the ini file lies, then reads the database
 * name and path, the data, drive-root and projects folders and the help pages, with layout-based
 * defaults for missing values. The projects folder is found by ProjectDataPath on first use and
 * cached for the object's lifetime. Each HKCU helper opens a fresh registry key per call. TempDir
 * and RemoveOldPages decide where generated pages go and clear old ones.
 */
#include "TApplicationSettings.h"

#include "FileUtils.h"

#include "DelphiFormat.h"
#include "Exceptions.h"
#include "IDialogs.h"
#include "SpecialEnvUtils.h"
#include "TDACDatabase.h"
#include "TIniFile.h"
#include "TRegistryKey.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace {
const QString kDatabaseSection = QStringLiteral("Database");
const QString kProjectDatapath = QStringLiteral("ProjectDatapath");

QString ProjectsStartFolder()
{
#ifdef Q_OS_WIN
    return QStringLiteral("C:\\Pelkaprojects");
#else
    return QDir::homePath() + QStringLiteral("/Pelkaprojects");
#endif
}

// IsBool picks WriteBool or WriteInteger; Value holds 0 or 1 for a flag and the number itself
// otherwise.
struct TDefault {
    const char* Name;
    bool IsBool;
    int Value;
};
// The run options and the value each gets when it is missing.
constexpr TDefault kRunOptionDefaults[] = {
    {"DoExecute", true, 1},
    {"StopOnError", true, 1},
    {"WindowStyelOption", false, 2},
    {"OutputOption", false, 1},
};  // no core count: until the user chooses one, the run options take one less than the machine has
}  // namespace

TApplicationSettings::TApplicationSettings(const QString& aExecutablePath)
{
    // An empty path means this program. An installed program reads the user's ini file; one run
    // from its own folder reads the ini beside the executable with the same base name, e.g. /x/app
    // with /x/app.ini.
    const QFileInfo exe(aExecutablePath.isEmpty() ? TInstallLayout::ThisProgram() : aExecutablePath);
    FLayout = TInstallLayout::Of(exe.absoluteFilePath());
    FIniFileName =
        FLayout.Installed() ? UserIniFile() : exe.absolutePath() + QLatin1Char('/') + exe.completeBaseName() + QStringLiteral(".ini");
    // A missing ini file raises instead of reading defaults, and the two database keys are checked
    // before any value is read.
    if (!QFileInfo::exists(FIniFileName)) throw EInOutError(Format("File \"%s\" not found", {FIniFileName}));
    const TIniFile ini(FIniFileName);
    for (const char* key : {"DatabaseName", "Path"})
        KAVELO_ASSERT(ini.ValueExists(kDatabaseSection, key),
                      Format("Ini file variable %s in section %s not found", {key, kDatabaseSection}));
    FDatabaseName = ini.ReadString(kDatabaseSection, QStringLiteral("DatabaseName"), QStringLiteral("ERROR"));
    FDatabasePath = ini.ReadString(kDatabaseSection, QStringLiteral("Path"), QStringLiteral("ERROR"));
    FDatabaseUserName = ini.ReadString(kDatabaseSection, QStringLiteral("UserName"), DACDefaultUserName);
    FDatabasePassword = ini.ReadString(kDatabaseSection, QStringLiteral("Password"), DACDefaultPassword);
    FAppDir = FLayout.AppDir();
    // the model is told this folder and may keep files in it: never the installed prefix
    FKaveloDataDir = (FLayout.Installed() ? TInstallLayout::UserDataDir() : FAppDir) + QStringLiteral("data");
    const QString root = ini.ReadString(QStringLiteral("Paths"), QStringLiteral("DriveRoot"), QString());
    const QString defaultRoot =
        FLayout.Installed() ? FLayout.ShareDir() + QStringLiteral("root") : QDir::cleanPath(FAppDir + QStringLiteral(".."));
    // The drive root always ends in a path delimiter, so the projects default can be appended
    // directly; an empty ini value counts as missing.
    FDriveRoot = IncludeTrailingPathDelimiter(root.isEmpty() ? defaultRoot : root);
    const QString projects = ini.ReadString(QStringLiteral("Paths"), QStringLiteral("Projects"), QString());
    const QString defaultProjects =
        FLayout.Installed() ? TInstallLayout::UserDataDir() + QStringLiteral("projects") : FDriveRoot + QStringLiteral("PelkaProjects");
    FProjectsRoot = projects.isEmpty() ? defaultProjects : projects;
    const QString guide = FLayout.GuideIndex();
    // An existing local guide is used as a file URL, otherwise the web manual; an ini value
    // overrides either.
    const QString manual = QFileInfo(guide).isFile() ? QUrl::fromLocalFile(guide).toString()
                                                     : QStringLiteral("https://www.velderwerk.example/kavelo/manual.html");
    FHelpManualURL = ini.ReadString(QStringLiteral("Help"), QStringLiteral("Manual"), manual);
    // the changelog's page beside the guide; the web only where no guide was installed
    const QString whatsNew = QFileInfo(guide).absolutePath() + QStringLiteral("/whats-new.html");
    // The local changelog page is used only when the guide and the page beside it both exist.
    const QString releaseNotes = QFileInfo(guide).isFile() && QFileInfo(whatsNew).isFile()
                                     ? QUrl::fromLocalFile(whatsNew).toString()
                                     : QStringLiteral("https://www.velderwerk.example/kavelo/whatsnew.html");
    FReleaseNotesURL = ini.ReadString(QStringLiteral("Help"), QStringLiteral("ReleaseNotes"), releaseNotes);
    // no page of their own unless the ini file names one: Help then leaves them out
    FAddendumURL = ini.ReadString(QStringLiteral("Help"), QStringLiteral("Addendum"), QString());
    FModelWebPageURL = ini.ReadString(QStringLiteral("Help"), QStringLiteral("ModelWebPage"), QString());
    FProjectDataPath.clear();
}

void TApplicationSettings::CheckAndCreateHKCURegistry()
{
    TRegistryKey key(TRegistryRoot::CurrentUser, KaveloKey);
    // Only missing values are written, so options the user has set stay, and a repeated call
    // writes nothing new.
    for (const TDefault& d : kRunOptionDefaults) {
        const QString name = QString::fromLatin1(d.Name);
        if (key.ValueExists(name)) continue;
        if (d.IsBool)
            key.WriteBool(name, d.Value != 0);
        else
            key.WriteInteger(name, d.Value);
    }
}

QString TApplicationSettings::DatabaseNamePath()
{
    // Recomputed on each call, so it follows SaveDatabaseFileName; the path gets a trailing
    // delimiter before the name is appended.
    FDatabaseNamePath = IncludeTrailingPathDelimiter(FDatabasePath) + FDatabaseName;
    return FDatabaseNamePath;
}

void TApplicationSettings::SaveDatabaseFileName(const QString& aDatabaseFileName)
{
    const QFileInfo file(aDatabaseFileName);
    // A name ending in a separator has an empty file name and raises before the ini file is
    // touched; the path is stored absolute with a trailing delimiter.
    if (file.fileName().isEmpty()) throw Exception(Format("\"%s\" names no database file", {aDatabaseFileName}));
    TIniFile ini(FIniFileName);
    const QString path = IncludeTrailingPathDelimiter(file.absolutePath());
    ini.WriteString(kDatabaseSection, QStringLiteral("Path"), path);
    ini.WriteString(kDatabaseSection, QStringLiteral("DatabaseName"), file.fileName());
    FDatabasePath = path;
    FDatabaseName = file.fileName();
}

QString TApplicationSettings::ProjectDataPath()
{
    // The first successful call decides and later calls answer the cache: the registry value when
    // present, else the installed layout's projects folder, else a folder the user chooses, which
    // alone is written to the registry. A cancelled or blank choice raises with the path still
    // unknown, so the next call asks again.
    if (FProjectDataPathKnown) return FProjectDataPath;
    TRegistryKey pelka(TRegistryRoot::CurrentUser, PelkaKey);
    if (pelka.ValueExists(kProjectDatapath)) {
        FProjectDataPath = pelka.ReadString(kProjectDatapath);
    } else if (FLayout.Installed()) {
        // the installed program has a projects folder of its own in the user's data folder
        if (!QDir().mkpath(FProjectsRoot)) throw EInOutError(Format("Could not create directory \"%s\"", {FProjectsRoot}));
        FProjectDataPath = FProjectsRoot;
    } else {
        Dialogs().ShowInformation(QStringLiteral("Please select a KAVELO projects directory in the next dialog."));
        QString folder;
        if (!Dialogs().SelectDirectory(QStringLiteral("Select a KAVELO projects directory"), ProjectsStartFolder(), true, folder) ||
            folder.trimmed().isEmpty())
            throw Exception(QStringLiteral("No KAVELO projects directory was chosen"));
        if (!QDir().mkpath(folder)) throw EInOutError(Format("Could not create directory \"%s\"", {folder}));
        pelka.WriteString(kProjectDatapath, folder);
        FProjectDataPath = folder;
    }
    FProjectDataPathKnown = true;
    return FProjectDataPath;
}

bool TApplicationSettings::HKCUVarExists(const QString& aName, const QString& aKey, bool aMustExist) const
{
    // Each helper opens its own key for the one call; the bool and int helpers always use the
    // program's key.
    return TRegistryKey(TRegistryRoot::CurrentUser, aKey).ValueExists(aName, aMustExist);
}

QString TApplicationSettings::HKCUGetStr(const QString& aName, const QString& aKey) const
{
    return TRegistryKey(TRegistryRoot::CurrentUser, aKey).ReadString(aName);
}

void TApplicationSettings::HKCUSetStr(const QString& aName, const QString& aValue, const QString& aKey)
{
    TRegistryKey(TRegistryRoot::CurrentUser, aKey).WriteString(aName, aValue);
}

bool TApplicationSettings::HKCUGetBool(const QString& aName) const
{
    return TRegistryKey(TRegistryRoot::CurrentUser, KaveloKey).ReadBool(aName);
}

void TApplicationSettings::HKCUSetBool(const QString& aName, bool aValue)
{
    TRegistryKey(TRegistryRoot::CurrentUser, KaveloKey).WriteBool(aName, aValue);
}

int TApplicationSettings::HKCUGetInt(const QString& aName) const
{
    return TRegistryKey(TRegistryRoot::CurrentUser, KaveloKey).ReadInteger(aName);
}

void TApplicationSettings::HKCUSetInt(const QString& aName, int aValue)
{
    TRegistryKey(TRegistryRoot::CurrentUser, KaveloKey).WriteInteger(aName, aValue);
}

namespace {
QString GridsKey()
{
    return TApplicationSettings::KaveloKey + QStringLiteral("\\Grids");
}
}  // namespace

QStringList TApplicationSettings::HiddenGridColumns(const QString& aGrid) const
{
    // A grid without a stored value has no hidden columns; the value is the headers joined by ';',
    // and empty parts are dropped, so a stored empty text also gives none.
    if (!HKCUVarExists(aGrid, GridsKey(), false)) return {};
    return HKCUGetStr(aGrid, GridsKey()).split(QLatin1Char(';'), Qt::SkipEmptyParts);
}

void TApplicationSettings::SetHiddenGridColumns(const QString& aGrid, const QStringList& aHeaders)
{
    HKCUSetStr(aGrid, aHeaders.join(QLatin1Char(';')), GridsKey());
}

QString TApplicationSettings::ModelProgram() const
{
    return FLayout.ModelProgram();
}

QString TApplicationSettings::TempDir() const
{
    // A program run from its own folder uses the first non-empty of TMP, TEMP and TMPDIR; an
    // installed one, or one with none of them set, uses the user's cache folder, created when
    // missing.
    if (!FLayout.Installed()) {
        for (const char* name : {"TMP", "TEMP", "TMPDIR"}) {
            const QString value = GetEnvVariable(QString::fromLatin1(name));
            if (!value.isEmpty()) return IncludeTrailingPathDelimiter(value);
        }
    }
    // Pages outlive the program (the browser opens them later): not in a folder that is
    // cleaned at boot, and never the program's folder, which an installation cannot write.
    const QString cache = TInstallLayout::UserCacheDir();
    if (!QDir().mkpath(cache)) throw EInOutError(Format("Could not create directory \"%s\"", {cache}));
    return cache;
}

int TApplicationSettings::RemoveOldPages(const QString& aFolder, const QDateTime& aBefore)
{
    int removed = 0;
    // Only *.htm and *.html files directly in aFolder count, hidden ones included; a file modified
    // at or after aBefore stays, and one that cannot be removed is not counted.
    const QFileInfoList pages =
        QDir(aFolder).entryInfoList({QStringLiteral("*.htm"), QStringLiteral("*.html")}, QDir::Files | QDir::Hidden);
    for (const QFileInfo& page : pages) {
        // a link may point at anything of the user's: only our own files go
        if (page.isSymLink() || page.lastModified() >= aBefore) continue;
        if (QFile::remove(page.absoluteFilePath())) ++removed;
    }
    return removed;
}
