#include "TFileLock.h"

#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace {
const char* const kClass = "TFileLock";

#ifdef Q_OS_UNIX
// A byte far beyond any data: the lock stands for the file and keeps out of
// the way of whatever locks the file's owner takes on its contents.
constexpr off_t kIdentityByte = off_t(1) << 62;
#endif

// Locks the identity of the existing file aPath: answers the open file that
// holds the lock (-1 when the file cannot be opened for writing: then there is
// nothing to protect by identity), or -2 when another open of the same file,
// in this process or another, holds it already.
int LockIdentity(const QString& aPath)
{
#ifdef Q_OS_UNIX
    const int fd = ::open(QFile::encodeName(aPath).constData(), O_RDWR | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return -1;
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = kIdentityByte;
    lock.l_len = 1;
    if (::fcntl(fd, F_OFD_SETLK, &lock) == 0) return fd;
    const int error = errno;
    ::close(fd);
    return error == EAGAIN || error == EACCES ? -2 : -1;
#else
    Q_UNUSED(aPath);
    return -1;
#endif
}

void UnlockIdentity(int& aFd)
{
#ifdef Q_OS_UNIX
    if (aFd >= 0) ::close(aFd);
#endif
    aFd = -1;
}

// Opens without creating, truncating or locking.
bool CanOpenForWriting(const QString& aPath)
{
    QFile file(aPath);
    return file.exists() && file.open(QIODevice::ReadWrite);
}
}

void TFileLock::RemoveLockFile(std::unique_ptr<TFileWriter>& aWriter)
{
    const QString lockFile = aWriter->FilePath();
#ifdef Q_OS_UNIX
    // unlink while still holding the lock, so no other process can lock the old file in between
    QFile::remove(lockFile);
    aWriter.reset();
#else
    aWriter.reset();
    QFile::remove(lockFile);
#endif
}

QString TFileLock::LockFileName(const QString& aProtectedPath)
{
    return Format("%s.lck", {aProtectedPath});
}

void TFileLock::CheckPath(const QString& aProtectedPath, const char* aMethod)
{
    if (aProtectedPath.isEmpty()) throw Exception(Format("%s.%s : Empty protected path", {kClass, aMethod}));
}

int TFileLock::IndexOf(const QString& aProtectedPath) const
{
    return static_cast<int>(FProtectedPathsUC.indexOf(aProtectedPath.toUpper()));
}

void TFileLock::TryLock(const QString& aProtectedPath, const QString& aMsg)
{
    CheckPath(aProtectedPath, "TryLock");
    if (IndexOf(aProtectedPath) >= 0) {
        if (!aMsg.isEmpty()) throw EFileLocked(aMsg);
        throw EFileLocked(Format("File \"%s\" is currently locked.", {aProtectedPath}));
    }
    const QString lockFile = LockFileName(aProtectedPath);
    auto writer = std::make_unique<TFileWriter>(lockFile);
    try {
        writer->WriteLn(Format("Locking \"%s\"", {aProtectedPath}));
        writer->Flush();
    } catch (const EFCreateError& e) {
        // A lock file that cannot even be opened is no lock of another process:
        // the folder is what the user must fix.
        if (!CanOpenForWriting(lockFile)) {
            const QString folder = QFileInfo(lockFile).absolutePath();
            throw EDACStateValueError(Format("The folder \"%s\" is not writable: the lock file \"%s\" cannot be made there. (SystemText=\"%s\")",
                                             {folder, lockFile, e.SystemText()}));
        }
        if (!aMsg.isEmpty())
            throw EFileLocked(Format("%s (locked file=\"%s\", SystemText=\"%s\")", {aMsg, lockFile, e.SystemText()}));
        throw EFileLocked(Format("File \"%s\" is currently locked. (SystemText=\"%s\")", {aProtectedPath, e.SystemText()}));
    }
    const int identity = LockIdentity(aProtectedPath);
    if (identity == -2) {
        // the same file under another path: a link, or another spelling
        RemoveLockFile(writer);
        const QString cause = QStringLiteral("the same file is in use under another path");
        if (!aMsg.isEmpty()) throw EFileLocked(Format("%s (locked file=\"%s\", SystemText=\"%s\")", {aMsg, aProtectedPath, cause}));
        throw EFileLocked(Format("File \"%s\" is currently locked. (SystemText=\"%s\")", {aProtectedPath, cause}));
    }
    // reuse a freed slot so that positions stay stable
    int slot = static_cast<int>(FProtectedPaths.indexOf(QString()));
    if (slot < 0) {
        FProtectedPaths.append(aProtectedPath);
        FProtectedPathsUC.append(aProtectedPath.toUpper());
        FLockFiles.push_back(std::move(writer));
        FIdentities.push_back(identity);
    } else {
        FProtectedPaths[slot] = aProtectedPath;
        FProtectedPathsUC[slot] = aProtectedPath.toUpper();
        FLockFiles[static_cast<size_t>(slot)] = std::move(writer);
        FIdentities[static_cast<size_t>(slot)] = identity;
    }
}

bool TFileLock::LockedByThisApplication(const QString& aProtectedPath) const
{
    CheckPath(aProtectedPath, "LockedByThisApplication");
    return IndexOf(aProtectedPath) >= 0;
}

void TFileLock::ReleaseLock(const QString& aProtectedPath)
{
    CheckPath(aProtectedPath, "ReleaseLock");
    const int i = IndexOf(aProtectedPath);
    if (i < 0)
        throw Exception(Format("%s.%s : Protected path cannot be released since it is not locked by this application.",
                               {kClass, "ReleaseLock"}));
    RemoveLockFile(FLockFiles[static_cast<size_t>(i)]);
    UnlockIdentity(FIdentities[static_cast<size_t>(i)]);
    FProtectedPaths[i].clear();
    FProtectedPathsUC[i].clear();
}

TFileLock::~TFileLock()
{
    for (auto& writer : FLockFiles)
        if (writer) RemoveLockFile(writer);
    for (int& identity : FIdentities) UnlockIdentity(identity);
}
