/*
 * Implements the work lock in two ways. On Windows it is an exclusive, non-shared open of a
 * delete-on-close file; elsewhere it is an exclusive flock on an ordinary file, which Release
 * deletes. TryAcquire first releases any lock this object already holds, so one object holds at
 * most one file. HeldByOther probes the file the same way and never keeps it open.
 */
#include "TWorkLock.h"

#include "DelphiFormat.h"
#include "Exceptions.h"

#include <QFile>

#include <cerrno>
#include <cstring>

#ifdef Q_OS_WIN
#define NOMINMAX
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

TWorkLock::~TWorkLock()
{
    Release();
}

#ifdef Q_OS_WIN

// No sharing at all: while the holder has the file open, nobody else opens it.
bool TWorkLock::TryAcquire(const QString& aPath)
{
    Release();
    // OPEN_ALWAYS creates the file when it is absent. Share mode 0 makes any other open fail with
    // a sharing violation, and the delete flag removes the file when its handle closes.
    HANDLE h = CreateFileW(reinterpret_cast<LPCWSTR>(aPath.utf16()), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        // A sharing violation means another holder and gives false; any other failure is raised as
        // an error.
        if (GetLastError() == ERROR_SHARING_VIOLATION) return false;
        throw EInOutError(Format("Cannot create file \"%s\" (system error %d)", {aPath, static_cast<int>(GetLastError())}));
    }
    FHandle = reinterpret_cast<long long>(h);
    return true;
}

void TWorkLock::Release()
{
    if (FHandle == kNone) return;
    CloseHandle(reinterpret_cast<HANDLE>(FHandle));
    FHandle = kNone;
}

bool TWorkLock::HeldByOther(const QString& aPath)
{
    HANDLE h = CreateFileW(reinterpret_cast<LPCWSTR>(aPath.utf16()), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    // Only a sharing violation counts as held; a missing file or any other error answers false.
    if (h == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_SHARING_VIOLATION;
    CloseHandle(h);
    return false;
}

#else

bool TWorkLock::TryAcquire(const QString& aPath)
{
    Release();
    const QByteArray path = QFile::encodeName(aPath);
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        throw EInOutError(Format("Cannot create file \"%s\". %s", {aPath, QString::fromLocal8Bit(std::strerror(errno))}));
    // LOCK_NB makes a lock held elsewhere fail at once instead of waiting. The descriptor is
    // closed so that a failed attempt keeps nothing open.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    FHandle = fd;
    FPath = aPath;
    return true;
}

void TWorkLock::Release()
{
    if (FHandle == kNone) return;
    // removed while still locked: whoever opens the name afterwards makes a new file
    QFile::remove(FPath);
    ::close(static_cast<int>(FHandle));
    FHandle = kNone;
}

bool TWorkLock::HeldByOther(const QString& aPath)
{
    const QByteArray path = QFile::encodeName(aPath);
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    // When the file cannot be opened there is no holder to find.
    if (fd < 0) return false;
    // a shared lock is enough to see an exclusive one
    const bool held = ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return held;
}

#endif
