/*
 * File helpers for appending one text file to another, writing a file through a temporary and a
 * rename, listing a folder's non-folder entries by name, checking whether a file may be read whole
 * and hashing it, and handing control to the GUI's event loop. Yield, SetYieldHook and
 * LastYieldTime share one hook, guarded by gHookMutex, and an atomic time stamp. Sha256OfFile asks
 * WholeFileProblem before it reads anything, so a device, a pipe or an oversized file is never
 * read whole.
 */
#include "FileUtils.h"

#include "AnsiText.h"
#include "DelphiFormat.h"
#include "Exceptions.h"
#include "TFileReader.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QThread>

#include <atomic>
#include <cerrno>
#include <cstring>

#include <filesystem>
#include <mutex>

#ifdef KAVELO_HAVE_OPENSSL
#include <openssl/evp.h>
#endif

#ifndef Q_OS_WIN
#include <dirent.h>
#include <sys/stat.h>
#endif

namespace {
// A function-local static, built on its first call, so the hook exists whenever SetYieldHook or
// Yield first reach it.
std::function<void()>& Hook()
{
    static std::function<void()> hook;
    return hook;
}
// job threads of a calculation may yield while the GUI thread does
std::atomic<TDateTime> gLastYield{0};
// Guards only Hook(); gLastYield needs no lock, being atomic.
std::mutex gHookMutex;
}  // namespace

void FileAppend(const QString& aSourcePath, const QString& aTargetPath, bool aMustExist)
{
    // A missing source is an error only with aMustExist; otherwise nothing is appended and the
    // target is not even created.
    if (!QFile::exists(aSourcePath)) {
        if (aMustExist) throw EInOutError(Format("%s.%s : File \"%s\" does not exist", {"FileUtils", "FileAppend", aSourcePath}));
        return;
    }
    // The lines are re-encoded through AnsiLinesCRLF and written again rather than copied byte for
    // byte.
    const QStringList lines = TFileReader::ReadFileAsArray(aSourcePath, true);
    QFile target(aTargetPath);
    const QByteArray bytes = AnsiLinesCRLF(lines);
    // A short write fails just as a failed open does, and both report the target's own error text
    // and code.
    if (!target.open(QIODevice::WriteOnly | QIODevice::Append) || target.write(bytes) != bytes.size()) {
        throw EInOutError(Format("Cannot access file \"%s\" from %s.%s.\r\r(SystemText=\"%s\", ErrorCode=%d)",
                                 {aTargetPath, "FileUtils", "FileAppend", target.errorString(), static_cast<int>(target.error())}));
    }
}

QString IncludeTrailingPathDelimiter(const QString& aPath)
{
#ifdef Q_OS_WIN
    // On Windows a trailing backslash also counts as the delimiter; elsewhere only '/' does, so
    // "/tmp" becomes "/tmp/" and "/tmp/" stays as it is.
    if (aPath.endsWith(QLatin1Char('\\'))) return aPath;
#endif
    return aPath.endsWith(QLatin1Char('/')) ? aPath : aPath + QLatin1Char('/');
}

void WriteFileAtomically(const QString& aPath, const QByteArray& aBytes, bool aSyncToDisk)
{
    if (!aSyncToDisk) {
        // The temporary sits beside the target, so the rename stays within one folder; an existing
        // file of that name is truncated and reused.
        const QString temporary = aPath + QStringLiteral(".tmp");
        QFile file(temporary);
        // A write that stops short (a full disk) sets no error of the file's,
        // only errno: "Unknown error" would hide why.
        errno = 0;
        const bool written = file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(aBytes) == aBytes.size() && file.flush();
        // errno is taken at once, before close or remove can change it.
        const int writeError = errno;
        if (!written) {
            const QString reason =
                file.error() == QFileDevice::NoError && writeError != 0 ? QString::fromLocal8Bit(std::strerror(writeError)) : file.errorString();
            file.close();
            // The temporary is removed so that a failed write leaves no stray file; the target
            // itself is untouched.
            QFile::remove(temporary);
            throw EInOutError(Format("Cannot write file \"%s\" (SystemText=\"%s\")", {aPath, reason}));
        }
        file.close();
        std::error_code error;
        // The rename replaces an existing target; the UTF-16 strings keep non-ASCII paths intact
        // on Windows.
        std::filesystem::rename(temporary.toStdU16String(), aPath.toStdU16String(), error);
        if (error) {
            QFile::remove(temporary);
            throw EInOutError(Format("Cannot write file \"%s\" (SystemText=\"%s\")", {aPath, QString::fromStdString(error.message())}));
        }
        return;
    }
    // With aSyncToDisk the work is left to QSaveFile, which writes its own temporary and renames
    // it into place on commit; any failing step leaves aPath as it was.
    QSaveFile file(aPath);
    if (!file.open(QIODevice::WriteOnly) || file.write(aBytes) != aBytes.size() || !file.commit())
        throw EInOutError(Format("Cannot write file \"%s\" (SystemText=\"%s\")", {aPath, file.errorString()}));
}

QStringList FilesNamed(const QString& aFolder, const std::function<bool(std::string_view aName)>& aWanted)
{
    QStringList paths;
#ifdef Q_OS_WIN
    std::error_code error;
    // The error_code overload means a folder that cannot be opened yields no entries instead of
    // throwing.
    for (const auto& entry : std::filesystem::directory_iterator(aFolder.toStdU16String(), error)) {
        if (!aWanted(entry.path().filename().string())) continue;
        std::error_code isFolder;
        // is_directory answers false when the entry cannot be examined, so such an entry is kept.
        if (entry.is_directory(isFolder)) continue;
        paths << QString::fromStdU16String(entry.path().u16string());
    }
#else
    // readdir alone: std::filesystem builds a path object for every entry, which
    // costs more than the listing itself in a folder of thousands of run files
    const QByteArray folder = QFile::encodeName(IncludeTrailingPathDelimiter(aFolder));
    DIR* dir = opendir(folder.constData());
    if (!dir) return paths;
    while (const dirent* entry = readdir(dir)) {
        const std::string_view name(entry->d_name);
        // d_type settles most entries without a stat; only links and file systems that report
        // DT_UNKNOWN cost one.
        if (entry->d_type == DT_DIR || name == "." || name == ".." || !aWanted(name)) continue;
        const QByteArray path = folder + entry->d_name;
        struct stat info;
        // A stat that fails, as on a dangling link, keeps the entry.
        if ((entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) && ::stat(path.constData(), &info) == 0 && S_ISDIR(info.st_mode))
            continue;
        paths << QFile::decodeName(path);
    }
    closedir(dir);
#endif
    return paths;
}

void Yield()
{
    // The time is recorded on every thread before the thread check, so LastYieldTime also reflects
    // job threads.
    gLastYield = Now();
    // the hook runs the GUI's events: only the thread that owns them may run it
    if (QCoreApplication::instance() && QThread::currentThread() != QCoreApplication::instance()->thread()) return;
    // The hook is copied under the lock and called outside it, so a hook that calls SetYieldHook
    // does not deadlock and another thread may replace it meanwhile.
    std::function<void()> hook;
    {
        std::lock_guard<std::mutex> lock(gHookMutex);
        hook = Hook();
    }
    if (hook) hook();
}

// An empty function removes the hook.
void SetYieldHook(std::function<void()> aHook)
{
    std::lock_guard<std::mutex> lock(gHookMutex);
    Hook() = std::move(aHook);
}

TDateTime LastYieldTime()
{
    return gLastYield;
}

QString WholeFileProblem(const QString& aPath, qint64 aLimit)
{
    const QFileInfo info(aPath);
    // A missing file is no problem here; the caller's own open decides what follows.
    if (!info.exists()) return QString();
    if (!info.isFile()) return Format("File \"%s\" is no regular file (a device, a pipe or a folder): it is not read", {aPath});
    // With the default limit of 2^30, a file of 1073741824 bytes passes and one of 1073741825 is
    // refused.
    if (info.size() > aLimit)
        return Format("File \"%s\" holds %s bytes, more than the %s a file of the model may hold: it is not read",
                      {aPath, QString::number(info.size()), QString::number(aLimit)});
    return QString();
}

QString Sha256OfFile(const QString& aPath)
{
    // A problem, or a file that vanishes before the open, gives the same empty answer as an
    // unreadable one.
    if (!WholeFileProblem(aPath).isEmpty()) return QString();
    QFile f(aPath);
    if (!f.open(QIODevice::ReadOnly)) return QString();
    return Sha256Of(f.readAll());
}

QString Sha256Of(const QByteArray& aBytes)
{
#ifdef KAVELO_HAVE_OPENSSL
    // ten times faster than Qt's own: the statuses of a project hash every calculated run's input file
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // EVP_Digest returns 1 on success with 32 bytes for SHA-256, which toHex turns into 64
    // characters; on failure the code falls through to Qt, so a hash is always returned.
    if (EVP_Digest(aBytes.constData(), static_cast<size_t>(aBytes.size()), digest, &length, EVP_sha256(), nullptr) == 1)
        return QString::fromLatin1(QByteArray::fromRawData(reinterpret_cast<const char*>(digest), static_cast<qsizetype>(length)).toHex());
#endif
    return QString::fromLatin1(QCryptographicHash::hash(aBytes, QCryptographicHash::Sha256).toHex());
}
