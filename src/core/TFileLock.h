#pragma once

#include "Exceptions.h"
#include "Singleton.h"
#include "TFileWriter.h"

#include <QStringList>
#include <memory>
#include <vector>

// The path is protected by another holder: a user-correctable refusal like any other, told apart by
// those that may share what the holder protects.
class EFileLocked : public EDACStateValueError {
public:
    using EDACStateValueError::EDACStateValueError;
};

// Protects paths against other processes by holding "<path>.lck" open and
// locked for as long as the path is protected. A lock file left behind by a
// process that died does not block: nobody holds it any more. A path that
// names an existing file is also protected by that file's identity (device
// and inode), so another path to the same file, a link, is refused as well.
class TFileLock : public TSingleton<TFileLock> {
    friend class TSingleton<TFileLock>;

public:
    static constexpr const char* SingletonClassName = "TFileLock";

    // Raises aMsg (or a default text) when the path is already protected by
    // this process, or the composed message when another process holds it;
    // a lock file that cannot be made raises that its folder is not writable.
    void TryLock(const QString& aProtectedPath, const QString& aMsg = QString());
    bool LockedByThisApplication(const QString& aProtectedPath) const;
    void ReleaseLock(const QString& aProtectedPath);

    static QString LockFileName(const QString& aProtectedPath);

private:
    TFileLock() = default;
    ~TFileLock() override;
    int IndexOf(const QString& aProtectedPath) const;
    static void RemoveLockFile(std::unique_ptr<TFileWriter>& aWriter);
    static void CheckPath(const QString& aProtectedPath, const char* aMethod);

    QStringList FProtectedPathsUC;
    QStringList FProtectedPaths;
    std::vector<std::unique_ptr<TFileWriter>> FLockFiles;
    // The open protected files whose identity is locked (-1: none), by slot.
    std::vector<int> FIdentities;
};
