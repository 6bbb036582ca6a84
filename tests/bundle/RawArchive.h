/*
 * Writes a gzip-compressed pax tar file entry by entry through libarchive, so a test can build
 * archives with symbolic links, hard links, folder entries and any name it likes. The constructor
 * opens the file. Each of File, Folder, Symlink and Hardlink appends one entry through Entry.
 * Close, or the destructor, finishes the archive and frees the writer.
 */
#pragma once

// Archives written entry by entry with the archive library itself, for what the bundle's own writer
// never makes: links, absolute names, names with "..".
#include <QByteArray>
#include <QString>

#include <archive.h>
#include <archive_entry.h>

#include <memory>

class TRawArchive {
public:
    explicit TRawArchive(const QString& aPath) : FArchive(archive_write_new())
    {
        archive_write_set_format_pax_restricted(FArchive);
        archive_write_add_filter_gzip(FArchive);
        archive_write_open_filename(FArchive, aPath.toLocal8Bit().constData());
    }
    ~TRawArchive() { Close(); }
    void File(const QByteArray& aName, const QByteArray& aBytes) { Entry(aName, AE_IFREG, aBytes); }
    void Folder(const QByteArray& aName) { Entry(aName, AE_IFDIR, {}); }
    void Symlink(const QByteArray& aName, const QByteArray& aTarget)
    {
        Entry(aName, AE_IFLNK, {}, [&](archive_entry* aEntry) { archive_entry_set_symlink(aEntry, aTarget.constData()); });
    }
    void Hardlink(const QByteArray& aName, const QByteArray& aTarget)
    {
        // The entry is typed as a regular file with size 0; only the hardlink field set by aMore
        // makes it a link to aTarget.
        Entry(aName, AE_IFREG, {}, [&](archive_entry* aEntry) { archive_entry_set_hardlink(aEntry, aTarget.constData()); });
    }
    void Close()
    {
        // A null writer means Close already ran, so calling Close and then the destructor finishes
        // the archive only once.
        if (!FArchive) return;
        archive_write_close(FArchive);
        archive_write_free(FArchive);
        FArchive = nullptr;
    }

private:
    // Every entry gets permission 0644 and the size of aBytes. aMore runs before the header is
    // written, so a link target set there is part of the header. Data follows only for a non-empty
    // aBytes.
    template <typename F = void (*)(archive_entry*)>
    void Entry(const QByteArray& aName, unsigned aType, const QByteArray& aBytes, F aMore = [](archive_entry*) {})
    {
        archive_entry* entry = archive_entry_new();
        archive_entry_set_pathname(entry, aName.constData());
        archive_entry_set_filetype(entry, aType);
        archive_entry_set_perm(entry, 0644);
        archive_entry_set_size(entry, aBytes.size());
        aMore(entry);
        archive_write_header(FArchive, entry);
        if (!aBytes.isEmpty()) archive_write_data(FArchive, aBytes.constData(), static_cast<size_t>(aBytes.size()));
        archive_entry_free(entry);
    }
    archive* FArchive;
};
