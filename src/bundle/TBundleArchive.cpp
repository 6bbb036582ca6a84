/*
 * Writes and reads the bundle, a gzip-compressed pax tar, through libarchive. The writer streams
 * each entry into a QSaveFile and hashes what it writes with SHA-256. Only Commit makes the file
 * appear, and any failure cancels it. The reader checks each header in Next against the same name
 * rules, the size and count limits and duplicates. The caller then reads the entry with Read,
 * ReadAll or Skip. Both sides answer SHA-256 hex digests that can be compared.
 */
#include "TBundleArchive.h"

#include "DelphiFormat.h"

#include <QDateTime>
#include <QFile>

#include <archive.h>
#include <archive_entry.h>

namespace {

// The chunk size for reading and writing, 256 KiB, and also the block size the reader opens the
// file with.
constexpr qint64 kChunk = 256 * 1024;

QString ArchiveError(archive* aArchive)
{
    const char* text = aArchive ? archive_error_string(aArchive) : nullptr;
    return text ? QString::fromLocal8Bit(text) : QStringLiteral("unknown archive error");
}

// This is libarchive's write callback. The client data is the QSaveFile given to
// archive_write_open, and a failed write is turned into -1, which libarchive takes as an error.
la_ssize_t WriteToFile(archive*, void* aFile, const void* aBuffer, size_t aLength)
{
    const qint64 written = static_cast<QSaveFile*>(aFile)->write(static_cast<const char*>(aBuffer), static_cast<qint64>(aLength));
    return written < 0 ? -1 : static_cast<la_ssize_t>(written);
}

}  // namespace

// Answers why a name may not be stored or extracted, or an empty string when it may; the writer
// and the reader both use it. For example, "a/../b" splits into "a", "..", "b" and is refused for
// "..", "a//b" is refused for its empty part, and "C:x" for a drive letter.
QString ArchiveNameProblem(const QString& aName)
{
    if (aName.isEmpty()) return QStringLiteral("an empty name");
    if (aName.size() > 1024) return QStringLiteral("a name longer than 1024 characters");
    if (aName.startsWith(QLatin1Char('/'))) return QStringLiteral("an absolute path");
    if (aName.contains(QLatin1Char('\\'))) return QStringLiteral("a backslash");
    if (aName.size() >= 2 && aName.at(1) == QLatin1Char(':')) return QStringLiteral("a drive letter");
    for (const QChar c : aName)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F) return QStringLiteral("a control character");
    for (const QString& part : aName.split(QLatin1Char('/'))) {
        if (part == QStringLiteral("..")) return QStringLiteral("\"..\", which leaves the folder");
        if (part.isEmpty() || part == QStringLiteral(".")) return QStringLiteral("an empty or \".\" part");
    }
    return QString();
}

// ---- writer

TBundleArchiveWriter::TBundleArchiveWriter(const QString& aPath) : FPath(aPath), FFile(aPath)
{
    // a failed bundle must not leave a half-written file where one was asked for
    FFile.setDirectWriteFallback(false);
    if (!FFile.open(QIODevice::WriteOnly)) throw EInOutError(Format("Cannot write the bundle \"%s\": %s", {aPath, FFile.errorString()}));
    FArchive = archive_write_new();
    // the fastest gzip level: a 1,000-run bundle takes a third of the time for a fifth more bytes
    if (!FArchive || archive_write_set_format_pax_restricted(FArchive) != ARCHIVE_OK || archive_write_add_filter_gzip(FArchive) != ARCHIVE_OK ||
        archive_write_set_filter_option(FArchive, "gzip", "compression-level", "1") != ARCHIVE_OK ||
        archive_write_set_bytes_in_last_block(FArchive, 1) != ARCHIVE_OK ||
        archive_write_open(FArchive, &FFile, nullptr, WriteToFile, nullptr) != ARCHIVE_OK)
        Fail(QStringLiteral("open"));
}

TBundleArchiveWriter::~TBundleArchiveWriter()
{
    if (FArchive) archive_write_free(FArchive);
    // Without a Commit the save file is cancelled, so a writer unwound by an exception leaves
    // nothing at aPath.
    FFile.cancelWriting();
}

// Takes libarchive's error text before cancelling the file, then throws; callers rely on it never
// returning.
void TBundleArchiveWriter::Fail(const QString& aWhat)
{
    const QString error = ArchiveError(FArchive);
    FFile.cancelWriting();
    throw EInOutError(Format("Cannot write the bundle \"%s\" (%s): %s", {FPath, aWhat, error}));
}

void TBundleArchiveWriter::Header(const QString& aName, qint64 aSize)
{
    // The name is checked before anything is written, so a refused name leaves the archive
    // unchanged.
    const QString problem = ArchiveNameProblem(aName);
    if (!problem.isEmpty()) throw EInOutError(Format("The bundle cannot hold \"%s\": %s", {aName, problem}));
    std::unique_ptr<archive_entry, void (*)(archive_entry*)> entry(archive_entry_new(), archive_entry_free);
    archive_entry_set_pathname_utf8(entry.get(), aName.toUtf8().constData());
    archive_entry_set_filetype(entry.get(), AE_IFREG);
    archive_entry_set_perm(entry.get(), 0644);
    // aSize must be the exact byte count that Data will then send, because tar stores it ahead of
    // the data.
    archive_entry_set_size(entry.get(), aSize);
    archive_entry_set_mtime(entry.get(), QDateTime::currentSecsSinceEpoch(), 0);
    if (archive_write_header(FArchive, entry.get()) != ARCHIVE_OK) Fail(aName);
}

void TBundleArchiveWriter::Data(const char* aData, qint64 aSize, QCryptographicHash& aHash)
{
    aHash.addData(QByteArrayView(aData, aSize));
    // A short write counts as failure, since archive_write_data must answer exactly aSize. An
    // empty entry is still hashed, so it gets the SHA-256 of no bytes.
    if (aSize > 0 && archive_write_data(FArchive, aData, static_cast<size_t>(aSize)) != aSize) Fail(QStringLiteral("data"));
}

TArchivedFile TBundleArchiveWriter::AddBytes(const QString& aName, const QByteArray& aBytes)
{
    Header(aName, aBytes.size());
    QCryptographicHash hash(QCryptographicHash::Sha256);
    Data(aBytes.constData(), aBytes.size(), hash);
    return {aName, aBytes.size(), QString::fromLatin1(hash.result().toHex())};
}

TArchivedFile TBundleArchiveWriter::AddFile(const QString& aName, const QString& aPath)
{
    QFile file(aPath);
    if (!file.open(QIODevice::ReadOnly)) throw EInOutError(Format("Cannot read \"%s\" for the bundle: %s", {aPath, file.errorString()}));
    // The size is taken before the header, and the loop reads exactly that many bytes. A file that
    // shrinks ends in got <= 0, and a file that grows is caught by atEnd.
    const qint64 size = file.size();
    Header(aName, size);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    QByteArray buffer(static_cast<qsizetype>(kChunk), Qt::Uninitialized);
    qint64 done = 0;
    while (done < size) {
        const qint64 got = file.read(buffer.data(), std::min(kChunk, size - done));
        if (got <= 0) throw EInOutError(Format("\"%s\" changed or could not be read while it was bundled", {aPath}));
        Data(buffer.constData(), got, hash);
        done += got;
    }
    if (!file.atEnd()) throw EInOutError(Format("\"%s\" grew while it was bundled", {aPath}));
    return {aName, size, QString::fromLatin1(hash.result().toHex())};
}

void TBundleArchiveWriter::Commit()
{
    // Closing flushes the gzip stream and the tar trailer through WriteToFile before the save file
    // is committed. FArchive is nulled so that the destructor does not free it a second time.
    if (archive_write_close(FArchive) != ARCHIVE_OK) Fail(QStringLiteral("close"));
    archive_write_free(FArchive);
    FArchive = nullptr;
    if (!FFile.commit()) throw EInOutError(Format("Cannot write the bundle \"%s\": %s", {FPath, FFile.errorString()}));
}

// ---- reader

TBundleArchiveReader::TBundleArchiveReader(const QString& aPath) : FPath(aPath)
{
    FArchive = archive_read_new();
    if (!FArchive) Fail(QStringLiteral("no memory for the reader"));
    // Any compression filter is accepted, but only tar formats.
    archive_read_support_filter_all(FArchive);
    archive_read_support_format_tar(FArchive);
    if (archive_read_open_filename(FArchive, aPath.toLocal8Bit().constData(), static_cast<size_t>(kChunk)) != ARCHIVE_OK)
        Fail(ArchiveError(FArchive));
}

TBundleArchiveReader::~TBundleArchiveReader()
{
    if (FArchive) archive_read_free(FArchive);
}

void TBundleArchiveReader::Fail(const QString& aWhat)
{
    throw EBundleUnreadable(Format("The bundle \"%s\" cannot be read: %s", {FPath, aWhat}));
}

// Hands out an entry only after its header passes every check. It must be a regular file, not a
// link, with a valid UTF-8 name and a declared size of at most kMaxBundleEntryBytes. It must also
// keep the running total within kMaxBundleTotalBytes and the count within kMaxBundleEntries, and
// its name must not have been seen before.
bool TBundleArchiveReader::Next(QString& aName, qint64& aSize)
{
    archive_entry* entry = nullptr;
    const int rc = archive_read_next_header(FArchive, &entry);
    if (rc == ARCHIVE_EOF) return false;
    if (rc != ARCHIVE_OK) Fail(ArchiveError(FArchive));
    const char* utf8 = archive_entry_pathname_utf8(entry);
    if (!utf8) Fail(QStringLiteral("an entry's name is not UTF-8"));
    FName = QString::fromUtf8(utf8);
    if (archive_entry_hardlink(entry) || archive_entry_symlink(entry) || archive_entry_filetype(entry) == AE_IFLNK)
        Fail(Format("the entry \"%s\" is a link", {FName}));
    if (archive_entry_filetype(entry) != AE_IFREG) Fail(Format("the entry \"%s\" is no regular file", {FName}));
    const QString problem = ArchiveNameProblem(FName);
    if (!problem.isEmpty()) Fail(Format("the entry \"%s\" has %s", {FName, problem}));
    if (!archive_entry_size_is_set(entry)) Fail(Format("the entry \"%s\" declares no size", {FName}));
    FSize = archive_entry_size(entry);
    if (FSize < 0 || FSize > kMaxBundleEntryBytes) Fail(Format("the entry \"%s\" declares %s bytes", {FName, QString::number(FSize)}));
    // The total adds up declared sizes, so the limit holds before any data is read.
    FTotal += FSize;
    if (FTotal > kMaxBundleTotalBytes) Fail(QStringLiteral("its files hold more bytes than a bundle may"));
    if (++FCount > kMaxBundleEntries) Fail(QStringLiteral("it holds more files than a bundle may"));
    if (FSeen.contains(FName)) Fail(Format("the entry \"%s\" comes twice", {FName}));
    FSeen.insert(FName);
    aName = FName;
    aSize = FSize;
    return true;
}

// Streams the current entry to aSink in chunks and answers its SHA-256 in hex. Data beyond FSize,
// or less than FSize, makes it throw, so a header that misstates its size is caught. An empty
// aSink only hashes.
QString TBundleArchiveReader::Read(const std::function<void(const char*, qint64)>& aSink)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    QByteArray buffer(static_cast<qsizetype>(kChunk), Qt::Uninitialized);
    qint64 done = 0;
    for (;;) {
        const la_ssize_t got = archive_read_data(FArchive, buffer.data(), static_cast<size_t>(buffer.size()));
        if (got < 0) Fail(Format("the entry \"%s\": %s", {FName, ArchiveError(FArchive)}));
        if (got == 0) break;
        done += got;
        if (done > FSize) Fail(Format("the entry \"%s\" holds more bytes than it declares", {FName}));
        hash.addData(QByteArrayView(buffer.constData(), got));
        if (aSink) aSink(buffer.constData(), got);
    }
    if (done != FSize) Fail(Format("the entry \"%s\" ends before its declared size", {FName}));
    return QString::fromLatin1(hash.result().toHex());
}

QByteArray TBundleArchiveReader::ReadAll(qint64 aLimit)
{
    // The limit is checked against the declared size, and Read holds the data to that size, so
    // reserve never allocates more than aLimit.
    if (FSize > aLimit) Fail(Format("the entry \"%s\" is larger than %s bytes", {FName, QString::number(aLimit)}));
    QByteArray bytes;
    bytes.reserve(static_cast<qsizetype>(FSize));
    Read([&bytes](const char* aData, qint64 aSize) { bytes.append(aData, static_cast<qsizetype>(aSize)); });
    return bytes;
}

void TBundleArchiveReader::Skip()
{
    // Moves past the current entry's data without reading it, so neither its hash nor its size is
    // checked.
    if (archive_read_data_skip(FArchive) != ARCHIVE_OK) Fail(Format("the entry \"%s\": %s", {FName, ArchiveError(FArchive)}));
}
