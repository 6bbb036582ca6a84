#pragma once

#include "FileUtils.h"
#include "Singleton.h"
#include "TInstallLayout.h"

#include <QString>
#include <QStringList>

class QDateTime;

// Where things are: the database file (ini file beside the executable of a
// development build, in the user's configuration folder of an installed
// program), the projects folder and the run options (user registry), the
// program folders. Ini values are read once at creation; registry values at
// every use; the projects folder is remembered after its first use.
class TApplicationSettings : public TSingleton<TApplicationSettings> {
    friend class TSingleton<TApplicationSettings>;

public:
    static constexpr const char* SingletonClassName = "TApplicationSettings";
    static inline const QString KaveloKey = QStringLiteral("SOFTWARE\\Velderwerk\\KAVELO64");
    static inline const QString PelkaKey = QStringLiteral("SOFTWARE\\Velderwerk\\PELKA64");

    const QString& IniFileName() const { return FIniFileName; }
    const QString& DatabaseName() const { return FDatabaseName; }
    const QString& DatabasePath() const { return FDatabasePath; }
    // The database login: keys "UserName" and "Password" of section "Database",
    // by default the framework's documented login.
    const QString& DatabaseUserName() const { return FDatabaseUserName; }
    const QString& DatabasePassword() const { return FDatabasePassword; }
    // Folder of the executable, with a trailing delimiter.
    const QString& AppDir() const { return FAppDir; }
    // Where the program's own files lie (installed or a development build).
    const TInstallLayout& Layout() const { return FLayout; }
    // The model program, the substance library and the database engine's root
    // (the client folder); AppDir in a development build.
    const QString& ProgramDir() const { return FLayout.ProgramDir(); }
    // AppDir + "data" (installed: the user's data folder + "data"), without a trailing delimiter.
    const QString& KaveloDataDir() const { return FKaveloDataDir; }
    // The folder that stands for the drive of the executable (standard meteo
    // files lie under it), with a trailing delimiter: section "Paths", key
    // "DriveRoot" of the ini file, else the folder above the program's folder
    // (installed: the shipped folder "root").
    const QString& DriveRoot() const { return FDriveRoot; }
    // Where new projects get their folders: section "Paths", key "Projects" of
    // the ini file, else DriveRoot + "PelkaProjects" (installed: the user's
    // data folder + "projects").
    const QString& ProjectsRoot() const { return FProjectsRoot; }
    // The documents Help and What's new open: keys "Manual" and "ReleaseNotes"
    // of section "Help" of the ini file, else the user guide that came with
    // the program (the product's pages when it has none).
    const QString& HelpManualURL() const { return FHelpManualURL; }
    const QString& ReleaseNotesURL() const { return FReleaseNotesURL; }
    // The addendum to the manual and the model's web page: keys "Addendum" and "ModelWebPage".
    const QString& AddendumURL() const { return FAddendumURL; }
    const QString& ModelWebPageURL() const { return FModelWebPageURL; }

    // Writes the default of every run option that does not exist yet.
    void CheckAndCreateHKCURegistry();
    // Database folder with a trailing delimiter followed by the database file name.
    QString DatabaseNamePath();
    void SaveDatabaseFileName(const QString& aDatabaseFileName);
    // The projects folder; on first use without a registry value the user chooses it.
    QString ProjectDataPath();

    bool HKCUVarExists(const QString& aName, const QString& aKey, bool aMustExist) const;
    QString HKCUGetStr(const QString& aName, const QString& aKey) const;
    void HKCUSetStr(const QString& aName, const QString& aValue, const QString& aKey);
    // The Boolean and integer values live under KaveloKey.
    bool HKCUGetBool(const QString& aName) const;
    void HKCUSetBool(const QString& aName, bool aValue);
    int HKCUGetInt(const QString& aName) const;
    void HKCUSetInt(const QString& aName, int aValue);

    // The headers of the columns a grid hides, by the grid's name; none when nothing is stored.
    QStringList HiddenGridColumns(const QString& aGrid) const;
    void SetHiddenGridColumns(const QString& aGrid, const QStringList& aHeaders);

    // The model program beside the executable.
    QString ModelProgram() const;
    // Where pages for the browser are written, with a trailing delimiter: %TMP%,
    // else %TEMP%, else %TMPDIR%, else the user's cache folder (made when
    // missing); an installed program always uses the user's cache folder.
    QString TempDir() const;
    // Removes the pages (*.htm, *.html) in aFolder last written before aBefore;
    // answers how many went. Only the program's own cache folder is cleaned:
    // a shared temporary folder holds other programs' pages.
    static int RemoveOldPages(const QString& aFolder, const QDateTime& aBefore);
    // The ini file of an installed program: in the user's configuration folder.
    static QString UserIniFile() { return TInstallLayout::UserConfigDir() + QStringLiteral("kavelo.ini"); }

private:
    // aExecutablePath: the program file whose folder and ini file count; empty: this process's.
    explicit TApplicationSettings(const QString& aExecutablePath = QString());
    ~TApplicationSettings() override = default;

    QString FIniFileName;
    QString FDatabaseName;
    QString FDatabasePath;
    QString FDatabaseNamePath;
    QString FDatabaseUserName;
    QString FDatabasePassword;
    QString FAppDir;
    TInstallLayout FLayout;
    QString FKaveloDataDir;
    QString FDriveRoot;
    QString FProjectsRoot;
    QString FHelpManualURL;
    QString FReleaseNotesURL;
    QString FAddendumURL;
    QString FModelWebPageURL;
    QString FProjectDataPath;
    bool FProjectDataPathKnown = false;
};
