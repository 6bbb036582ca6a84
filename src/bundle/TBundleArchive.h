#pragma once

#include "Exceptions.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QSaveFile>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>

struct archive;

// A bundle that cannot be read as one: not an archive, damaged, hostile (a path out of its folder,
// a link, a size past the limits) or of a newer format. The message names what is wrong.
KAVELO_DECLARE_EXCEPTION(EBundleUnreadable, Exception)

// What one file in the archive is: its name and the SHA-256 of its bytes as lower-case hex.
struct TArchivedFile {
    QString Name;
    qint64 Size = 0;
    QString Sha256;
};

// The limits a reader holds an archive to before it touches its bytes.
inline constexpr qint64 kMaxBundleEntryBytes = qint64(64) << 30;
inline constexpr qint64 kMaxBundleTotalBytes = qint64(256) << 30;
inline constexpr int kMaxBundleEntries = 1000000;

// Why aName may not name a file inside the bundle's folder, empty when it may: relative, made of
// plain names joined by "/", no "." or "..", no backslash, no control character.
QString ArchiveNameProblem(const QString& aName);

// A compressed tar archive written through a temporary beside its target, so a failed bundle leaves
// nothing; every file added is measured and hashed as it is written.
class TBundleArchiveWriter {
public:
    explicit TBundleArchiveWriter(const QString& aPath);
    ~TBundleArchiveWriter();
    TBundleArchiveWriter(const TBundleArchiveWriter&) = delete;
    TBundleArchiveWriter& operator=(const TBundleArchiveWriter&) = delete;

    TArchivedFile AddBytes(const QString& aName, const QByteArray& aBytes);
    // Streams the file; raises EInOutError when it cannot be read or changes size meanwhile.
    TArchivedFile AddFile(const QString& aName, const QString& aPath);
    // Ends the archive and puts it in place.
    void Commit();

private:
    void Header(const QString& aName, qint64 aSize);
    void Data(const char* aData, qint64 aSize, QCryptographicHash& aHash);
    [[noreturn]] void Fail(const QString& aWhat);

    QString FPath;
    QSaveFile FFile;
    archive* FArchive = nullptr;
};

// Reads a bundle entry by entry, refusing what must not be unpacked before its bytes are read.
class TBundleArchiveReader {
public:
    explicit TBundleArchiveReader(const QString& aPath);
    ~TBundleArchiveReader();
    TBundleArchiveReader(const TBundleArchiveReader&) = delete;
    TBundleArchiveReader& operator=(const TBundleArchiveReader&) = delete;

    // The next entry's name and declared size; false at the end. Raises EBundleUnreadable for an
    // entry that is no regular file, a name that leaves the folder, a size past the limits, a name
    // seen before.
    bool Next(QString& aName, qint64& aSize);
    // The entry's bytes in pieces, never more than its declared size; answers its SHA-256.
    QString Read(const std::function<void(const char*, qint64)>& aSink);
    // The entry's bytes whole; refused past aLimit.
    QByteArray ReadAll(qint64 aLimit);
    // Skips the entry's bytes.
    void Skip();

private:
    [[noreturn]] void Fail(const QString& aWhat);

    QString FPath;
    archive* FArchive = nullptr;
    QString FName;
    qint64 FSize = 0;
    qint64 FTotal = 0;
    int FCount = 0;
    QSet<QString> FSeen;
};
