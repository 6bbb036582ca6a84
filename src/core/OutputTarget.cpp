/*
 * Keeps a mutex-guarded list of paths that must not be overwritten and checks a prospective output
 * path against that list and the file system. On Unix the check compares device and inode, so a
 * hard link or another spelling of a protected file is caught; elsewhere canonical paths are
 * compared. WriteOutputFile runs the check and then writes through a temporary without syncing.
 */
#include "OutputTarget.h"

#include "DelphiFormat.h"
#include "Exceptions.h"
#include "FileUtils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QStringList>

#include <cerrno>
#include <cstring>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// Function-local statics, built on their first call.
QMutex& ProtectedLock()
{
    static QMutex m;
    return m;
}

QStringList& Protected()
{
    static QStringList paths;
    return paths;
}

#ifdef Q_OS_UNIX
bool SameFile(const QString& aPath, const struct stat& aTarget)
{
    struct stat info {};
    return !aPath.isEmpty() && ::stat(QFile::encodeName(aPath).constData(), &info) == 0 && info.st_dev == aTarget.st_dev &&
           info.st_ino == aTarget.st_ino;
}
#endif

}  // namespace

void ProtectFile(const QString& aPath)
{
    if (aPath.isEmpty()) return;
    QMutexLocker lock(&ProtectedLock());
    // Duplicates are kept and removeOne drops only one, so a path protected twice stays protected
    // until it is unprotected twice.
    Protected() << aPath;
}

void UnprotectFile(const QString& aPath)
{
    QMutexLocker lock(&ProtectedLock());
    Protected().removeOne(aPath);
}

QString OutputTargetProblem(const QString& aPath, const QString& aWhat, const QString& aAlsoProtected)
{
    QStringList guarded;
    {
        QMutexLocker lock(&ProtectedLock());
        // The list is copied under the lock and examined without it, so the stat calls below never
        // hold the mutex.
        guarded = Protected();
    }
    if (!aAlsoProtected.isEmpty()) guarded << aAlsoProtected;
#ifdef Q_OS_UNIX
    const QByteArray path = QFile::encodeName(aPath);
    struct stat target {};
    // lstat, not stat, examines a link itself, so the link is refused below rather than followed.
    if (::lstat(path.constData(), &target) != 0) {
        // Only a missing path is treated as a new name; any other error, such as EACCES on a
        // parent, is reported as it is.
        if (errno != ENOENT) return Format("\"%s\" cannot be examined: %s", {aPath, QString::fromLocal8Bit(std::strerror(errno))});
        const QString folder = QFileInfo(aPath).absolutePath();
        struct stat info {};
        if (::stat(QFile::encodeName(folder).constData(), &info) != 0 || !S_ISDIR(info.st_mode))
            return Format("The folder \"%s\" of \"%s\" does not exist", {folder, aPath});
        // Creating an entry needs both write and search permission on the folder.
        if (::access(QFile::encodeName(folder).constData(), W_OK | X_OK) != 0)
            return Format("The folder \"%s\" is not writable: \"%s\" cannot be made there", {folder, aPath});
        return QString();
    }
    if (S_ISLNK(target.st_mode)) return Format("\"%s\" is a symbolic link: give the path of a regular file or a new name", {aPath});
    if (!S_ISREG(target.st_mode)) return Format("\"%s\" is not a regular file: give the path of a regular file or a new name", {aPath});
    // Each guarded path is stat'ed again; one that is empty or no longer exists never matches.
    for (const QString& file : guarded)
        if (SameFile(file, target)) return Format("\"%s\" is the database file: %s never replaces it", {aPath, aWhat});
    // The folder must be writable because the temporary file and the rename both happen there.
    if (::access(QFile::encodeName(QFileInfo(aPath).absolutePath()).constData(), W_OK | X_OK) != 0)
        return Format("The folder of \"%s\" is not writable: %s cannot be written there", {aPath, aWhat});
    return QString();
#else
    const QFileInfo target(aPath);
    if (target.isSymLink()) return Format("\"%s\" is a symbolic link: give the path of a regular file or a new name", {aPath});
    if (target.exists() && !target.isFile())
        return Format("\"%s\" is not a regular file: give the path of a regular file or a new name", {aPath});
    for (const QString& file : guarded)
        if (target.exists() && target.canonicalFilePath() == QFileInfo(file).canonicalFilePath())
            return Format("\"%s\" is the database file: %s never replaces it", {aPath, aWhat});
    // This branch checks only that the folder exists, not that it is writable.
    if (!QFileInfo(target.absolutePath()).isDir())
        return Format("The folder \"%s\" of \"%s\" does not exist", {target.absolutePath(), aPath});
    return QString();
#endif
}

void CheckOutputTarget(const QString& aPath, const QString& aWhat)
{
    const QString problem = OutputTargetProblem(aPath, aWhat);
    if (!problem.isEmpty()) throw EInOutError(problem);
}

void WriteOutputFile(const QString& aPath, const QByteArray& aBytes, const QString& aWhat)
{
    CheckOutputTarget(aPath, aWhat);
    // False skips the disk sync, as for files that can be made again.
    WriteFileAtomically(aPath, aBytes, false);
}
