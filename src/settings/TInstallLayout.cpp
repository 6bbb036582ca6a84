/*
 * Works out where a program's files lie from its executable's path: by default every folder is the
 * executable's own. Only when it sits in a "bin" folder whose prefix holds lib/kavelo with the
 * model program and a share/kavelo folder does it count as installed, taking the model from lib
 * and shared files from share. User folders are kavelo subfolders of the standard writable
 * locations.
 */
#include "TInstallLayout.h"

#include "FileUtils.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {
const QString kProgramFolder = QStringLiteral("kavelo");

QString ModelProgramName()
{
#ifdef Q_OS_WIN
    return QStringLiteral("kavelo_focus_3.exe");
#else
    return QStringLiteral("kavelo_focus_3");
#endif
}

QString UserDir(QStandardPaths::StandardLocation aLocation)
{
    // The program folder is joined with a slash, then given a trailing delimiter.
    return IncludeTrailingPathDelimiter(QStandardPaths::writableLocation(aLocation) + QLatin1Char('/') + kProgramFolder);
}
}  // namespace

QString TInstallLayout::ModelProgram() const
{
    return FProgramDir + ModelProgramName();
}

QString TInstallLayout::TemplateDatabase() const
{
    // A development build keeps the template in a share subfolder beside the executable.
    return (FInstalled ? FShareDir : FAppDir + QStringLiteral("share/")) + QStringLiteral("kavelo_template.fdb");
}

TInstallLayout TInstallLayout::Of(const QString& aExecutablePath)
{
    TInstallLayout layout;
    const QFileInfo exe(aExecutablePath.isEmpty() ? ThisProgram() : aExecutablePath);
    layout.FAppDir = IncludeTrailingPathDelimiter(exe.absolutePath());
    layout.FProgramDir = layout.FAppDir;
    layout.FShareDir = layout.FAppDir;
    // Installed: <prefix>/bin/<program> beside <prefix>/lib/kavelo with the model program in it.
    const QDir bin(exe.absolutePath());
    if (bin.dirName() == QStringLiteral("bin")) {
        // Example: /opt/x/bin/prog gives prefix /opt/x, lib /opt/x/lib/kavelo/ and share
        // /opt/x/share/kavelo/.
        const QString prefix = QDir::cleanPath(exe.absolutePath() + QStringLiteral("/.."));
        const QString lib = prefix + QStringLiteral("/lib/") + kProgramFolder + QLatin1Char('/');
        const QString share = prefix + QStringLiteral("/share/") + kProgramFolder + QLatin1Char('/');
        if (QFileInfo(lib + ModelProgramName()).isFile() && QFileInfo(share).isDir()) {
            layout.FInstalled = true;
            layout.FProgramDir = lib;
            layout.FShareDir = share;
        }
    }
    return layout;
}

QString TInstallLayout::ThisProgram()
{
    if (QCoreApplication::instance()) return QCoreApplication::applicationFilePath();
    // tools and tests ask before they make the application object
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
}

QString TInstallLayout::UserConfigDir()
{
    return UserDir(QStandardPaths::GenericConfigLocation);
}

QString TInstallLayout::UserDataDir()
{
    return UserDir(QStandardPaths::GenericDataLocation);
}

QString TInstallLayout::UserCacheDir()
{
    return UserDir(QStandardPaths::GenericCacheLocation);
}
