#include "TFileLock.h"

#include <QFile>
#include <QFileInfo>

namespace {
const char* const kClass = "TFileLock";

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
        if (!aMsg.isEmpty()) throw EDACStateValueError(aMsg);
        throw EDACStateValueError(Format("File \"%s\" is currently locked.", {aProtectedPath}));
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
            throw EDACStateValueError(Format("%s (locked file=\"%s\", SystemText=\"%s\")", {aMsg, lockFile, e.SystemText()}));
        throw EDACStateValueError(Format("File \"%s\" is currently locked. (SystemText=\"%s\")", {aProtectedPath, e.SystemText()}));
    }
    // reuse a freed slot so that positions stay stable
    int slot = static_cast<int>(FProtectedPaths.indexOf(QString()));
    if (slot < 0) {
        FProtectedPaths.append(aProtectedPath);
        FProtectedPathsUC.append(aProtectedPath.toUpper());
        FLockFiles.push_back(std::move(writer));
    } else {
        FProtectedPaths[slot] = aProtectedPath;
        FProtectedPathsUC[slot] = aProtectedPath.toUpper();
        FLockFiles[static_cast<size_t>(slot)] = std::move(writer);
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
    FProtectedPaths[i].clear();
    FProtectedPathsUC[i].clear();
}

TFileLock::~TFileLock()
{
    for (auto& writer : FLockFiles)
        if (writer) RemoveLockFile(writer);
}
