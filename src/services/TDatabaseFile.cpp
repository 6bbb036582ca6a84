/*
 * Supports switching the program's Firebird database file. SameFile and IsTemplate decide which
 * path is meant, and TrialOpen proves a file opens with the settings' login and the current client
 * folder using a throwaway connection. Connect makes the lasting, lock-file connection. Both read
 * the login from the application settings singleton on each call.
 */
#include "TDatabaseFile.h"

#include "DelphiFormat.h"
#include "Exceptions.h"
#include "TApplicationSettings.h"
#include "TDACDatabase.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace {
QString Tr(const char* aText)
{
    return QCoreApplication::translate("TDatabaseFile", aText);
}
}  // namespace

bool TDatabaseFile::SameFile(const QString& aPath, const QString& aOther)
{
#ifdef Q_OS_UNIX
    struct stat a {};
    struct stat b {};
    // Device and inode decide when both paths can be stat'ed, so a symbolic link and its target
    // count as one file. If either stat fails, or off Unix, the absolute paths are compared as
    // text.
    if (::stat(QFile::encodeName(aPath).constData(), &a) == 0 && ::stat(QFile::encodeName(aOther).constData(), &b) == 0)
        return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
#endif
    return QFileInfo(aPath).absoluteFilePath() == QFileInfo(aOther).absoluteFilePath();
}

bool TDatabaseFile::IsTemplate(const QString& aPath)
{
    // Only the file name is compared, case-sensitive, so a template in any folder counts.
    return QFileInfo(aPath).fileName() == QLatin1String("_PELKA.FDB");
}

void TDatabaseFile::TrialOpen(TDACDatabase& aCurrent, const QString& aPath)
{
    try {
        TDACDatabase trial;
        // the lock shows a file another program uses; the file open now is ours already
        const bool isCurrent = SameFile(aPath, aCurrent.DBPath());
        const TApplicationSettings& settings = TApplicationSettings::GetSingleton();
        // The current file is opened without the lock-file type because the running program holds
        // it already. Any other file is opened the way Connect does.
        trial.Connect(isCurrent ? dtDBXFirebirdEmbedded : dtDBXFirebirdEmbeddedLckFile, QString(), aPath, settings.DatabaseUserName(),
                      settings.DatabasePassword(), false, aCurrent.ClientDir());
        trial.Disconnect();
    } catch (const Exception& e) {
        // A failure to connect or to disconnect is raised again as one message: the file, four
        // possible causes and the original text, with lines joined by CR LF.
        const QString lines = QStringLiteral("\r\n");
        throw Exception(Format(Tr("Opening file \"%s\" failed."), {aPath}) + lines + lines + Tr("Possible causes:") + lines +
                        Tr("  1) this file is not a FireBird file,") + lines + Tr("  2) this file is not on a local disk,") + lines +
                        Tr("  3) the file is readonly,") + lines + Tr("  4) your account has no rights to open this file.") + lines +
                        Format(Tr("(SystemText=\"%s\")"), {e.Message()}));
    }
}

void TDatabaseFile::Connect(TDACDatabase& aDatabase, const QString& aPath)
{
    const TApplicationSettings& settings = TApplicationSettings::GetSingleton();
    aDatabase.Connect(dtDBXFirebirdEmbeddedLckFile, QString(), aPath, settings.DatabaseUserName(), settings.DatabasePassword(), false,
                      aDatabase.ClientDir());
}
