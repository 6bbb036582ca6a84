#pragma once

#include <QString>

// Where the program's own files lie. A development build keeps everything
// beside the executable. An installed program (<prefix>/bin/kavelo) keeps the
// model program, the substance library and the database engine's root in
// <prefix>/lib/kavelo and its shipped data in <prefix>/share/kavelo; it never
// writes there: what a user changes lives in the user's folders (XDG).
class TInstallLayout {
public:
    // The layout of the program file aExecutablePath (empty: this process's).
    static TInstallLayout Of(const QString& aExecutablePath);
    // This process's program file, also before the application object exists.
    static QString ThisProgram();

    bool Installed() const { return FInstalled; }
    // Folder of the executable, with a trailing delimiter.
    const QString& AppDir() const { return FAppDir; }
    // The model program, the substance library, the database engine's root
    // and versionnum.dat; with a trailing delimiter.
    const QString& ProgramDir() const { return FProgramDir; }
    // The model program in ProgramDir.
    QString ModelProgram() const;
    // The template database made from the schema when the program was built: shipped in ShareDir,
    // in a development build in the build's folder "share".
    QString TemplateDatabase() const;
    // The shipped databases, weather files and the guide; with a trailing delimiter.
    const QString& ShareDir() const { return FShareDir; }
    // The guide's first page, whether or not it exists.
    QString GuideIndex() const { return FShareDir + QStringLiteral("guide/index.html"); }

    // The user's folders of the program, with a trailing delimiter:
    // $XDG_CONFIG_HOME/kavelo/, $XDG_DATA_HOME/kavelo/, $XDG_CACHE_HOME/kavelo/.
    static QString UserConfigDir();
    static QString UserDataDir();
    static QString UserCacheDir();

private:
    bool FInstalled = false;
    QString FAppDir;
    QString FProgramDir;
    QString FShareDir;
};
